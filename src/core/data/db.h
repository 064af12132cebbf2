#pragma once
// The one database connection and the small query layer every module uses. Made in four
// parts, each saying what it holds at its top: db.cpp the connection, dblink.cpp a server's
// connection that went away and its mending, dbstatements.cpp statements, queries and
// transactions, dbschema.cpp the schema's objects.

#include "core/data/dialect.h"
#include "core/util/error.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <QHash>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

struct sqlite3;

namespace syt {

class ServerProbe;

// Any database failure: connection, SQL, constraint. Carries the driver's text.
class DbError : public Error {
public:
    explicit DbError(const QString& message, int code = 0, const QString& state = QString())
        : Error(message), m_code(code), m_state(state)
    {
    }
    // SQLite's (extended) result code of the failure; 0 for the program's own errors. A
    // server's failure gets the code of SQLite's failure of the same kind (a refused row
    // SQLITE_CONSTRAINT, a full disk SQLITE_FULL...), so that both read the same to the user.
    int code() const { return m_code; }
    // The server's SQLSTATE of the failure ("23505"); empty on a file.
    QString state() const { return m_state; }

private:
    int m_code = 0;
    QString m_state;
};

// Another program kept the file's write lock longer than the wait allows; nothing was
// written, and trying again later is all there is to do.
class DbBusy : public DbError {
public:
    DbBusy();
};

// A row that could not be added because its table's key counter is at its end (SQLite's
// AUTOINCREMENT at the largest key, a server's sequence at its maximum): no disk is full, and
// nothing more is added to that table until the counter is mended. On either engine its
// state is the standard's SQLSTATE of it, 2200H, and its text names the counter first in
// double quotes, so that ReasonOf tells it from a copy of the error too.
class KeysSpent : public DbError {
public:
    KeysSpent(const QString& detail, int code);
    // "数据表 t_log 的编号已用到尽头，不能再新增记录；请联系维护人员修复"; empty for another error.
    static QString ReasonOf(const DbError& e);
};

// A server's write that lost a race with another program's (a serialisation failure or a
// deadlock): it wrote nothing and may be tried again at once.
class DbConflict : public DbBusy {
public:
    using DbBusy::DbBusy;
};

// Why a server's connection is away, as the last try to reach the server found it
// (core/data/failurekind.h names each in words).
enum class LinkCause {
    Unknown,       // not tried yet, or a failure of none of the kinds below
    NoAnswer,      // nothing came back: the network, the server's computer or its name server is away
    ServerDown,    // the server's computer said at once that no server takes connections (stopped, starting)
    Password,      // the server refused the password: changed since, or gone from ~/.pgpass
    LoginRefused,  // the server refused this user's login (pg_hba.conf, no such user)
    NoDatabase,    // the database does not exist: dropped or renamed
    ServerFull,    // the server takes no more connections
};

// The connection to a database server went away (the server restarted or stopped, the
// network failed, the server ended this program's session). What the user is told depends on
// what it cut: an open transaction (the server undid all of it), a COMMIT on its way (whether
// it was saved is not known), or nothing (the server could not be reached again, for the
// cause the last try found).
class DbLost : public DbError {
public:
    enum class Cut { Nothing, Transaction, Commit };
    // detail: the driver's text and the statement, for the error log.
    DbLost(Cut cut, const QString& detail, const QString& state = QString(), LinkCause cause = LinkCause::Unknown);
    Cut cut() const { return m_cut; }
    LinkCause cause() const { return m_cause; }
    // One line of Chinese: what happened and what to do (FailureReason).
    QString reason() const;

private:
    Cut m_cut;
    LinkCause m_cause;
};

// How soon a server gives up on a program that stopped answering, and the program on a
// server that did: a workstation frozen, suspended, switched off or cut from the network in
// the middle of a posting must not hold the writers' lock, nor count as an open program, for
// long; a program must not wait long on a server it cannot reach. Set on each of the
// program's server connections.
struct ServerLimits {
    // A transaction that waits between its statements this long is ended and undone by the
    // server (idle_in_transaction_session_timeout); a posting never waits for a person.
    int idleInTransactionMs = 30000;
    // TCP keepalive probes after this much silence, this far apart, so many unanswered end
    // the connection: on the server's side (a dead workstation; there its serverSendTimeoutMs
    // rules) and on the program's (a dead server or network; there the first probe unanswered
    // for sendTimeoutMs ends it). The server's computer answers them however long the server
    // works on a statement: a link that dies while the program waits for an answer is found
    // within about idle + sendTimeoutMs (7 s), and a statement that runs long is never cut.
    int keepaliveIdleS = 2;
    int keepaliveIntervalS = 2;
    int keepaliveCount = 4;
    // Data the server sent and the workstation has not acknowledged for this long ends the
    // connection on the server's side (its tcp_user_timeout).
    int serverSendTimeoutMs = 30000;
    // Data the program sent and the server's computer has not acknowledged for this long ends
    // the connection on the program's side (libpq's tcp_user_timeout): a statement sent into a
    // dead network fails within seconds. A statement that runs long is never cut by it: the
    // server's computer acknowledges the statement at once, and the keepalives while it works.
    int sendTimeoutMs = 5000;
};

// Whether a server answers at an address now, found on the calling thread by one try of a
// probe (core/data/serverprobe.h: the name looked up, the connection tried and given up after
// a few seconds, nothing waited for longer): a window connects so from a thread beside its
// own, which then keeps answering however long a server or its name server stays silent.
// Answered: the addresses it got in at, for ConnectDatabase. Else error says why, in
// ConnectDatabase's words ("无法连接数据库服务器 host:port（…）", the server's words after
// them), which ConnectFailureText (core/login/dbchoice.h) reads.
struct ServerReach {
    bool answered = false;
    QByteArray hostaddr;
    QString error;
};
ServerReach ReachServer(const QString& address);

using Params = QVector<std::pair<QString, QVariant>>;

// "(:k0,:k1,...)" for a list of values, each bound in params under prefix and its number:
// a list in SQL without any of its values pasted in. An empty list gives "(null)", which
// matches nothing.
QString InList(const QString& prefix, const QStringList& values, Params& params);

class Db {
public:
    // connectionName must be unique per instance; the program's own connection is main().
    explicit Db(const QString& connectionName = QStringLiteral("syt"));
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    // The program's connection, shared by every screen. While it is connected, other
    // programs count it among those that have the file or the server's database open
    // (core/data/openmarks.h).
    static Db& main();

