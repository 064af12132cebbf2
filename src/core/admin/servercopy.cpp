#include "core/admin/servercopy.h"

#include "core/data/db.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QVersionNumber>
#include <algorithm>

namespace syt::admin {

namespace {

// Reading an archive's list takes a moment; only the copies themselves take long.
constexpr int kListTimeoutMs = 60 * 1000;

int serverMajor(Db& db)
{
    try {
        return db.scalar(QStringLiteral("select current_setting('server_version_num')")).toInt() / 10000;
    } catch (const DbError&) {
        return 0;
    }
}

// The connection of db as the programs read it from their environment.
QProcessEnvironment serverEnvironment(Db& db)
{
    const std::optional<ServerAddress> a = ServerAddress::parse(db.path());
    if (!a)
        throw BackupError(QStringLiteral("数据库服务器地址不正确: %1").arg(db.path()));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGHOST"), a->host);
    env.insert(QStringLiteral("PGPORT"), QString::number(a->port));
    env.insert(QStringLiteral("PGDATABASE"), a->database);
    if (!a->user.isEmpty())
        env.insert(QStringLiteral("PGUSER"), a->user);
    // A server that does not answer, or a lock another program keeps, is said, not waited for.
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("5"));
    env.insert(QStringLiteral("PGOPTIONS"), QStringLiteral("-c lock_timeout=10000 -c client_min_messages=warning"));
    env.insert(QStringLiteral("PGAPPNAME"), QStringLiteral("shiyuntong"));
    return env;
}

QStringList searchPath()
{
    return qEnvironmentVariable("PATH").split(u':', Qt::SkipEmptyParts);
}

// Runs a program to its end; its standard output goes to out, or nowhere. Throws BackupError
// naming the program, with its command line and all it wrote to stderr.
void runTool(const QString& name, int major, const QStringList& args, const QProcessEnvironment& env, int timeoutMs,
             QByteArray* out = nullptr)
{
    const QString program = FindPgTool(name, major, searchPath());
    if (program.isEmpty())
        throw BackupError(QStringLiteral("找不到 PostgreSQL 的程序 %1，请安装 postgresql-client").arg(name));
    QProcess p;
    p.setProgram(program);
    p.setArguments(args);
    p.setProcessEnvironment(env);
    if (!out)
        p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardInputFile(QProcess::nullDevice());
    p.start();
    const QString command = program + u' ' + args.join(u' ');
    if (!p.waitForStarted(10000))
        throw BackupError(QStringLiteral("数据库程序 %1 无法启动\n%2\n%3").arg(name, command, p.errorString()));
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(5000);
        throw BackupError(QStringLiteral("数据库程序 %1 超过 %2 秒没有完成，已停止\n%3\n%4")
                              .arg(name)
                              .arg(timeoutMs / 1000)
                              .arg(command, QString::fromLocal8Bit(p.readAllStandardError()).trimmed()));
    }
    const QString err = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw BackupError(QStringLiteral("数据库程序 %1 出错（退出码 %2）\n%3\n%4")
                              .arg(name)
                              .arg(p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1)
                              .arg(command, err));
    if (out)
        *out = p.readAllStandardOutput();
}

}  // namespace

BackupKind BackupKindOf(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return BackupKind::Unknown;
    const QByteArray head = f.read(16);
    if (head.startsWith("PGDMP"))
        return BackupKind::Server;
    if (head == QByteArray("SQLite format 3", 16))
        return BackupKind::File;
    return BackupKind::Unknown;
}

QString FileBackupOnServerText()
{
    return QStringLiteral("所选文件是单机数据库文件的备份，不能恢复到数据库服务器；"
                          "要把单机的数据搬到服务器上，请在登录窗口点“数据库”按钮操作");
}

QString ServerBackupOnFileText()
{
    return QStringLiteral("所选文件是数据库服务器的备份，不能恢复到单机的数据库文件；"
                          "请在登录窗口点“数据库”按钮连接到数据库服务器后再恢复");
}

