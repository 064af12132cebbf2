#include "core/login/dbchoice.h"

#include "core/data/apppaths.h"
#include "core/data/failurekind.h"
#include "core/data/inifile.h"
#include "core/login/login.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <pwd.h>
#include <unistd.h>

namespace syt {

namespace {

const QString kData = QStringLiteral("DATA");
const QString kFile = QStringLiteral("DATAONE");
const QString kServer = QStringLiteral("FUWUQI");
const QString kHost = QStringLiteral("ZHUJI");
const QString kPort = QStringLiteral("DUANKOU");
const QString kDatabase = QStringLiteral("SHUJUKU");
const QString kUser = QStringLiteral("YONGHU");

QString where(const ServerAddress& a)
{
    return QStringLiteral("%1:%2").arg(a.host).arg(a.port);
}

}  // namespace

QString DatabaseChoice::path() const
{
    return server ? address.text() : file;
}

DatabaseChoice ChosenDatabase()
{
    DatabaseChoice c;
    const IniFile ini = Config();
    c.file = ini.ReadString(kData, kFile).trimmed();
    c.address.host = ini.ReadString(kData, kHost).trimmed();
    c.address.port = ini.ReadInteger(kData, kPort, 5432);
    c.address.database = ini.ReadString(kData, kDatabase).trimmed();
    c.address.user = ini.ReadString(kData, kUser).trimmed();
    c.server = ini.ReadBool(kData, kServer, false);
    if (const std::optional<ServerAddress> written = ServerAddress::parse(c.file)) {
        // An address written into DATAONE by hand: the server, and the default file beside it.
        if (!ini.ValueExists(kData, kServer)) {
            c.server = true;
            c.address = *written;
        }
        c.file.clear();
    }
    if (c.file.isEmpty())
        c.file = AppPaths::defaultDatabase();
    // A server half written by hand stays the choice: the login says what is missing rather
    // than open a file of nobody's data.
    return c;
}

void SaveDatabaseChoice(const DatabaseChoice& choice)
{
    IniFile ini = Config();
    ini.WriteString(kData, kFile, choice.file.trimmed());
    ini.WriteBool(kData, kServer, choice.server);
    if (choice.server || !choice.address.host.isEmpty()) {
        ini.WriteString(kData, kHost, choice.address.host.trimmed());
        ini.WriteInteger(kData, kPort, choice.address.port);
        ini.WriteString(kData, kDatabase, choice.address.database.trimmed());
        ini.WriteString(kData, kUser, choice.address.user.trimmed());
    }
}

QString CheckServerFields(const ServerAddress& a)
{
    if (a.host.trimmed().isEmpty())
        return QStringLiteral("请填写服务器地址（主机名、IP 地址，或本机套接字目录）");
    if (a.port <= 0 || a.port > 65535)
        return QStringLiteral("端口应是 1 到 65535 之间的数");
    if (a.database.trimmed().isEmpty())
        return QStringLiteral("请填写数据库名");
    if (!ServerAddress::parse(a.text()))
        return QStringLiteral("服务器地址不正确: %1").arg(a.host);
    return {};
}

bool PlainDatabaseName(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plain.match(name).hasMatch();
}

QString ServerPasswordNote()
{
    return QStringLiteral("本程序不保存口令：口令写在本机用户的 ~/.pgpass 文件中（权限 0600），"
                          "或在服务器本机经套接字以同名系统用户登录");
}

namespace {

QString userName(const ServerAddress& a)
{
    return a.user.isEmpty() ? QStringLiteral("（本机用户名）") : a.user;
}

// The user libpq logs in as: the one given, else this computer's user.
QString loginUser(const ServerAddress& a)
{
    if (!a.user.isEmpty())
        return a.user;
    const passwd* pw = getpwuid(geteuid());
    return pw ? QString::fromLocal8Bit(pw->pw_name) : QString();
}

// libpq's password file, as it finds it.
QString passwordFilePath()
{
    const QString set = qEnvironmentVariable("PGPASSFILE");
    return set.isEmpty() ? QDir::homePath() + QStringLiteral("/.pgpass") : set;
}

// The first four fields of each line of the password file (host, port, database, user),
// split at ':' as libpq splits them ("\:" and "\\" escaped). The passwords are never kept.
QVector<QStringList> passwordFileKeys(const QString& path)
{
    QVector<QStringList> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    QByteArray all = f.readAll();
    for (const QByteArray& raw : all.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        QStringList fields{QString()};
        for (qsizetype i = 0; i < line.size() && fields.size() <= 4; ++i) {
            const QChar c = line.at(i);
            if (c == u'\\' && i + 1 < line.size())
                fields.last() += line.at(++i);
            else if (c == u':')
                fields << QString();
            else
                fields.last() += c;
        }
        if (fields.size() > 4)
            out << fields.mid(0, 4);
    }
    all.fill('\0');
    return out;
}

bool fieldMatches(const QString& field, const QString& value)
{
    return field == QLatin1String("*") || field == value;
}

// Why the server asked for a password that libpq did not find: the password file is
// missing, readable by others (libpq then ignores it), or holds lines for the server under
// another spelling of its host ("localhost" against "127.0.0.1").
QString missingPasswordReason(const ServerAddress& a)
{
    const QString asked = QStringLiteral("数据库服务器 %1:%2 要求用户 %3 的口令，").arg(a.host).arg(a.port).arg(userName(a));
    const QString user = loginUser(a);
    const QString wanted = QStringLiteral("%1:%2:*:%3:口令").arg(QString(a.host).replace(u':', QStringLiteral("\\:"))).arg(a.port).arg(user);
    const QString path = passwordFilePath();
    const QFileInfo info(path);
    if (!info.isFile())
        return asked + QStringLiteral("本机用户没有口令文件 ~/.pgpass：请写入一行 %1（权限 0600）").arg(wanted);
    if (info.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeGroup | QFile::ExeOther))
        return asked + QStringLiteral("但 ~/.pgpass 别的用户也能读，不会被采用：请执行 chmod 600 ~/.pgpass");
    QStringList others;
    for (const QStringList& k : passwordFileKeys(path)) {
        if (!fieldMatches(k[1], QString::number(a.port)) || !fieldMatches(k[2], a.database) || !fieldMatches(k[3], user))
            continue;
        if (!fieldMatches(k[0], a.host) && !others.contains(k[0]))
            others << k[0];
    }
    if (!others.isEmpty())
        return asked + QStringLiteral("~/.pgpass 中没有主机为 %1 的口令行（有主机为 %2 的行）：行首的主机须与登录时填写的服务器地址写法一致")
                           .arg(a.host, others.join(QStringLiteral("、")));
    return asked + QStringLiteral("~/.pgpass 中没有它的口令行：请写入一行 %1").arg(wanted);
}

// Why a server refused or never answered, naming it; empty when the error is of another kind.
QString connectReason(const ServerAddress& a, const QString& error)
{
    // libpq words its failures in English or, under a Chinese locale, in Chinese.
    const QString e = error.toLower();
    // First: a limit of the role ("too many connections for role ...") or of the database
    // names them too, and is no refused login nor a database missing.
    if (LinkCauseOf(error) == LinkCause::ServerFull)
        return QStringLiteral("数据库服务器 %1 拒绝连接：服务器连接数已满，请关闭不用的程序或稍后再试").arg(where(a));
    if (e.contains(QLatin1String("pg_hba.conf")))
        return QStringLiteral("数据库服务器 %1 不允许本机以用户 %2 连接数据库 %3，请服务器管理员在 pg_hba.conf 中允许")
            .arg(where(a), userName(a), a.database);
    if (e.contains(QLatin1String("no password supplied")) || e.contains(QStringLiteral("没有提供口令")))
        return missingPasswordReason(a);
    if (e.contains(QLatin1String("password authentication failed")) || e.contains(QStringLiteral("password 认证失败")))
        return QStringLiteral("数据库服务器 %1 不接受用户 %2 的口令：请核对 ~/.pgpass 中主机为 %3 的那一行（服务器换过口令时要改）")
            .arg(where(a), userName(a), a.host);
    if (e.contains(QLatin1String("role \"")) && e.contains(QLatin1String("does not exist")))
        return QStringLiteral("数据库服务器 %1 上没有用户 %2：请核对用户名").arg(where(a), userName(a));
    if (e.contains(QLatin1String("password")) || e.contains(QLatin1String("authentication")) ||
        e.contains(QStringLiteral("口令")) || e.contains(QStringLiteral("认证")) || e.contains(QLatin1String("role \"")))
        return QStringLiteral("数据库服务器 %1 拒绝了用户 %2 的登录：请在本机用户的 ~/.pgpass 中写入口令（权限 0600），或核对用户名")
            .arg(where(a), userName(a));
    if (e.contains(QStringLiteral("database \"%1\"").arg(a.database.toLower())) ||
        e.contains(QStringLiteral("数据库 \"%1\"").arg(a.database.toLower())))
        return QStringLiteral("数据库服务器 %1 上没有数据库 %2").arg(where(a), a.database);
    // A statement of the login that the server refused: stopped, or a read-only database.
    if (const QString refusal = ServerRefusalText(DbError(error)); !refusal.isEmpty())
        return QStringLiteral("在数据库服务器 %1 上登录时出错：%2").arg(where(a), refusal);
    if (error.startsWith(QStringLiteral("无法连接数据库服务器")))
        return QStringLiteral("无法连接数据库服务器 %1，请确认服务器已开启，地址和端口无误").arg(where(a));
    return {};
}

}  // namespace

