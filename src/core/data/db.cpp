// The connection (db.h): opening a file or a server's database and closing it, the program's
// open mark on it, the session's settings, a file's moved mark and the restore mark under the
// write lock, a new
// database made whole or not at all, and the server addresses. A server's connection that went
// away is mended in dblink.cpp, statements run in dbstatements.cpp, the schema is read in
// dbschema.cpp; what they share is core/data/dbparts.h.
#include "core/data/db.h"

#include "core/data/apppaths.h"
#include "core/data/billsums.h"
#include "core/data/dbparts.h"
#include "core/data/kindsql.h"
#include "core/data/movedmark.h"
#include "core/data/openmarks.h"
#include "core/data/pgschema.h"
#include "core/data/schematext.h"
#include "core/data/release.h"
#include "core/data/restoremark.h"
#include "core/data/schemastate.h"
#include "core/data/serverprobe.h"
#include "core/data/workstation.h"
#include "core/data/writerguard.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QTemporaryFile>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>
#include <sqlite3.h>
#include <unistd.h>

namespace syt {

namespace {

// The settings every connection of the program runs with, set at each connection whatever
// the file, the database or its role says otherwise: the one list of them, per engine.
//
// A file: its write-ahead log (programs read while one writes), every commit on the disk
// before a posting is told saved, and no foreign keys (the schema declares none).
const char* const kFileSettings[] = {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL", "PRAGMA foreign_keys=OFF"};

// A server's session, whatever an administrator gave the database or the role as defaults:
// every commit written to the server's disk before a posting is told saved (a server that
// stops at once keeps every sale it was told); the shop in schema public; each statement sees
// what was committed before it (read committed), so a key drawn under the writers' lock sees
// the rows of the writer before; writes taken; no statement cut by a time-out (a long report
// runs whole) and no idle session ended (the program keeps its one connection); '\' in a
// literal a plain character (the searches' escape), numbers read back exactly. Then a write
// waits for another program's as long as on a file and then says it is busy; a kept statement
// is planned for its values outside a posting (after a few runs the server would otherwise
// keep one plan for every period of a report, which reads a year's lines as if they were a
// day's; a posting's transaction sets it back, see Transaction); and the limits end the
// session of a program that stopped answering (ServerLimits). The generation it writes by is
// what every table's rule asks of a writer (core/data/writerguard.h). Not
// session_replication_role, which only a superuser may set: the program's triggers fire
// whatever it says (AlwaysFiringSql, core/data/pgschema.h).
QVector<std::pair<QString, QString>> serverSettings(int lockWaitMs, const ServerLimits& limits)
{
    return {
        {QStringLiteral("synchronous_commit"), QStringLiteral("on")},
        {QStringLiteral("search_path"), QStringLiteral("public")},
        {QStringLiteral("default_transaction_isolation"), QStringLiteral("'read committed'")},
        {QStringLiteral("default_transaction_read_only"), QStringLiteral("off")},
        {QStringLiteral("default_transaction_deferrable"), QStringLiteral("off")},
        {QStringLiteral("statement_timeout"), QStringLiteral("0")},
        {QStringLiteral("idle_session_timeout"), QStringLiteral("0")},
        {QStringLiteral("standard_conforming_strings"), QStringLiteral("on")},
        {QStringLiteral("extra_float_digits"), QStringLiteral("1")},
        {QStringLiteral("lock_timeout"), QString::number(std::max(lockWaitMs, 1))},
        {QStringLiteral("client_min_messages"), QStringLiteral("warning")},
        {QStringLiteral("plan_cache_mode"), QStringLiteral("force_custom_plan")},
        {WriterGenerationSetting(), u'\'' + WriterGenerationValue() + u'\''},
        {QStringLiteral("idle_in_transaction_session_timeout"), QString::number(std::max(limits.idleInTransactionMs, 0))},
        {QStringLiteral("tcp_keepalives_idle"), QString::number(std::max(limits.keepaliveIdleS, 0))},
        {QStringLiteral("tcp_keepalives_interval"), QString::number(std::max(limits.keepaliveIntervalS, 0))},
        {QStringLiteral("tcp_keepalives_count"), QString::number(std::max(limits.keepaliveCount, 0))},
        {QStringLiteral("tcp_user_timeout"), QString::number(std::max(limits.serverSendTimeoutMs, 0))},
    };
}

// modeOf: a new file is made with that file's mode (SQLite's URI parameter "modeof"), from
// its first byte; the -wal and -shm SQLite makes later take the mode of the database file.
void openFile(QSqlDatabase& db, const QString& path, const QString& modeOf = QString())
{
    if (modeOf.isEmpty()) {
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    } else {
        // SQLite's URI: "file:" and the path, then the parameter, each %-encoded but for '/'.
        db.setDatabaseName(QString::fromLatin1("file:" + QUrl::toPercentEncoding(path, "/") + "?modeof=" +
                                               QUrl::toPercentEncoding(modeOf, "/")));
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000;QSQLITE_OPEN_URI"));
    }
    if (!db.open())
        throw DbError(dbparts::errorText(db.lastError()), db.lastError().nativeErrorCode().toInt());
    QSqlQuery q(db);
    // A file that is not SQLite only fails at the first read.
    for (const char* pragma : kFileSettings) {
        if (!q.exec(QString::fromLatin1(pragma))) {
            const QString err = dbparts::errorText(q.lastError());
            const int code = q.lastError().nativeErrorCode().toInt();
            q.finish();
            db.close();
            throw DbError(err, code);
        }
        q.finish();
    }
    // What the schema calls: its sums, and the writers' rule of every table.
    const QVariant h = db.driver()->handle();
    if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0)
        RegisterShopFunctions(*static_cast<sqlite3* const*>(h.constData()));
}

QString driverOf(Engine engine)
{
    return engine == Engine::Postgres ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE");
}

}  // namespace

QString ServerAddress::text() const
{
    QUrl u;
    u.setScheme(QStringLiteral("postgresql"));
    u.setUserName(user);
    u.setPath(u'/' + database);
    if (host.startsWith(u'/')) {
        u.setHost(QString());
        QUrlQuery q;
        q.addQueryItem(QStringLiteral("host"), host);
        q.addQueryItem(QStringLiteral("port"), QString::number(port));
        u.setQuery(q);
        // QUrl drops the empty host of "postgresql://user@/db": write it by hand.
        return QStringLiteral("postgresql://%1@/%2?%3").arg(user, database, q.toString(QUrl::FullyEncoded));
    }
    u.setHost(host);
    u.setPort(port);
    return u.toString();
}

QString ServerAddress::display() const
{
    return QStringLiteral("服务器 %1:%2/%3").arg(host).arg(port).arg(database);
}

std::optional<ServerAddress> ServerAddress::parse(const QString& text)
{
    const QString t = text.trimmed();
    if (!t.startsWith(QLatin1String("postgresql://")) && !t.startsWith(QLatin1String("postgres://")))
        return std::nullopt;
    const QUrl u(t);
    if (!u.isValid())
        return std::nullopt;
    ServerAddress a;
    const QUrlQuery q(u);
    a.user = u.userName();
    a.host = q.hasQueryItem(QStringLiteral("host")) ? q.queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded) : u.host();
    a.port = q.hasQueryItem(QStringLiteral("port")) ? q.queryItemValue(QStringLiteral("port")).toInt() : u.port(5432);
    a.database = u.path().mid(1);
    if (a.host.isEmpty() || a.database.isEmpty() || a.port <= 0)
        return std::nullopt;
    return a;
}

