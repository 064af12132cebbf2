#include "core/admin/servercopy.h"

#include "core/data/db.h"
#include "core/data/failurelog.h"
#include "core/data/openmarks.h"
#include "core/data/serverdirect.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QVersionNumber>
#include <algorithm>
#include <csignal>
#include <sys/prctl.h>
#include <sys/stat.h>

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

// What libpq says when the server will not take the login: the password it was given is
// wrong or missing (the role's password was changed since ~/.pgpass was written).
bool loginRefused(const QString& err)
{
    return err.contains(QLatin1String("password authentication failed")) || err.contains(QLatin1String("no password supplied"))
           || err.contains(QLatin1String("口令认证失败")) || err.contains(QLatin1String("没有提供口令"));
}

// Files a program writes (pg_dump's archive, pg_restore's script) are the shop's data: only
// this user may read them. A program left running when this one dies ends with it.
void privateChild(QProcess& p)
{
    p.setChildProcessModifier([] {
        ::umask(077);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    });
}

// Runs a program to its end; its standard output goes to out, or nowhere. Throws BackupError
// naming the program, with its command line and all it wrote to stderr; ServerLoginRefused
// when the server refused its login.
void runTool(const QString& name, int major, const QStringList& args, const QProcessEnvironment& env, int timeoutMs,
             QByteArray* out = nullptr)
{
    const QString program = FindPgTool(name, major, searchPath());
    if (program.isEmpty())
        throw BackupError(major > 0 ? QStringLiteral("找不到 PostgreSQL %1 或更新版本的程序 %2，请安装 postgresql-client-%1")
                                          .arg(major)
                                          .arg(name)
                                    : QStringLiteral("找不到 PostgreSQL 的程序 %1，请安装 postgresql-client").arg(name));
    QProcess p;
    p.setProgram(program);
    p.setArguments(args);
    p.setProcessEnvironment(env);
    privateChild(p);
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
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (loginRefused(err))
            throw ServerLoginRefused(QStringLiteral("数据库服务器拒绝了本机保存的口令（口令可能已被重设），"
                                                    "请把新口令写入本机用户的 ~/.pgpass 后再试\n%1\n%2")
                                         .arg(command, err));
        throw BackupError(QStringLiteral("数据库程序 %1 出错（退出码 %2）\n%3\n%4")
                              .arg(name)
                              .arg(p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1)
                              .arg(command, err));
    }
    if (out)
        *out = p.readAllStandardOutput();
}

// The archive's list as pg_restore prints it. Throws DumpUnreadable.
QByteArray archiveList(Db& db, const QString& dump)
{
    QByteArray list;
    try {
        runTool(QStringLiteral("pg_restore"), serverMajor(db), {QStringLiteral("--list"), dump}, serverEnvironment(db),
                kListTimeoutMs, &list);
    } catch (const ServerLoginRefused&) {
        throw;
    } catch (const BackupError& e) {
        throw DumpUnreadable(e.message());
    }
    return list;
}

// "216; 1259 16491 TABLE DATA public t_goods_info syt": an entry's id, catalogue, oid, kind,
// schema, name and owner.
const QRegularExpression& listEntry()
{
    static const QRegularExpression entry(
        QStringLiteral("^\\d+; \\d+ \\d+ (TABLE DATA|SEQUENCE SET|[A-Z][A-Z ]*?) (\\S+) (\\S+) \\S+$"));
    return entry;
}

// ---- the script of rows ----

const QRegularExpression& identifierRe()
{
    // Unquoted (as pg_dump writes a lower-case name) or quoted with "" for a quote.
    static const QRegularExpression re(QStringLiteral("^(?:([a-z_][a-z0-9_$]*)|\"((?:[^\"]|\"\")+)\")"));
    return re;
}

// Reads one identifier at the start of text, removing it; false when there is none.
bool takeIdentifier(QString& text, QString& name)
{
    const QRegularExpressionMatch m = identifierRe().match(text);
    if (!m.hasMatch())
        return false;
    name = m.captured(1).isEmpty() ? m.captured(2).replace(QStringLiteral("\"\""), QStringLiteral("\"")) : m.captured(1);
    text = text.mid(m.capturedLength());
    return true;
}

// Refuses the archive in the user's words; whoever mends it reads the detail in the error log.
[[noreturn]] void refuse(const QString& text, const QString& detail)
{
    LogFailure(QStringLiteral("恢复失败"), BackupError(text + u'\n' + detail));
    throw RestoreRefused(text);
}

[[noreturn]] void refuseScript(const QString& line)
{
    refuse(QStringLiteral("所选文件含有数据以外的内容，不是本软件所做的备份，不能用来恢复"),
           QStringLiteral("script line: ") + line.left(200));
}