    // Closes any open database, then opens path: a file, or a PostgreSQL server's database
    // named by an address "postgresql://user@host:port/database" (ServerAddress). Throws
    // DbError when the path is empty, the file is missing, is not an SQLite file, the server
    // cannot be reached, or the database holds no settings table t_jbsz. hostaddr: the
    // addresses ReachServer found the server at, so that this thread looks no name up.
    void ConnectDatabase(const QString& path, const QByteArray& hostaddr = QByteArray());
    // Opens a server's database whatever it holds, none of the shop's tables included (one
    // the server's set-up made empty for a shop file to be moved into), which ConnectDatabase
    // refuses. Throws DbError when address is no server address or the server cannot be reached.
    void ConnectServerDatabase(const QString& address);
    Engine engine() const { return m_engine; }
    void close();
    // Whether a database is open: a file, or a server's database whose connection may be
    // lost for the moment (it is mended before the next statement, see serverLost).
    bool connected() const;
    QString path() const { return m_path; }
    // The driver's connection, and SQLite's handle of the open file (nullptr on a server):
    // what differs between the engines, for core/data and the measured fast paths alone
    // (tests/core/layers/engine_confined_test.cpp names them); any other code asks core/data
    // for what it needs.
    QSqlDatabase handle() const;
    sqlite3* raw() const;