bool IsServerAddress(const QString& path)
{
    return ServerAddress::parse(path).has_value();
}

QString DatabaseDisplayName(const QString& path)
{
    const std::optional<ServerAddress> a = ServerAddress::parse(path);
    return a ? a->display() : path;
}

Db::Db(const QString& connectionName) : m_name(connectionName)
{
    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
}

Db::~Db()
{
    release();
}

void Db::release()
{
    if (m_released)
        return;
    m_released = true;
    unmarkOpen();
    m_socketWatch.reset();
    m_probe.reset();
    m_probeWatch.reset();
    for (int& fd : m_wake)
        if (fd >= 0)
            ::close(std::exchange(fd, -1));
    m_statements.clear();
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

Db& Db::main()
{
    static Db db(QStringLiteral("syt"));
    static const bool hooked = [] {
        // The program's connection tells other programs that it has the file open.
        db.m_marksOpen = true;
        // The SQL driver goes with the application object; a static closed after that
        // would crash at exit. Whoever forgets to close, the application closes it.
        if (QCoreApplication::instance())
            qAddPostRoutine([] { db.release(); });
        return true;
    }();
    Q_UNUSED(hooked);
    if (db.m_released && QCoreApplication::instance()) {
        // A new application object after the old one was destroyed (test programs).
        db.m_released = false;
        db.m_engine = Engine::Sqlite;
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), db.m_name);
    }
    return db;
}

