#include "core/admin/servercopy.h"

#include "core/data/db.h"
#include "core/data/failurekind.h"
#include "core/data/failurelog.h"
#include "core/data/openmarks.h"
#include "core/data/restoremark.h"
#include "core/data/serverdirect.h"

#include <QDeadlineTimer>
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
#include <exception>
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
    ServerAddress a;
    try {
        a = ServerAddressOf(db);
    } catch (const DbError& e) {
        throw BackupError(e.message());
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGHOST"), a.host);
    env.insert(QStringLiteral("PGPORT"), QString::number(a.port));
    env.insert(QStringLiteral("PGDATABASE"), a.database);
    if (!a.user.isEmpty())
        env.insert(QStringLiteral("PGUSER"), a.user);
    // A server that does not answer, or a lock another program keeps, is said, not waited for.
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("5"));
    env.insert(QStringLiteral("PGOPTIONS"), QStringLiteral("-c lock_timeout=10000 -c client_min_messages=warning"));
    env.insert(QStringLiteral("PGAPPNAME"), QStringLiteral("shiyuntong"));
    // Their words go to the error log, where the cause of a failure (no room, a refused
    // password) is read from them: in English whatever the desktop's language.
    env.remove(QStringLiteral("LC_ALL"));
    env.insert(QStringLiteral("LC_MESSAGES"), QStringLiteral("C"));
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

// What a program says when a file it writes found no room: the disk is full, or the file
// is past a limit of its size or of the user's quota (its words are read in English).
bool noRoom(const QString& err)
{
    return err.contains(QLatin1String("No space left on device")) || err.contains(QLatin1String("File too large"))
           || err.contains(QLatin1String("Disk quota exceeded"));
}

// A program that ran and said why it could not go on (for pg_restore: the archive).
class ToolFailed : public BackupError {
public:
    using BackupError::BackupError;
};

// A program's files (pg_dump's archive) are the shop's data: only this user may read them.
// A program left running when this one dies ends with it.
void privateChild(QProcess& p)
{
    p.setChildProcessModifier([] {
        ::umask(077);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    });
}

// One run of a program: started with its arguments, its standard output read by the caller
// (readOutput) or dropped, ended with this object.
class Tool {
public:
    Tool(const QString& name, int major, const QStringList& args, const QProcessEnvironment& env, bool readOutput,
         int timeoutMs = kPgToolTimeoutMs)
        : m_name(name), m_deadline(timeoutMs)
    {
        const QString program = FindPgTool(name, major, searchPath());
        if (program.isEmpty())
            throw ToolMissing(major > 0 ? QStringLiteral("找不到 PostgreSQL %1 或更新版本的程序 %2，请安装 postgresql-client-%1")
                                              .arg(major)
                                              .arg(name)
                                        : QStringLiteral("找不到 PostgreSQL 的程序 %1，请安装 postgresql-client").arg(name));
        m_command = program + u' ' + args.join(u' ');
        m_p.setProgram(program);
        m_p.setArguments(args);
        m_p.setProcessEnvironment(env);
        privateChild(m_p);
        if (!readOutput)
            m_p.setStandardOutputFile(QProcess::nullDevice());
        m_p.setStandardInputFile(QProcess::nullDevice());
        m_p.start();
        if (!m_p.waitForStarted(10000))
            throw BackupError(QStringLiteral("数据库程序 %1 无法启动\n%2\n%3").arg(name, m_command, m_p.errorString()));
    }
    ~Tool()
    {
        if (m_p.state() != QProcess::NotRunning) {
            m_p.kill();
            m_p.waitForFinished(5000);
        }
    }
    Tool(const Tool&) = delete;
    Tool& operator=(const Tool&) = delete;

    // The next line it wrote, its end-of-line kept (the last may lack one); false at its end.
    bool readLine(QByteArray& line)
    {
        while (!m_p.canReadLine()) {
            if (m_p.state() == QProcess::NotRunning || !m_p.waitForReadyRead(int(std::min<qint64>(m_deadline.remainingTime(), 1000)))) {
                if (m_p.state() == QProcess::NotRunning) {
                    line = m_p.readAllStandardOutput();
                    return !line.isEmpty();
                }
                if (m_deadline.hasExpired())
                    timedOut();
            }
        }
        line = m_p.readLine();
        return true;
    }