// Reads pg_restore's data-only script: comments, blank lines, its SET lines and the
// search_path it clears (which it needs and this connection sets itself), "\restrict"
// guards, then per entry "COPY public.t (a, b) FROM stdin;" with its data up to "\." or
// "SELECT pg_catalog.setval('public.s', 12, true);". Anything else is refused.
QVector<ServerRows> readRowsScript(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw BackupError(QStringLiteral("无法读取临时文件 %1").arg(path));
    static const QRegularExpression copyLine(QStringLiteral("^COPY public\\.(.+) FROM stdin;$"));
    static const QRegularExpression setvalLine(
        QStringLiteral("^SELECT pg_catalog\\.setval\\('public\\.((?:[^']|'')+)', (\\d{1,19}), (true|false)\\);$"));
    static const QRegularExpression setLine(QStringLiteral("^SET [a-z_]+ = [A-Za-z0-9_' ]*;$"));
    static const QRegularExpression guardLine(QStringLiteral("^\\\\(un)?restrict [A-Za-z0-9]+$"));
    QVector<ServerRows> steps;
    QSet<QString> seen;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1String("--")) || guardLine.match(line).hasMatch()
            || line == QLatin1String("SELECT pg_catalog.set_config('search_path', '', false);"))
            continue;
        if (setLine.match(line).hasMatch()) {
            // The rows are read in UTF-8, as this connection and every shop's database are.
            if (line.startsWith(QLatin1String("SET client_encoding = ")) && line != QLatin1String("SET client_encoding = 'UTF8';"))
                refuseScript(line);
            continue;
        }
        if (const QRegularExpressionMatch m = setvalLine.match(line); m.hasMatch()) {
            ServerRows s;
            s.copy = false;
            QString rest = m.captured(1).replace(QStringLiteral("''"), QStringLiteral("'"));
            bool ok = false;
            s.value = m.captured(2).toLongLong(&ok);
            s.called = m.captured(3) == QLatin1String("true");
            if (!takeIdentifier(rest, s.name) || !rest.isEmpty() || !ok || seen.contains(QStringLiteral("S ") + s.name))
                refuseScript(line);
            seen.insert(QStringLiteral("S ") + s.name);
            steps << s;
            continue;
        }
        const QRegularExpressionMatch m = copyLine.match(line);
        if (!m.hasMatch())
            refuseScript(line);
        ServerRows s;
        QString rest = m.captured(1);
        if (!takeIdentifier(rest, s.name) || seen.contains(QStringLiteral("T ") + s.name))
            refuseScript(line);
        seen.insert(QStringLiteral("T ") + s.name);
        if (rest.startsWith(QLatin1String(" ("))) {
            rest = rest.mid(2);
            for (;;) {
                QString column;
                if (!takeIdentifier(rest, column))
                    refuseScript(line);
                s.columns << column;
                if (rest.startsWith(QLatin1String(", ")))
                    rest = rest.mid(2);
                else
                    break;
            }
            if (rest != QLatin1String(")"))
                refuseScript(line);
        } else if (!rest.isEmpty()) {
            refuseScript(line);
        }
        s.begin = f.pos();
        for (;;) {
            if (f.atEnd())
                refuseScript(QStringLiteral("COPY without its end: ") + line);
            const qint64 at = f.pos();
            const QByteArray data = f.readLine();
            if (data == "\\.\n" || data == "\\.") {
                s.end = at;
                break;
            }
        }
        steps << s;
    }
    return steps;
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