QSqlDatabase Db::handle() const
{
    if (m_released)
        return {};
    return QSqlDatabase::database(m_name, false);
}

sqlite3* Db::raw() const
{
    QVariant v = handle().driver()->handle();
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3**>(v.data());
    return nullptr;
}

void Db::useDriver(Engine engine, bool fresh)
{
    if (m_engine == engine && !m_released && !fresh)
        return;
    m_socketWatch.reset();
    // The kept statements end after their driver: with it gone they send nothing (a dead
    // connection would answer each with a warning).
    const auto old = std::exchange(m_statements, {});
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
    QSqlDatabase::addDatabase(driverOf(engine), m_name);
    m_engine = engine;
}

void Db::connectServer(const QString& text, int connectTimeoutS, const QByteArray& hostaddr)
{
    const std::optional<ServerAddress> a = ServerAddress::parse(text);
    if (!a)
        throw DbError(QStringLiteral("数据库服务器地址不正确: %1").arg(text));
    // A new driver each time: one whose connection was lost keeps nothing worth keeping.
    useDriver(Engine::Postgres, true);
    QSqlDatabase db = handle();
    db.setHostName(a->host);
    db.setPort(a->port);
    db.setDatabaseName(a->database);
    db.setUserName(a->user);
    // A server that does not answer is said within seconds, never waited for; one that
    // stops answering later is found by the keepalives, also while it works on a statement,
    // and a statement sent to it by the send time-out (on a TCP connection).
    QString options = QStringLiteral("connect_timeout=%1;application_name=shiyuntong;keepalives=1;keepalives_idle=%2;"
                                     "keepalives_interval=%3;keepalives_count=%4;tcp_user_timeout=%5")
                          .arg(connectTimeoutS)
                          .arg(m_limits.keepaliveIdleS)
                          .arg(m_limits.keepaliveIntervalS)
                          .arg(m_limits.keepaliveCount)
                          .arg(m_limits.sendTimeoutMs);
    // Addresses looked up already (the probe's): libpq looks the name up no more, and keeps it
    // for the password file. Digits, dots, colons and commas only.
    static const QRegularExpression addresses(QStringLiteral("^[0-9A-Fa-f.:,]+$"));
    if (!hostaddr.isEmpty() && addresses.match(QString::fromLatin1(hostaddr)).hasMatch())
        options += QStringLiteral(";hostaddr=") + QString::fromLatin1(hostaddr);
    db.setConnectOptions(options);
    db.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (!db.open())
        throw DbError(QStringLiteral("无法连接数据库服务器 %1:%2（%3）").arg(a->host).arg(a->port).arg(dbparts::errorText(db.lastError()).trimmed()));
    // A new connection stands, whatever became of the one before.
    m_serverLost = false;
    applySession();
    watchSocket();
}

void Db::applySession()
{
    QStringList set;
    for (const auto& [name, value] : serverSettings(m_lockWaitMs, m_limits))
        set << QStringLiteral("set %1 = %2").arg(name, value);
    serverExec(set.join(QStringLiteral("; ")));
}

void Db::ConnectDatabase(const QString& path, const QByteArray& hostaddr)
{
    close();
    const QString p = path.trimmed();
    if (p.isEmpty())
        throw DbError(QStringLiteral("没有指定数据库文件"));
    if (IsServerAddress(p)) {
        connectServer(p, dbparts::kConnectTimeoutS, hostaddr);
        m_path = p;
        if (!hasTable(QStringLiteral("t_jbsz"))) {
            close();
            throw DbError(QStringLiteral("不是本软件的数据库: %1").arg(DatabaseDisplayName(p)));
        }
        if (m_marksOpen) {
            if (!MarkServerOpen(*this)) {
                close();
                throw ShopRestoring();
            }
            m_serverMarked = true;
        }
        readRestoreMark();
        return;
    }
    useDriver(Engine::Sqlite);
    if (!QFileInfo(p).isFile())
        throw DbError(QStringLiteral("数据库文件不存在: %1").arg(p));
    QSqlDatabase db = handle();
    openFile(db, p);
    m_path = p;
    if (!hasTable(QStringLiteral("t_jbsz"))) {
        close();
        throw DbError(QStringLiteral("不是本软件的数据库: %1").arg(p));
    }
    if (m_marksOpen) {
        MarkDatabaseOpen(p);
        m_markedPath = p;
    }
    readRestoreMark();
}