    // Waits for its end, dropping what it still writes, and throws what it failed of:
    // ToolFailed with its words, NoRoom, ServerLoginRefused, or BackupError (stopped, cut off).
    void finish()
    {
        while (m_p.state() != QProcess::NotRunning) {
            m_p.waitForFinished(int(std::min<qint64>(m_deadline.remainingTime(), 1000)));
            if (m_p.state() != QProcess::NotRunning && m_deadline.hasExpired())
                timedOut();
            m_p.readAllStandardOutput();
        }
        const QString err = QString::fromLocal8Bit(m_p.readAllStandardError()).trimmed();
        if (m_p.exitStatus() != QProcess::NormalExit)
            throw BackupError(QStringLiteral("数据库程序 %1 意外中止\n%2\n%3").arg(m_name, m_command, err));
        if (m_p.exitCode() == 0)
            return;
        if (loginRefused(err))
            throw ServerLoginRefused(QStringLiteral("数据库服务器拒绝了本机保存的口令（口令可能已被重设），"
                                                    "请把新口令写入本机用户的 ~/.pgpass 后再试\n%1\n%2")
                                         .arg(m_command, err));
        if (noRoom(err))
            throw NoRoom(QStringLiteral("数据库程序 %1 写入的文件没有空间\n%2\n%3").arg(m_name, m_command, err));
        throw ToolFailed(QStringLiteral("数据库程序 %1 出错（退出码 %2）\n%3\n%4").arg(m_name).arg(m_p.exitCode()).arg(m_command, err));
    }

    QByteArray output() { return m_p.readAllStandardOutput(); }

    // Reads what it writes to its end, counting the bytes and keeping none.
    qint64 countOutput()
    {
        qint64 n = 0;
        for (;;) {
            n += m_p.readAllStandardOutput().size();
            if (m_p.state() == QProcess::NotRunning)
                return n + m_p.readAllStandardOutput().size();
            if (!m_p.waitForReadyRead(int(std::min<qint64>(m_deadline.remainingTime(), 1000))) && m_deadline.hasExpired())
                timedOut();
        }
    }

private:
    [[noreturn]] void timedOut()
    {
        m_p.kill();
        m_p.waitForFinished(5000);
        throw BackupError(QStringLiteral("数据库程序 %1 超过时限没有完成，已停止\n%2\n%3")
                              .arg(m_name, m_command, QString::fromLocal8Bit(m_p.readAllStandardError()).trimmed()));
    }

    QString m_name, m_command;
    QDeadlineTimer m_deadline;
    QProcess m_p;
};