    // Names of the tables of the open database (its schema's on a server), by name: tables
    // alone, no view, SQLite's own sqlite_ tables left out.
    QStringList tableNames();
    // Names of its views, by name.
    QStringList viewNames();
    // Whether the open database holds nothing: no table, view or sequence of anyone's (on a
    // server in any schema of its own; a file: no table or view). A server's database that
    // scripts/server.sh made for a shop is so until 新建数据库 or a move fills it.
    bool holdsNothing();
    // Column names of a table or view in their declared order; empty when unknown.
    QStringList columnNames(const QString& table);
    // Whether a table or a view has the name: a view may stand where a table of ours goes
    // (a copy restored, an earlier build) until the login puts it in its place
    // (core/data/objectkinds.h), and the callers read or find it there as the table. One read
    // of the catalogue.
    bool hasTable(const QString& name);
    bool hasColumn(const QString& table, const QString& column);
    bool hasIndex(const QString& name);
    // Whether the name is one of the views (not a table).
    bool isView(const QString& name);

    // How long a write waits for another program's lock before it gives up with DbBusy
    // (10 s unless set): SQLite's busy timeout, a server's lock_timeout.
    void setLockWait(int ms);
    int lockWait() const { return m_lockWaitMs; }

    // A server's connection that went away is found before the next statement (or by the
    // socket watch below, while the program waits for the user). From then on a probe tries
    // to reach the server beside this thread (core/data/serverprobe.h), and the connection is
    // mended once a try is let in: a new connection with this one's session settings and the
    // program's open mark (MarkServerOpen), no new login. A statement meanwhile throws DbLost:
    // at once while the server does not answer, after the probe's next try while it refuses
    // (a server that restarts is used again at the first statement after it is back). Inside
    // a transaction nothing is mended: the server has undone it. No name is looked up and no
    // connection tried on this thread while the server is away: the probe does both, and the
    // connection made once it is let in goes to the address it got in at.
    bool serverLost() const { return m_serverLost; }
    // Why, as the probe's last try found it (Unknown before its first try ends, and while
    // the connection stands). A try the server refused is made again after a pause, a minute
    // after a refused password or login, however many statements ask meanwhile: each of those
    // is told the cause at once (DbLost::cause).
    LinkCause serverLostCause() const;
    // Called with true when the server's connection is found lost and with false once it is
    // mended (or the database closed). While one is set, the connection's socket is watched,
    // so a server that goes away is seen without a statement, and the connection is mended
    // as soon as the probe is let in, without one. Returns the one it replaces.
    using ServerWatch = std::function<void(bool lost)>;
    ServerWatch setServerWatch(ServerWatch watch);
    // The limits of the server connections opened from now on (ServerLimits' defaults unless
    // set: tests shorten them).
    void setServerLimits(const ServerLimits& limits) { m_limits = limits; }
    const ServerLimits& serverLimits() const { return m_limits; }

    // Runs several statements separated by ';' (schema scripts), in order, stopping at the
    // first that fails. Throws DbError.
    void execScript(const QString& sql);
    // One statement with named parameters; returns the number of rows changed.
    int exec(const QString& sql, const Params& params = {});
    // First column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString& sql, const Params& params = {});
    qint64 lastInsertId();

    bool inTransaction() const { return m_inTransaction; }

    // How many statements the connection has prepared since it was opened (a text it kept
    // prepared and had free is none), and the texts it keeps prepared: a posting run again,
    // whatever its goods, prepares none (tests hold every kind to it).
    int statementsPrepared() const { return m_prepared; }
    QStringList keptStatements() const { return m_statements.keys(); }

    // MarkFileMoved and UnmarkFileMoved (core/data/movedmark.h) say that they changed the
    // file's mark: it is read again at the next write.
    void movedMarkChanged() { m_markReadAt.reset(); }
    // The restore that replaced the shop through this connection takes the restored shop as
    // the one it connected to: its restore mark (core/data/restoremark.h) is read anew, and
    // its writes go on. Throws DbError.
    void restoreMarkChanged();

    // The workstation this connection works for (core/data/workstation.h): the key of the
    // program folder's config.ini unless one was set (two tills in one test program).
    QString workstation();
    void setWorkstation(const QString& key) { m_workstation = key; }