QString FindPgTool(const QString& name, int serverMajor, const QStringList& path, const QString& libRoot)
{
    for (const QString& dir : path) {
        const QFileInfo f(QDir(dir).filePath(name));
        if (f.isFile() && f.isExecutable())
            return f.absoluteFilePath();
    }
    // The versions installed side by side, newest first.
    QStringList versions = QDir(libRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(), [](const QString& a, const QString& b) {
        return QVersionNumber::fromString(a) > QVersionNumber::fromString(b);
    });
    const auto usable = [&](const QString& version) {
        const QFileInfo f(QDir(libRoot).filePath(version + QStringLiteral("/bin/") + name));
        return f.isFile() && f.isExecutable() ? f.absoluteFilePath() : QString();
    };
    // The server's own version reads and writes its archives best.
    if (serverMajor > 0) {
        if (const QString same = usable(QString::number(serverMajor)); !same.isEmpty())
            return same;
    }
    for (const QString& version : versions) {
        if (const QString found = usable(version); !found.isEmpty())
            return found;
    }
    return {};
}

void DumpServerDatabase(Db& db, const QString& path)
{
    // Custom format: compressed, and read back by pg_restore only. A lock held by a change
    // of the schema makes the copy fail rather than wait.
    runTool(QStringLiteral("pg_dump"), serverMajor(db),
            {QStringLiteral("--format=custom"), QStringLiteral("--lock-wait-timeout=30000"), QStringLiteral("--file"), path},
            serverEnvironment(db), kPgToolTimeoutMs);
}

QStringList TablesInDump(Db& db, const QString& dump)
{
    QByteArray list;
    try {
        runTool(QStringLiteral("pg_restore"), serverMajor(db), {QStringLiteral("--list"), dump}, serverEnvironment(db),
                kListTimeoutMs, &list);
    } catch (const BackupError& e) {
        throw DumpUnreadable(e.message());
    }
    // "216; 1259 16491 TABLE public t_goods_info syt": an entry's id, catalogue, oid, type,
    // schema, name and owner.
    static const QRegularExpression table(QStringLiteral("^\\d+; \\d+ \\d+ TABLE (\\S+) (\\S+)"));
    QStringList tables;
    for (const QString& line : QString::fromUtf8(list).split(u'\n')) {
        const QRegularExpressionMatch m = table.match(line);
        if (m.hasMatch() && !tables.contains(m.captured(2)))
            tables << m.captured(2);
    }
    return tables;
}

void RestoreServerDump(Db& db, const QString& dump, const QString& workFolder)
{
    const int major = serverMajor(db);
    const QProcessEnvironment env = serverEnvironment(db);
    const QString script = QDir(workFolder).filePath(QStringLiteral("restore.sql"));
    // Whatever happens, the shop's data does not stay behind in plain text.
    struct Remove {
        QString path;
        ~Remove() { QFile::remove(path); }
    } removeScript{script};
    try {
        runTool(QStringLiteral("pg_restore"), major, {QStringLiteral("--no-owner"), QStringLiteral("--file"), script, dump}, env,
                kPgToolTimeoutMs);
    } catch (const BackupError& e) {
        throw DumpUnreadable(e.message());
    }
    // One transaction from the drop to the last row: psql stops at the first failure and
    // rolls back. The schema is made anew as a new database has it (owner, usage, comment),
    // so that what was made after the backup goes too.
    const QString clear = QStringLiteral(
        "drop schema if exists public cascade; create schema public authorization pg_database_owner; "
        "grant usage on schema public to public; comment on schema public is 'standard public schema'");
    runTool(QStringLiteral("psql"), major,
            {QStringLiteral("--no-psqlrc"), QStringLiteral("--quiet"), QStringLiteral("--set=ON_ERROR_STOP=1"),
             QStringLiteral("--single-transaction"), QStringLiteral("--command"), clear, QStringLiteral("--file"), script},
            env, kPgToolTimeoutMs);
}

}  // namespace syt::admin