// The archive's list as pg_restore prints it. Throws DumpUnreadable when pg_restore cannot
// read it, or what else stopped pg_restore.
QByteArray archiveList(Db& db, const QString& dump)
{
    Tool list(QStringLiteral("pg_restore"), serverMajor(db), {QStringLiteral("--list"), dump}, serverEnvironment(db), true,
              kListTimeoutMs);
    QByteArray out;
    for (QByteArray line; list.readLine(line);)
        out += line;
    try {
        list.finish();
    } catch (const ToolFailed& e) {
        throw DumpUnreadable(e.message());
    }
    return out;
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

// A line of pg_restore's output that is no part of a script of rows.
class NotRows : public std::runtime_error {
public:
    explicit NotRows(const QString& line) : std::runtime_error("not rows"), line(line.left(200)) {}
    QString line;
};

// Loads pg_restore's data-only script as it comes, line by line: comments, blank lines, its
// SET lines and the search_path it clears (which it needs and this connection sets itself),
// "\restrict" guards, then per entry "COPY public.t (a, b) FROM stdin;" with its data up to
// "\." or "SELECT pg_catalog.setval('public.s', 12, true);". Anything else throws NotRows.
// Returns the tables and sequences of the script the program's schema does not have.
// loading: the table whose rows are going in, empty between tables.
QStringList loadRows(Tool& script, ServerRowsLoad& load, QString& loading)
{
    static const QRegularExpression copyLine(QStringLiteral("^COPY public\\.(.+) FROM stdin;$"));
    static const QRegularExpression setvalLine(
        QStringLiteral("^SELECT pg_catalog\\.setval\\('public\\.((?:[^']|'')+)', (\\d{1,19}), (true|false)\\);$"));
    static const QRegularExpression setLine(QStringLiteral("^SET [a-z_]+ = [A-Za-z0-9_' ]*;$"));
    static const QRegularExpression guardLine(QStringLiteral("^\\\\(un)?restrict [A-Za-z0-9]+$"));
    QSet<QString> seen;
    QStringList skipped;
    for (QByteArray raw; script.readLine(raw);) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1String("--")) || guardLine.match(line).hasMatch()
            || line == QLatin1String("SELECT pg_catalog.set_config('search_path', '', false);"))
            continue;
        if (setLine.match(line).hasMatch()) {
            // The rows are read in UTF-8, as this connection and every shop's database are.
            if (line.startsWith(QLatin1String("SET client_encoding = ")) && line != QLatin1String("SET client_encoding = 'UTF8';"))
                throw NotRows(line);
            continue;
        }
        if (const QRegularExpressionMatch m = setvalLine.match(line); m.hasMatch()) {
            QString rest = m.captured(1).replace(QStringLiteral("''"), QStringLiteral("'"));
            QString name;
            bool ok = false;
            const qint64 value = m.captured(2).toLongLong(&ok);
            if (!takeIdentifier(rest, name) || !rest.isEmpty() || !ok || seen.contains(QStringLiteral("S ") + name))
                throw NotRows(line);
            seen.insert(QStringLiteral("S ") + name);
            if (load.hasSequence(name))
                load.setSequence(name, value, m.captured(3) == QLatin1String("true"));
            else
                skipped << name;
            continue;
        }
        const QRegularExpressionMatch m = copyLine.match(line);
        if (!m.hasMatch())
            throw NotRows(line);
        QString rest = m.captured(1);
        QString table;
        QStringList columns;
        if (!takeIdentifier(rest, table) || seen.contains(QStringLiteral("T ") + table))
            throw NotRows(line);
        seen.insert(QStringLiteral("T ") + table);
        if (rest.startsWith(QLatin1String(" ("))) {
            rest = rest.mid(2);
            for (;;) {
                QString column;
                if (!takeIdentifier(rest, column))
                    throw NotRows(line);
                columns << column;
                if (rest.startsWith(QLatin1String(", ")))
                    rest = rest.mid(2);
                else
                    break;
            }
            if (rest != QLatin1String(")"))
                throw NotRows(line);
        } else if (!rest.isEmpty()) {
            throw NotRows(line);
        }
        // Rows of a table the program does not have (made by hand on the server, or by a
        // later release) are read past.
        const bool taken = load.hasTable(table);
        if (taken) {
            loading = table;
            load.beginCopy(table, columns);
        } else {
            skipped << table;
        }
        for (;;) {
            if (!script.readLine(raw))
                throw NotRows(QStringLiteral("COPY without its end: ") + line);
            if (raw == "\\.\n" || raw == "\\.")
                break;
            if (taken)
                load.copyData(raw);
        }
        if (taken) {
            load.endCopy();
            loading.clear();
        }
    }
    return skipped;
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
    Tool(QStringLiteral("pg_dump"), serverMajor(db),
         {QStringLiteral("--format=custom"), QStringLiteral("--lock-wait-timeout=30000"), QStringLiteral("--file"), path},
         serverEnvironment(db), false)
        .finish();
}

qint64 ServerArchiveSize(Db& db)
{
    Tool dump(QStringLiteral("pg_dump"), serverMajor(db), {QStringLiteral("--format=custom"), QStringLiteral("--lock-wait-timeout=30000")},
              serverEnvironment(db), true);
    const qint64 size = dump.countOutput();
    dump.finish();
    return size;
}