    // Writes a fresh database at schema version 235 to path (which must not exist). seed runs
    // in the same transaction; the file only appears when everything succeeded. A server
    // address creates the database on the server, or fills one there that holds no table
    // yet (as scripts/server.sh makes it, owned by the shop's role); one with tables is
    // refused as it stands.
    static void CreateDatabase(const QString& path, const std::function<void(Db&)>& seed = {});
    // The schema script shipped with the program.
    static QString schemaSql();

private:
    friend class Transaction;
    friend class ReadSnapshot;
    friend class Query;
    // A prepared statement, kept for the next Query of the same text once its Query ends:
    // a posting runs the same few statements for every line.
    struct Statement {
        QSqlQuery query;
        QStringList names;  // placeholder names in order of appearance, with ':'
        QHash<QString, QVector<int>> places;  // each name's places among them
        QString direct;     // a server's statement that cannot be prepared (create, drop...), run as it is
        bool writes = false;  // a file's statement that may write (insert, update, delete, create...)
        bool inUse = false;
    };
    std::shared_ptr<Statement> statement(const QString& sql);
    // A server's text of one or more statements sent as one message; throws at the first
    // that fails. lastValue: the first value of the last statement's result (none for NULL).
    void serverExec(const QString& sql, std::optional<QString>* lastValue = nullptr);
    void release();
    void unmarkOpen();
    void noteFailure();
    void useDriver(Engine engine, bool fresh = false);
    // Under the file's write lock: throws MovedFileRefusal (core/data/movedmark.h) when the
    // file is marked as moved onto a server. The mark is read again only when the file changed
    // since it was last read (SQLite's data version, which another program's commit moves), so
    // this program's own writes cost no statement for it.
    void refuseMovedFile();
    // The restore mark (core/data/restoremark.h) as the database has it now, read as the
    // connection is made, where a server's connection is re-made and where a write begins:
    // another value than the first one read refuses every write from then on.
    void readRestoreMark();
    void noteRestoreMark(const QString& value);
    // A server's statement that reads the mark at the end of a transaction's first message.
    QString restoreMarkSql() const;
    unsigned fileDataVersion() const;
    // hostaddr: the address to connect to, the name of address looked up already (libpq's
    // hostaddr); empty: libpq looks it up.
    void connectServer(const QString& address, int connectTimeoutS = 5, const QByteArray& hostaddr = QByteArray());
    // The session settings of a server connection (their one list is in db.cpp): lock wait,
    // messages, plans and limits, and every setting a result or a posting's durability
    // depends on, whatever the database's or the role's defaults.
    void applySession();
    // Before a statement: throws DbLost when a lost connection cannot be mended here.
    void ensureLink();
    // Whether the server's connection still stands, looked at without a round trip; timedOut
    // (when given) is set when the system ended it for its keepalives or data unanswered.
    bool linkAlive(bool* timedOut = nullptr) const;
    // A statement failed: DbLost when the connection went with it, else throwQueryError's.
    [[noreturn]] void failed(const QSqlError& e, const QString& sql);
    // The names of the tables (views: of the views) of the open database, by name.
    QStringList objectNames(bool views);
    // Whether the catalogue's statement for the engine finds the name (bound once).
    bool catalogHas(const QString& serverSql, const QString& fileSql, const QString& name);
    // A query of the schema failed: on a server as failed(), on a file the driver's text alone.
    [[noreturn]] void schemaFailed(const QSqlError& e, const QString& sql);
    // silent: the statement that found it waited longer than a try for an answer that never came.
    void markLost(bool silent = false);
    bool mend();
    bool openAgain(const QByteArray& hostaddr);
    void startProbe(bool silent = false);
    // The probe's wake: mends the connection on this thread once the probe is let in.
    void watchProbe();
    void watchSocket();
    void* pgconn() const;
    QString m_name;
    Engine m_engine = Engine::Sqlite;
    QHash<QString, std::shared_ptr<Statement>> m_statements;
    int m_prepared = 0;
    bool m_released = false;
    QString m_path;
    bool m_inTransaction = false;
    bool m_failedInTransaction = false;  // a statement of the open transaction failed
    std::optional<unsigned> m_markReadAt;  // the file's data version when its mark was last read
    std::exception_ptr m_movedRefusal;     // what a write is told while the file is marked
    std::optional<QString> m_restoreMark;  // the restore mark read first on this connection
    bool m_restoreMarkTable = false;       // a server: its table was there when last read
    std::exception_ptr m_restoredRefusal;  // what a write is told once the shop was restored under it
    QString m_workstation;       // set: this key whatever the folder
    QString m_folderWorkstation; // read from the folder of m_workstationIni
    QString m_workstationIni;
    bool m_marksOpen = false;  // main(): marks its database open for other programs (openmarks.h)
    QString m_markedPath;
    int m_lockWaitMs = 10000;
    ServerLimits m_limits;
    bool m_serverLost = false;
    QElapsedTimer m_statementClock;  // since the last statement was sent
    bool m_reconnecting = false;
    bool m_serverMarked = false;  // this connection holds the program's open mark
    QString m_linkError;          // why the last try to mend it failed
    ServerWatch m_watch;
    std::unique_ptr<QObject> m_socketWatch;  // a QSocketNotifier on the server connection
    std::unique_ptr<ServerProbe> m_probe;    // while the server is lost
    int m_wake[2] = {-1, -1};                // a pipe the probe writes once it is let in
    std::unique_ptr<QObject> m_probeWatch;   // a QSocketNotifier on its reading end
};

// One statement. Named placeholders (:a, :users) are bound by name; every name used in
// the text must be bound, or exec() fails, as an unbound parameter is a caller's bug.
class Query {
public:
    Query(Db& db, const QString& sql);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;
    Query& bind(const QString& name, const QVariant& value);
    Query& bind(const Params& params);
    Query& exec();