void Db::ConnectServerDatabase(const QString& address)
{
    close();
    const QString p = address.trimmed();
    if (!IsServerAddress(p))
        throw DbError(QStringLiteral("数据库服务器地址不正确: %1").arg(p));
    connectServer(p);
    m_path = p;
}

void Db::close()
{
    unmarkOpen();
    m_socketWatch.reset();
    m_probe.reset();
    m_statements.clear();
    QSqlDatabase db = handle();
    if (db.isOpen())
        db.close();
    m_path.clear();
    m_inTransaction = false;
    m_markReadAt.reset();
    m_movedRefusal = nullptr;
    m_restoreMark.reset();
    m_restoreMarkTable = false;
    m_restoredRefusal = nullptr;
    m_serverMarked = false;
    if (std::exchange(m_serverLost, false) && m_watch)
        m_watch(false);
}

QString Db::workstation()
{
    if (!m_workstation.isEmpty())
        return m_workstation;
    // Read once per program folder (tests move the folder between cases).
    const QString ini = AppPaths::configIni();
    if (m_folderWorkstation.isEmpty() || m_workstationIni != ini) {
        m_folderWorkstation = WorkstationKey();
        m_workstationIni = ini;
    }
    return m_folderWorkstation;
}

unsigned Db::fileDataVersion() const
{
    unsigned version = 0;
    if (sqlite3* h = raw())
        sqlite3_file_control(h, "main", SQLITE_FCNTL_DATA_VERSION, &version);
    return version;
}

void Db::refuseMovedFile()
{
    if (m_engine != Engine::Sqlite)
        return;
    const unsigned version = fileDataVersion();
    if (m_markReadAt != version) {
        const std::optional<MovedMark> mark = MovedFileMark(*this);
        m_movedRefusal = mark ? std::make_exception_ptr(MovedFileRefusal(*mark)) : nullptr;
        readRestoreMark();
        m_markReadAt = version;
    }
    if (m_restoredRefusal)
        std::rethrow_exception(m_restoredRefusal);
    if (m_movedRefusal)
        std::rethrow_exception(m_movedRefusal);
}

void Db::readRestoreMark()
{
    m_restoreMarkTable = hasTable(QStringLiteral("t_schema_state"));
    noteRestoreMark(m_restoreMarkTable ? RestoreMarkOf(*this) : QString());
}

void Db::noteRestoreMark(const QString& value)
{
    if (!m_restoreMark)
        m_restoreMark = value;
    else if (*m_restoreMark != value && !m_restoredRefusal)
        m_restoredRefusal = std::make_exception_ptr(ShopRestoredRefusal());
}

QString Db::restoreMarkSql() const
{
    // A database of an earlier build may lack the table until a login makes it: there the
    // message asks only whether it is there now.
    return m_restoreMarkTable ? QStringLiteral("select coalesce((select value from t_schema_state where name='restored'), '')")
                              : QStringLiteral("select case when to_regclass('public.t_schema_state') is null then '' else null end");
}

void Db::restoreMarkChanged()
{
    m_markReadAt.reset();
    m_restoreMark.reset();
    m_restoredRefusal = nullptr;
    readRestoreMark();
}

void Db::unmarkOpen()
{
    if (m_markedPath.isEmpty())
        return;
    UnmarkDatabaseOpen(m_markedPath);
    m_markedPath.clear();
}

bool Db::connected() const
{
    if (m_engine == Engine::Postgres && !m_path.isEmpty())
        return true;
    return handle().isOpen();
}

void Db::setLockWait(int ms)
{
    m_lockWaitMs = ms;
    execScript(m_engine == Engine::Postgres ? QStringLiteral("set lock_timeout = %1").arg(std::max(ms, 1))
                                            : QStringLiteral("PRAGMA busy_timeout=%1").arg(std::max(ms, 0)));
}

QString Db::schemaSql()
{
    // The build's own script, with the kinds of the table of kinds written in: read once.
    static SchemaTextCache<QString> script;
    return script.get([] { return SchemaScript(QStringLiteral(":/core/schema.sql")); });
}