QHash<QString, QString> SchemaStateInDump(Db& db, const QString& dump)
{
    Tool rows(QStringLiteral("pg_restore"), serverMajor(db),
              {QStringLiteral("--data-only"), QStringLiteral("--schema=public"), QStringLiteral("--table=t_schema_state"),
               QStringLiteral("--file=-"), dump},
              serverEnvironment(db), true, kListTimeoutMs);
    // The rows of COPY's text form, "name<tab>value", between its statement and "\.".
    QHash<QString, QString> state;
    bool inCopy = false;
    for (QByteArray line; rows.readLine(line);) {
        line = line.trimmed();
        if (line.startsWith("COPY "))
            inCopy = true;
        else if (line == "\\.")
            inCopy = false;
        else if (const qsizetype tab = line.indexOf('\t'); inCopy && tab > 0)
            state.insert(QString::fromUtf8(line.left(tab)), QString::fromUtf8(line.mid(tab + 1)));
    }
    try {
        rows.finish();
    } catch (const ToolFailed& e) {
        throw DumpUnreadable(e.message());
    }
    return state;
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

QString ServerTransactionStatus(Db& db, qint64 txid)
{
    return db.scalar(QStringLiteral("select coalesce(txid_status(cast(:t as bigint)), '')"), {{QStringLiteral(":t"), txid}})
        .toString();
}

void RestoreServerRows(Db& db, const QString& dump, const QString& workFolder, const QString& restoreMark,
                       const std::function<void(qint64)>& begun, const std::function<void()>& beforeCommit)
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
        if (!f.open(QIODevice::WriteOnly) || f.write(rowsList) != rowsList.size() || !f.flush())
            throw f.error() == QFileDevice::ResourceError ? NoRoom(QStringLiteral("无法写入临时文件 %1").arg(list))
                                                          : BackupError(QStringLiteral("无法写入临时文件 %1").arg(list));
    }
    // The rows come through a pipe, straight into the database: nothing of the shop's data
    // is written out in plain text, and the work needs no room beyond the archive.
    Tool script(QStringLiteral("pg_restore"), major, {QStringLiteral("--data-only"), QStringLiteral("--use-list"), list, QStringLiteral("--file=-"), dump}, env,
                true);
    QStringList skipped;
    QString loading;
    try {
        ServerRowsLoad load(db, begun);
        try {
            skipped = loadRows(script, load, loading);
        } catch (...) {
            // pg_restore that could not read the archive whole stops its script anywhere:
            // that, not the line it stopped at, is what went wrong.
            const std::exception_ptr first = std::current_exception();
            script.finish();
            std::rethrow_exception(first);
        }
        script.finish();
        load.setSchemaState(kRestoredState, restoreMark);
        load.commit(beforeCommit);
    } catch (const ToolFailed& e) {
        throw DumpUnreadable(e.message());
    } catch (const NotRows& e) {
        refuse(QStringLiteral("所选文件含有数据以外的内容，不是本软件所做的备份，不能用来恢复"), QStringLiteral("script line: ") + e.line);
    } catch (const UnknownServerColumn& e) {
        throw RestoreRefused(QStringLiteral("所选文件的数据表 %1 含有本软件没有的列（%2），不能用来恢复").arg(e.table, e.column));
    } catch (const DbError& e) {
        // The server's disk is full (disk_full): trying again alone fails the same.
        if (e.state() == QLatin1String("53100"))
            refuse(ServerNoRoomText(ServerDatabaseSize(db)), e.message());
        // Rows that do not fit the program's tables (a value, a key, a name the schema does
        // not take): the archive will never restore, and the user is told so, not to try again.
        if (RefusedWhatItWasGiven(e))
            refuse(loading.isEmpty() ? QStringLiteral("所选文件的数据不能放回本软件的数据表，不能用来恢复")
                                     : QStringLiteral("所选文件中数据表 %1 的数据不能放回本软件的数据表，不能用来恢复").arg(loading),
                   e.message());
        throw BackupError(e.message());
    }
    // Rows of tables the program does not have stayed behind: the program would not read them.
    if (!skipped.isEmpty())
        LogFailure(QStringLiteral("恢复时没有取回的数据"),
                   BackupError(QStringLiteral("本软件没有的数据表或序列: ") + skipped.join(QStringLiteral(", "))));
}

}  // namespace syt::admin