    bool next();
    // The result's columns (names and types) of the executed statement. On a server the
    // driver looks up each column's table name for it (a catalogue query per table the first
    // time): a reading by name does not go through it.
    QSqlRecord record() const { return m_query.record(); }
    QStringList fieldNames() const;
    bool hasField(const QString& name) const;

    QVariant value(const QString& column) const;
    QVariant value(int index) const;
    QString str(const QString& column) const;
    int toInt(const QString& column) const;
    qint64 toInt64(const QString& column) const;
    double dbl(const QString& column) const;
    bool flag(const QString& column) const;
    bool isNull(const QString& column) const;
    int rowsAffected() const { return m_query.numRowsAffected(); }
    QVariant lastInsertId() const { return m_query.lastInsertId(); }
    // The driver's query, for a reader of a whole result that takes one (the report data).
    QSqlQuery& sqlQuery() { return m_query; }

private:
    int index(const QString& column, bool required = true) const;
    const QStringList& columns() const;
    Db& m_db;
    QString m_sql;
    std::shared_ptr<Db::Statement> m_statement;
    const QStringList& m_names;
    QVector<QVariant> m_values;
    QVector<bool> m_bound;
    QSqlQuery& m_query;
    // The executed statement's column names, read from its result when first asked for.
    mutable QStringList m_columns;
    mutable bool m_columnsRead = false;
    bool m_executed = false;
};

// BEGIN IMMEDIATE takes the write lock at once, so numbers drawn inside are unique
// across program instances (on a server: BEGIN and the one advisory lock of every writing
// transaction). Rolls back unless commit() ran. Never nested. A server ends a transaction
// at its first failed statement: its commit() then rolls back and throws, where a file
// keeps the statements that did not fail.
//
// On a file marked as moved onto a server (core/data/movedmark.h) no transaction begins: it
// throws MovedFileRefusal once it holds the lock, before anything is written, and so does a
// Query or execScript that writes outside a transaction, which runs in one of its own for
// that. The deliberate way back to the file, which drops the mark, begins with
// OnMovedFile::Write. On a shop restored under the connection (core/data/restoremark.h) it
// throws ShopRestoredRefusal the same way, on either engine.
//
// How postings compose: the operation the user started (a posting, a save, a settlement)
// owns the one Transaction. The shared steps it calls (stock, statistics, settlement, cash
// book, accounts) never open or commit one; they call RequireTransaction first, so a step
// run outside a posting refuses before writing anything, and a failure in any step leaves
// the owner's destructor to roll the whole back.
class Transaction {
public:
    enum class OnMovedFile { Refuse, Write };
    explicit Transaction(Db& db, OnMovedFile moved = OnMovedFile::Refuse);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();
    void rollback();

private:
    Db& m_db;
    bool m_open = false;
};

// A consistent view for reads that take long, without the writers' lock: other programs
// write meanwhile, and every read inside sees the database as it was at the first one (on
// the file a deferred transaction, which the WAL keeps; on a server REPEATABLE READ, READ
// ONLY). Reads only; never nested with a Transaction; a server connection lost inside is
// not mended (the view would change). Ends in its destructor.
class ReadSnapshot {
public:
    explicit ReadSnapshot(Db& db);
    ~ReadSnapshot();
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;

private:
    Db& m_db;
};

// A PostgreSQL server's database, as the login chooses it and config.ini keeps it: host (a
// name, an address, or the folder of a unix socket), port, database and user. No password:
// the server takes it from the user's libpq password file (~/.pgpass) or trusts the user.
struct ServerAddress {
    QString host;
    int port = 5432;
    QString database;
    QString user;