void Db::CreateDatabase(const QString& path, const std::function<void(Db&)>& seed)
{
    if (const std::optional<ServerAddress> a = ServerAddress::parse(path)) {
        // The name goes into SQL as an identifier: letters, digits and underscores only.
        static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
        if (!plain.match(a->database).hasMatch())
            throw DbError(QStringLiteral("数据库名只能由字母、数字和下划线组成: %1").arg(a->database));
        ServerAddress maintenance = *a;
        maintenance.database = QStringLiteral("postgres");
        bool made = false;
        {
            Db admin(QStringLiteral("syt-create-admin-") + path);
            admin.connectServer(maintenance.text());
            // A database that exists is filled only while it holds nothing (the one the
            // server's set-up made for the shop, scripts/server.sh); it is checked below.
            if (!admin.scalar(QStringLiteral("select 1 from pg_database where datname=:n"), {{QStringLiteral(":n"), a->database}})
                     .isValid()) {
                // Byte order, as the file compares text.
                admin.execScript(QStringLiteral("create database \"%1\" template template0 encoding 'UTF8' "
                                                "lc_collate 'C.UTF-8' lc_ctype 'C.UTF-8'")
                                     .arg(a->database));
                made = true;
            }
        }
        try {
            Db db(QStringLiteral("syt-create-") + path);
            db.connectServer(path);
            db.m_path = path;
            db.execScript(QStringLiteral("BEGIN"));
            if (!made) {
                // Two computers filling the same empty database: the second waits, then finds it full.
                db.execScript(QStringLiteral("select pg_advisory_xact_lock(%1)").arg(dbparts::kWriteLock));
                if (!db.holdsNothing()) {
                    // A shop a newer build made or upgraded says so, naming that build.
                    if (const QString newer = NewerGenerationRefusal(db); !newer.isEmpty())
                        throw DbError(QStringLiteral("数据库已存在: %1\n%2").arg(a->display(), newer));
                    throw DbError(QStringLiteral("数据库已存在: %1").arg(a->display()));
                }
            }
            db.execScript(PostgresSchemaSql());
            db.exec(ReleaseStateSql(), {{QStringLiteral(":release"), BuildRelease()}});
            if (seed)
                seed(db);
            db.execScript(QStringLiteral("COMMIT"));
        } catch (...) {
            // Only a database made here is dropped; an empty one found is left empty.
            if (made) {
                Db admin(QStringLiteral("syt-create-admin-") + path);
                admin.connectServer(maintenance.text());
                admin.execScript(QStringLiteral("drop database if exists \"%1\"").arg(a->database));
            }
            throw;
        }
        return;
    }
    if (QFileInfo::exists(path))
        throw DbError(QStringLiteral("文件已存在: %1").arg(path));
    const QString tmp = path + QStringLiteral(".new");
    QFile::remove(tmp);
    {
        // The shop's data is for the shop's user alone from the file's first byte, whatever
        // the umask: SQLite makes it with the mode of this private file of ours (no umask of
        // the whole program changed meanwhile, which other threads' new files would take).
        QTemporaryFile privateMode(tmp + QStringLiteral(".mode-XXXXXX"));
        if (!privateMode.open() || !privateMode.setPermissions(QFile::ReadOwner | QFile::WriteOwner))
            throw DbError(QStringLiteral("无法创建数据库文件: %1（%2）").arg(path, privateMode.errorString()));
        Db db(QStringLiteral("syt-create-") + path);
        QSqlDatabase h = db.handle();
        openFile(h, tmp, privateMode.fileName());
        try {
            db.execScript(QStringLiteral("BEGIN;") + schemaSql());
            db.m_path = tmp;
            db.exec(ReleaseStateSql(), {{QStringLiteral(":release"), BuildRelease()}});
            if (seed)
                seed(db);
            db.execScript(QStringLiteral("COMMIT;"));
        } catch (...) {
            h.close();
            QFile::remove(tmp);
            throw;
        }
        // Leave the file self-contained before it is renamed into place.
        db.execScript(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE);"));
        h.close();
    }
    QFile::remove(tmp + QStringLiteral("-wal"));
    QFile::remove(tmp + QStringLiteral("-shm"));
    if (!QFile::rename(tmp, path)) {
        QFile::remove(tmp);
        throw DbError(QStringLiteral("无法创建数据库文件: %1").arg(path));
    }
}

}  // namespace syt