QString ConnectFailureReason(const QString& path, const QString& error)
{
    const std::optional<ServerAddress> a = ServerAddress::parse(path);
    return a ? connectReason(*a, error) : QString();
}

QString ConnectFailureText(const QString& path, const QString& error)
{
    const std::optional<ServerAddress> a = ServerAddress::parse(path);
    if (!a)
        return ConnectFailedText();
    QString reason = connectReason(*a, error);
    if (reason.isEmpty()) {
        reason = error.startsWith(QStringLiteral("不是本软件的数据库"))
                     ? QStringLiteral("数据库服务器 %1 上的数据库 %2 不是本软件的数据库").arg(where(*a), a->database)
                     : QStringLiteral("在数据库服务器 %1 上登录时出错").arg(where(*a));
    }
    return ConnectFailedText() + u'\n' + reason;
}

ServerDatabase ProbeServerDatabase(const ServerAddress& a)
{
    Db probe(QStringLiteral("syt-connection-test"));
    probe.ConnectServerDatabase(a.text());
    if (probe.hasTable(QStringLiteral("t_jbsz")))
        return ServerDatabase::Shop;
    return probe.holdsNothing() ? ServerDatabase::Empty : ServerDatabase::Other;
}

QString ServerProbeText(const ServerAddress& a, ServerDatabase found)
{
    switch (found) {
    case ServerDatabase::Shop:
        break;
    case ServerDatabase::Empty:
        return QStringLiteral("连接成功：%1\n这是一个空的数据库，还没有本软件的数据。在第一台电脑上做一次，二选一：\n"
                              "- 新开的店：按“新建数据库”，再以系统管理员（用户编号 001）登录；\n"
                              "- 一直用数据文件记账的店：按“把数据文件迁移到服务器…”，选择店里的 data.db。")
            .arg(a.display());
    case ServerDatabase::Other:
        return ConnectFailureText(a.text(), QStringLiteral("不是本软件的数据库"));
    }
    return QStringLiteral("连接成功：%1").arg(a.display());
}

QString CreateFailureText(const ServerAddress& a, const QString& error)
{
    const QString failed = QStringLiteral("新建数据库失败\n");
    // The program's own refusals are written for the user.
    if (error.startsWith(QStringLiteral("数据库名只能")))
        return failed + error.section(u'\n', 0, 0);
    // With the line that says a newer build made it, where one did.
    if (error.startsWith(QStringLiteral("数据库已存在")))
        return failed + error.section(u'\n', 0, 1);
    const QString e = error.toLower();
    if (e.contains(QLatin1String("permission denied to create database")) || e.contains(QStringLiteral("创建数据库权限")))
        return failed + QStringLiteral("用户 %1 没有在数据库服务器 %2 上新建数据库的权限（CREATEDB）").arg(userName(a), where(a));
    const QString reason = connectReason(a, error);
    return failed + (reason.isEmpty() ? QStringLiteral("在数据库服务器 %1 上新建数据库时出错").arg(where(a)) : reason);
}

}  // namespace syt