int PgToolMajor(const QString& program)
{
    QProcess p;
    p.setProgram(program);
    p.setArguments({QStringLiteral("--version")});
    p.setStandardInputFile(QProcess::nullDevice());
    p.start();
    if (!p.waitForStarted(5000) || !p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(1000);
        return 0;
    }
    static const QRegularExpression version(QStringLiteral("\\(PostgreSQL\\) (\\d+)"));
    const QRegularExpressionMatch m = version.match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

QString FindPgTool(const QString& name, int serverMajor, const QStringList& path, const QString& libRoot)
{
    const auto usable = [&](const QString& version) {
        const QFileInfo f(QDir(libRoot).filePath(version + QStringLiteral("/bin/") + name));
        return f.isFile() && f.isExecutable() ? f.absoluteFilePath() : QString();
    };
    // The server's own version reads and writes its archives best.
    if (serverMajor > 0) {
        if (const QString same = usable(QString::number(serverMajor)); !same.isEmpty())
            return same;
    }
    for (const QString& dir : path) {
        const QFileInfo f(QDir(dir).filePath(name));
        if (f.isFile() && f.isExecutable() && (serverMajor <= 0 || PgToolMajor(f.absoluteFilePath()) >= serverMajor))
            return f.absoluteFilePath();
    }
    // The versions installed side by side, newest first.
    QStringList versions = QDir(libRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(), [](const QString& a, const QString& b) {
        return QVersionNumber::fromString(a) > QVersionNumber::fromString(b);
    });
    for (const QString& version : versions) {
        if (serverMajor > 0 && QVersionNumber::fromString(version).majorVersion() < serverMajor)
            break;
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
    QStringList tables;
    for (const QString& line : QString::fromUtf8(archiveList(db, dump)).split(u'\n')) {
        const QRegularExpressionMatch m = listEntry().match(line);
        if (m.hasMatch() && m.captured(1) == QLatin1String("TABLE") && !tables.contains(m.captured(3)))
            tables << m.captured(3);
    }
    return tables;
}

QStringList OtherProgramsWhere(Db& db)
{
    QStringList where;
    try {
        for (const QString& addr : OtherProgramAddressesOnServer(db))
            where << (addr.isEmpty() || addr == QLatin1String("127.0.0.1") || addr == QLatin1String("::1") ? QStringLiteral("本机")
                                                                                                           : addr);
    } catch (const DbError&) {
        return {};
    }
    return where;
}

QStringList RestoredSettingsKept()
{
    return {QStringLiteral("statement_timeout"),      QStringLiteral("lock_timeout"),
            QStringLiteral("idle_in_transaction_session_timeout"), QStringLiteral("idle_session_timeout"),
            QStringLiteral("tcp_keepalives_idle"),    QStringLiteral("tcp_keepalives_interval"),
            QStringLiteral("tcp_keepalives_count"),   QStringLiteral("tcp_user_timeout")};
}

QString ServerTransactionStatus(Db& db, qint64 txid)
{
    return db.scalar(QStringLiteral("select coalesce(txid_status(cast(:t as bigint)), '')"), {{QStringLiteral(":t"), txid}})
        .toString();
}

void RestoreServerRows(Db& db, const QString& dump, const QString& workFolder, const std::function<void(qint64)>& begun,
                       const std::function<void()>& beforeCommit)
{
    const int major = serverMajor(db);
    const QProcessEnvironment env = serverEnvironment(db);
    // Only the rows: the entries of a table's data or a sequence's value in schema public.
    QByteArray rowsList;
    for (const QByteArray& line : archiveList(db, dump).split('\n')) {
        const QRegularExpressionMatch m = listEntry().match(QString::fromUtf8(line));
        if (m.hasMatch() && (m.captured(1) == QLatin1String("TABLE DATA") || m.captured(1) == QLatin1String("SEQUENCE SET"))
            && m.captured(2) == QLatin1String("public"))
            rowsList += line + '\n';
    }
    const QString list = QDir(workFolder).filePath(QStringLiteral("rows.list"));
    {
        QFile f(list);
        if (!f.open(QIODevice::WriteOnly) || f.write(rowsList) != rowsList.size())
            throw BackupError(QStringLiteral("无法写入临时文件 %1").arg(list));
    }
    const QString script = QDir(workFolder).filePath(QStringLiteral("rows.sql"));
    // Whatever happens, the shop's data does not stay behind in plain text.
    struct Remove {
        QStringList paths;
        ~Remove()
        {
            for (const QString& p : paths)
                QFile::remove(p);
        }
    } removeFiles{{script, list}};
    try {
        runTool(QStringLiteral("pg_restore"), major,
                {QStringLiteral("--data-only"), QStringLiteral("--use-list"), list, QStringLiteral("--file"), script, dump}, env,
                kPgToolTimeoutMs);
    } catch (const ServerLoginRefused&) {
        throw;
    } catch (const BackupError& e) {
        throw DumpUnreadable(e.message());
    }
    const QVector<ServerRows> steps = readRowsScript(script);
    QFile rows(script);
    if (!rows.open(QIODevice::ReadOnly))
        throw BackupError(QStringLiteral("无法读取临时文件 %1").arg(script));
    QStringList skipped;
    try {
        skipped = ReplaceServerRows(db, rows, steps, RestoredSettingsKept(), begun, beforeCommit);
    } catch (const UnknownServerColumn& e) {
        throw RestoreRefused(QStringLiteral("所选文件的数据表 %1 含有本软件没有的列（%2），不能用来恢复").arg(e.table, e.column));
    } catch (const DbError& e) {
        // Rows that do not fit the program's tables: the archive will never restore.
        if (e.state().startsWith(QLatin1String("22")) || e.state().startsWith(QLatin1String("23")))
            refuse(QStringLiteral("所选文件的数据不能放回本软件的数据表，不能用来恢复"), e.message());
        throw BackupError(e.message());
    }
    // Rows of tables the program does not have (made by hand on the server, or by a later
    // release) stayed behind: the program would not read them.
    if (!skipped.isEmpty())
        LogFailure(QStringLiteral("恢复时没有取回的数据"),
                   BackupError(QStringLiteral("本软件没有的数据表或序列: ") + skipped.join(QStringLiteral(", "))));
}

}  // namespace syt::admin