    // "postgresql://user@host:port/database" ("postgresql://user@/database?host=/run/dir&port=5432"
    // for a socket folder).
    QString text() const;
    // What the status bar and the login show: "服务器 host:port/database".
    QString display() const;
    // None for a text that is no server address.
    static std::optional<ServerAddress> parse(const QString& text);
};
bool IsServerAddress(const QString& path);
// The path as the user reads it: a file's path, or a server's display().
QString DatabaseDisplayName(const QString& path);

// Throws DbError naming the step when no transaction is open on db.
void RequireTransaction(const Db& db, const QString& step);

// The first column of every row a statement reads, as text, in the statement's order.
QStringList FirstColumn(Db& db, const QString& sql);

// A statement's text in the form two texts of the same statement share: runs of white space
// as one blank, letters outside quotes in lower case, no ';' at the end. SQLite keeps a
// CREATE statement as it was typed but for its leading words, which it writes in capitals.
QString NormalisedSql(const QString& sql);
// The statement that made a view, trigger, table or index, normalised; empty when there is
// none of that name. A server keeps no statement text: there it is the text the program
// recorded with the object (RecordStoredSql; the schema of a new server database records
// schema.sql's statement of each view and trigger, and schema_pg.sql's of each function). A
// server's type may also be "function" (by name: schema_pg.sql gives each one signature).
QString StoredSql(Db& db, const QString& type, const QString& name);
// On a server, records create as the statement that made the view, trigger, function or
// index name (a comment on it, RecordedSql), for StoredSql. Nothing on a file, which keeps
// the text itself.
void RecordStoredSql(Db& db, const QString& type, const QString& name, const QString& create);

// What a server records with a view, trigger or function it was given: the statement,
// normalised, and on a second line the digest of the object as the server made it of that
// statement (ServerDigestSql, taken right after), so that an object replaced in place under
// its comment (create or replace keeps the comment: a hand edit, a damaged restore) no
// longer matches what this build records. The server rewrites a view's and a trigger's text
// its own way: the digest is of its form, never of this build's text.
QString RecordedSql(const QString& create, const QString& digest);
// The SQL expression of that digest for the object of the type ("view", "trigger",
// "function") whose oid the expression oid gives: the md5 of its definition as the server
// writes it out (pg_get_viewdef, pg_get_triggerdef, pg_get_functiondef); empty for another
// type, which is recorded by its statement alone.
QString ServerDigestSql(const QString& type, const QString& oid);

}  // namespace syt
