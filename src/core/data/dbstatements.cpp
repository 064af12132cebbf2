// Statements on the connection (db.h: Query, execScript, exec, scalar, Transaction,
// ReadSnapshot): one text for both engines, rewritten for a server and kept prepared per text;
// every named placeholder bound; a failure thrown with its statement, a busy lock as DbBusy
// and a server's connection lost as DbLost saying what it cut; a write outside a transaction
// takes the file's lock in one of its own; a transaction takes the writers' one lock on
// either engine and is never nested.
#include "core/data/db.h"

#include "core/data/dbparts.h"
#include "core/data/sqltokens.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlResult>
#include <algorithm>
#include <libpq-fe.h>
#include <optional>
#include <sqlite3.h>

namespace syt {

namespace {

bool isBusy(int code)
{
    return (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED;
}

// The server's codes of a write that waited too long for a lock or lost a race with another
// program's (lock_not_available, serialization_failure, deadlock_detected): nothing was
// written, and trying again is all there is to do.
bool isServerBusy(const QString& state)
{
    return state == QLatin1String("55P03") || state == QLatin1String("40001") || state == QLatin1String("40P01");
}

bool isBusyError(const QSqlError& e)
{
    const QString code = e.nativeErrorCode();
    bool number = false;
    const int n = code.toInt(&number);
    return number ? isBusy(n) : isServerBusy(code);
}

// The code of SQLite's failure of the same kind as a server's, by its SQLSTATE: what the
// user is told depends on the kind alone (core/data/failurelog.h).
int sqliteCodeOf(const QString& state)
{
    // A refused row: a key, a check, a trigger's refusal (SQLite's raise(abort) is one too).
    if (state.startsWith(QLatin1String("23")) || state == QLatin1String("P0001"))
        return SQLITE_CONSTRAINT;
    if (state == QLatin1String("53100"))
        return SQLITE_FULL;
    if (state == QLatin1String("53200"))
        return SQLITE_NOMEM;
    if (state == QLatin1String("25006"))
        return SQLITE_READONLY;
    if (state == QLatin1String("42501") || state.startsWith(QLatin1String("28")))
        return SQLITE_PERM;
    if (state == QLatin1String("58030"))
        return SQLITE_IOERR;
    if (state == QLatin1String("XX001") || state == QLatin1String("XX002"))
        return SQLITE_CORRUPT;
    return SQLITE_ERROR;
}

// The server's codes of a session it ended or lost: a connection failure (08...), the server
// shutting down or crashing (57P01, 57P02), a session ended for waiting too long inside a
// transaction (25P03) or idle (57P05).
bool isLostState(const QString& state)
{
    return state.startsWith(QLatin1String("08")) || state == QLatin1String("57P01") || state == QLatin1String("57P02")
           || state == QLatin1String("57P03") || state == QLatin1String("25P03") || state == QLatin1String("57P05");
}

// Calls each with every statement of a script as SQLite prepares it, up to one that does not
// prepare (it fails as it runs, telling why).
template <typename Each>
void forEachStatement(sqlite3* h, const QByteArray& sql, Each each)
{
    const char* next = sql.constData();
    const char* const end = next + sql.size();
    while (next < end && *next) {
        sqlite3_stmt* st = nullptr;
        const char* tail = nullptr;
        const int rc = sqlite3_prepare_v2(h, next, int(end - next), &st, &tail);
        if (rc == SQLITE_OK && st)
            each(st);
        sqlite3_finalize(st);
        if (rc != SQLITE_OK || !tail || tail == next)
            break;
        next = tail;
    }
}

// Whether a statement begins, ends or marks a transaction of its own (BEGIN, COMMIT, END,
// ROLLBACK, SAVEPOINT, RELEASE), read from its first word.
bool controlsTransaction(sqlite3_stmt* st)
{
    static const QStringList words = {QStringLiteral("begin"),    QStringLiteral("commit"),    QStringLiteral("end"),
                                      QStringLiteral("rollback"), QStringLiteral("savepoint"), QStringLiteral("release")};
    return words.contains(StatementWord(QString::fromUtf8(sqlite3_sql(st))));
}

// Whether a script writes the database file (its tables, indexes, views, triggers) and begins
// no transaction of its own: a connection's temporary tables and its settings are no write of
// the file.
bool writesFileAlone(sqlite3* h, const QByteArray& sql)
{
    // Most scripts write nothing (a setting) or are a transaction's own begin and end (a
    // BEGIN IMMEDIATE is no read to SQLite): told without the authorizer, whose setting
    // expires every statement the connection keeps, each then prepared anew at its next run.
    // A posting's BEGIN IMMEDIATE went through it and cost every posting its statements.
    bool mayWrite = false;
    bool ownTransaction = false;
    forEachStatement(h, sql, [&](sqlite3_stmt* st) {
        if (controlsTransaction(st))
            ownTransaction = true;
        else
            mayWrite = mayWrite || !sqlite3_stmt_readonly(st);
    });
    if (!mayWrite || ownTransaction)
        return false;
    struct Seen {
        bool writes = false;
        bool ownTransaction = false;
    } seen;
    const auto look = [](void* data, int action, const char*, const char*, const char* database, const char*) -> int {
        auto* s = static_cast<Seen*>(data);
        switch (action) {
        case SQLITE_TRANSACTION:
        case SQLITE_SAVEPOINT:
            s->ownTransaction = true;
            break;
        case SQLITE_INSERT:
        case SQLITE_UPDATE:
        case SQLITE_DELETE:
        case SQLITE_CREATE_TABLE:
        case SQLITE_CREATE_INDEX:
        case SQLITE_CREATE_VIEW:
        case SQLITE_CREATE_TRIGGER:
        case SQLITE_DROP_TABLE:
        case SQLITE_DROP_INDEX:
        case SQLITE_DROP_VIEW:
        case SQLITE_DROP_TRIGGER:
        case SQLITE_ALTER_TABLE:
        case SQLITE_REINDEX:
            if (database && qstrcmp(database, "temp") != 0)
                s->writes = true;
            break;
        default:
            break;
        }
        return SQLITE_OK;
    };
    sqlite3_set_authorizer(h, look, &seen);
    forEachStatement(h, sql, [](sqlite3_stmt*) {});
    sqlite3_set_authorizer(h, nullptr, nullptr);
    return seen.writes && !seen.ownTransaction;
}

// The table of the statement whose key counter SQLite keeps at its end, where one is: SQLite
// then says "database or disk is full" of an insert. Empty when none is (the disk is full).
QString spentKeyTable(sqlite3* h, const QString& sql)
{
    QStringList spent;
    sqlite3_stmt* st = nullptr;
    if (h && sqlite3_prepare_v2(h, "select name from sqlite_sequence where seq >= 9223372036854775807", -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW)
            spent << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    }
    sqlite3_finalize(st);
    if (spent.isEmpty())
        return {};
    // The statement's own table first; another one's counter is reached through a trigger.
    static const QRegularExpression into(QStringLiteral("\\binsert\\s+(?:or\\s+\\w+\\s+)?into\\s+(?:main\\.)?[\"`\\[]?(\\w+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QString target = into.match(sql).captured(1);
    for (const QString& table : spent)
        if (table.compare(target, Qt::CaseInsensitive) == 0)
            return table;
    return spent.first();
}

// SQLite's words of a spent key counter, the counter named first as KeysSpent has it.
QString spentKeyText(const QString& table, const QString& sqliteWords)
{
    return QStringLiteral("key counter \"%1\" at its end (sqlite_sequence): %2").arg(table, sqliteWords);
}

// A failed statement: busy as DbBusy, anything else with its statement text.
[[noreturn]] void throwQueryError(const QSqlError& e, const QString& sql, Engine engine, sqlite3* file)
{
    const QString state = e.nativeErrorCode();
    if (engine == Engine::Postgres) {
        if (state == QLatin1String("40001") || state == QLatin1String("40P01"))
            throw DbConflict();
        if (isServerBusy(state))
            throw DbBusy();
        // sequence_generator_limit_exceeded: 'nextval: reached maximum value of sequence "t_log_id_seq" (...)'.
        if (state == QLatin1String("2200H"))
            throw KeysSpent(dbparts::errorText(e) + QStringLiteral("\n") + sql, sqliteCodeOf(state));
        throw DbError(dbparts::errorText(e) + QStringLiteral("\n") + sql, sqliteCodeOf(state), state);
    }
    if (isBusyError(e))
        throw DbBusy();
    if ((state.toInt() & 0xff) == SQLITE_FULL) {
        if (const QString table = spentKeyTable(file, sql); !table.isEmpty())
            throw KeysSpent(spentKeyText(table, dbparts::errorText(e)) + QStringLiteral("\n") + sql, SQLITE_ERROR);
    }
    throw DbError(dbparts::errorText(e) + QStringLiteral("\n") + sql, state.toInt());
}

// The statements of a script for a server, each without its ';': split at the semicolons
// outside quotes, comments and dollar-quoted bodies ($$ ... $$, $tag$ ... $tag$). A piece
// of nothing but blanks and comments is no statement.
QStringList scriptStatements(const QString& sql)
{
    QStringList out;
    const int n = int(sql.size());
    int start = 0;
    bool solid = false;  // the current piece holds more than blanks and comments
    const auto identifier = [](QChar c) { return c.isLetterOrNumber() || c == u'_'; };
    for (int i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            int j = i + 1;
            while (j < n && !(sql[j] == c && !(j + 1 < n && sql[j + 1] == c)))
                j += sql[j] == c ? 2 : 1;
            i = j;
            solid = true;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            const int eol = int(sql.indexOf(u'\n', i));
            i = eol < 0 ? n : eol;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const int end = int(sql.indexOf(QStringLiteral("*/"), i + 2));
            i = end < 0 ? n : end + 1;
        } else if (c == u'$' && (i == 0 || !identifier(sql[i - 1]))) {
            int j = i + 1;
            while (j < n && identifier(sql[j]) && !(j == i + 1 && sql[j].isDigit()))
                ++j;
            if (j < n && sql[j] == u'$') {
                const QString tag = sql.mid(i, j - i + 1);
                const int end = int(sql.indexOf(tag, j + 1));
                i = end < 0 ? n : end + int(tag.size()) - 1;
            }
            solid = true;
        } else if (c == u';') {
            if (solid)
                out << sql.mid(start, i - start).trimmed();
            start = i + 1;
            solid = false;
        } else if (!c.isSpace()) {
            solid = true;
        }
    }
    if (solid)
        out << sql.mid(start).trimmed();
    return out;
}

// Whether the server can prepare the statement: PREPARE takes select, insert, update, delete
// and values only; create, drop, alter, comment and the like run as they are.
bool preparable(const QString& sql)
{
    const QString word = StatementWord(sql);
    return word.isEmpty() || word == QLatin1String("select") || word == QLatin1String("insert") || word == QLatin1String("update")
           || word == QLatin1String("delete") || word == QLatin1String("with") || word == QLatin1String("values");
}

// Whether a statement of a server's may write: anything but a read (select, values, a with
// that only reads is taken as a read).
bool mayWriteOnServer(const QString& sql)
{
    const QString word = StatementWord(sql);
    return !(word == QLatin1String("select") || word == QLatin1String("with") || word == QLatin1String("values") || word.isEmpty());
}

// Rewrites ":name" placeholders to "?" (outside quotes and comments), listing the names.
QString rewritePlaceholders(const QString& sql, QStringList& names)
{
    QString out;
    out.reserve(sql.size());
    const int n = int(sql.size());
    int i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            const QChar close = (c == u'[') ? QChar(u']') : c;
            int j = i + 1;
            while (j < n) {
                if (sql[j] == close) {
                    if (close != u']' && j + 1 < n && sql[j + 1] == close) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out += QStringView(sql).mid(i, std::min(j + 1, n) - i);
            i = j + 1;
            continue;
        }
        if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            int j = int(sql.indexOf(u'\n', i));
            if (j < 0)
                j = n;
            out += QStringView(sql).mid(i, j - i);
            i = j;
            continue;
        }
        if (c == u':' && i + 1 < n && (sql[i + 1].isLetter() || sql[i + 1] == u'_')) {
            int j = i + 1;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == u'_'))
                ++j;
            names << sql.mid(i, j - i).toLower();
            out += u'?';
            i = j;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

QVariant storable(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QString:
        if (v.toString().contains(QChar(0))) {
            // A NUL typed or pasted is nothing the user sees, and a server's driver writes the
            // value into the statement, where it would end the text: no text bound keeps one,
            // on either engine, so both answer a search as the text reads.
            QString text = v.toString();
            text.remove(QChar(0));
            return text;
        }
        return v;
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    default:
        return v;
    }
}

}  // namespace

void Db::noteFailure()
{
    if (m_inTransaction)
        m_failedInTransaction = true;
}

void Db::serverExec(const QString& sql, std::optional<QString>* lastValue)
{
    ensureLink();
    PGconn* c = static_cast<PGconn*>(pgconn());
    if (!c)
        throw DbError(QStringLiteral("数据库未连接"));
    PGresult* r = PQexec(c, sql.toUtf8().constData());
    const ExecStatusType status = PQresultStatus(r);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
        if (lastValue)
            *lastValue = status == PGRES_TUPLES_OK && PQntuples(r) > 0 && PQnfields(r) > 0 && !PQgetisnull(r, 0, 0)
                             ? std::optional<QString>(QString::fromUtf8(PQgetvalue(r, 0, 0)))
                             : std::nullopt;
        PQclear(r);
        return;
    }
    const QString state = QString::fromLatin1(r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr);
    QString text = QString::fromUtf8(r ? PQresultErrorMessage(r) : PQerrorMessage(c)).trimmed();
    // The state on a line of its own after the words, as the driver writes a statement's.
    if (!state.isEmpty())
        text += QStringLiteral("\n(%1)").arg(state);
    PQclear(r);
    failed(QSqlError(QString(), text, QSqlError::StatementError, state), sql);
}

void Db::failed(const QSqlError& e, const QString& sql)
{
    noteFailure();
    if (m_engine == Engine::Postgres) {
        const QString state = e.nativeErrorCode();
        PGconn* c = static_cast<PGconn*>(pgconn());
        // The driver's own text says it ("server closed the connection unexpectedly") without
        // a code; libpq's state of the connection says it whatever the text.
        if (isLostState(state) || !c || PQstatus(c) != CONNECTION_OK) {
            // Gone without a word after longer than a try waits: a try now would wait as long.
            markLost(!isLostState(state) && m_statementClock.isValid() && m_statementClock.elapsed() >= dbparts::kProbeTryMs);
            throw DbLost(m_inTransaction ? DbLost::Cut::Transaction : DbLost::Cut::Nothing,
                         dbparts::errorText(e).trimmed() + QStringLiteral("\n") + sql, state);
        }
    }
    throwQueryError(e, sql, m_engine, raw());
}

void Db::execScript(const QString& sql)
{
    if (m_engine == Engine::Postgres) {
        // One statement at a time: the server's driver reads the answer to the first
        // statement of a text only, and would lose the failure of a later one.
        for (const QString& statement : scriptStatements(sql)) {
            ensureLink();
            QSqlQuery q(handle());
            if (!q.exec(statement))
                failed(q.lastError(), statement);
        }
        return;
    }
    sqlite3* h = raw();
    if (!h)
        throw DbError(QStringLiteral("数据库未连接"));
    const QByteArray utf8 = sql.toUtf8();
    // A script that writes the file outside a transaction takes its write lock in one of its
    // own, where a moved or restored file refuses it, as a writing Query does.
    if (!m_inTransaction && sqlite3_get_autocommit(h) && writesFileAlone(h, utf8)) {
        Transaction t(*this);
        try {
            execScript(sql);
        } catch (...) {
            // The statements before the one that failed are kept, as they would be alone.
            try {
                t.commit();
            } catch (const DbError&) {
            }
            throw;
        }
        t.commit();
        return;
    }
    char* err = nullptr;
    const int rc = sqlite3_exec(h, utf8.constData(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        if (isBusy(rc)) {
            sqlite3_free(err);
            throw DbBusy();
        }
        const QString msg = QString::fromUtf8(err ? err : "sqlite3_exec failed");
        sqlite3_free(err);
        if ((rc & 0xff) == SQLITE_FULL) {
            if (const QString table = spentKeyTable(h, sql); !table.isEmpty())
                throw KeysSpent(spentKeyText(table, msg) + QStringLiteral("\n") + sql, SQLITE_ERROR);
        }
        // A statement whose failure rolled the transaction back leaves no code behind it (a
        // full disk at COMMIT): the one sqlite3_exec returned says what it was.
        const int code = sqlite3_extended_errcode(h);
        throw DbError(msg, code != SQLITE_OK ? code : rc);
    }
}

int Db::exec(const QString& sql, const Params& params)
{
    Query q(*this, sql);
    q.bind(params).exec();
    return q.rowsAffected();
}

QVariant Db::scalar(const QString& sql, const Params& params)
{
    Query q(*this, sql);
    q.bind(params).exec();
    if (!q.next())
        return {};
    return q.value(0);
}

qint64 Db::lastInsertId()
{
    if (m_engine == Engine::Postgres)
        return scalar(QStringLiteral("select lastval()")).toLongLong();
    return sqlite3_last_insert_rowid(raw());
}

std::shared_ptr<Db::Statement> Db::statement(const QString& sql)
{
    ensureLink();
    const auto it = m_statements.constFind(sql);
    if (it != m_statements.cend() && !(*it)->inUse) {
        (*it)->inUse = true;
        return *it;
    }
    auto st = std::make_shared<Statement>();
    ++m_prepared;
    st->query = QSqlQuery(handle());
    // A server's forward-only query reads its rows one at a time, and loses the rest when
    // another statement runs on the connection meanwhile (a loop that writes per row): there
    // a query takes its whole result at once.
    st->query.setForwardOnly(m_engine == Engine::Sqlite);
    QString converted = rewritePlaceholders(sql, st->names);
    if (m_engine == Engine::Postgres) {
        converted = ToPostgres(converted);
        if (!preparable(converted)) {
            if (!st->names.isEmpty())
                throw DbError(QStringLiteral("此语句不能带参数: %1").arg(sql), SQLITE_MISUSE);
            st->direct = converted;
        }
    }
    if (st->direct.isEmpty() && !st->query.prepare(converted))
        failed(st->query.lastError(), sql);
    if (m_engine == Engine::Sqlite) {
        // SQLite says whether the statement may write; a statement it does not show us is
        // taken as one that may.
        const QSqlResult* result = st->query.result();
        const QVariant h = result ? result->handle() : QVariant();
        st->writes = !(h.isValid() && qstrcmp(h.typeName(), "sqlite3_stmt*") == 0 &&
                       sqlite3_stmt_readonly(*static_cast<sqlite3_stmt* const*>(h.constData())));
    }
    for (int i = 0; i < st->names.size(); ++i)
        st->places[st->names[i]].append(i);
    st->inUse = true;
    if (it == m_statements.cend()) {
        // Texts made at run time (reports) would grow the cache without end: start afresh.
        constexpr int kMaxStatements = 400;
        if (m_statements.size() >= kMaxStatements)
            m_statements.clear();
        m_statements.insert(sql, st);
    }
    return st;
}

Query::Query(Db& db, const QString& sql)
    : m_db(db), m_sql(sql), m_statement(db.statement(sql)), m_names(m_statement->names), m_query(m_statement->query)
{
    m_values.resize(m_names.size());
    m_bound.fill(false, m_names.size());
}

Query::~Query()
{
    // Ends the statement, so that it holds no read snapshot and can serve the next Query.
    m_query.finish();
    m_statement->inUse = false;
}

Query& Query::bind(const QString& name, const QVariant& value)
{
    QString key = name.toLower();
    if (!key.startsWith(u':'))
        key.prepend(u':');
    const auto at = m_statement->places.constFind(key);
    if (at == m_statement->places.cend())
        throw DbError(QStringLiteral("参数 %1 不在语句中: %2").arg(name, m_sql), SQLITE_MISUSE);
    const QVariant v = storable(value);
    for (const int i : *at) {
        m_values[i] = v;
        m_bound[i] = true;
    }
    return *this;
}

Query& Query::bind(const Params& params)
{
    for (const auto& [name, value] : params)
        bind(name, value);
    return *this;
}

Query& Query::exec()
{
    // A shop restored under the connection, found so at a transaction or where a server's
    // connection was re-made, takes no write of it outside a transaction either.
    if (m_db.m_restoredRefusal && (m_statement->writes || (m_db.m_engine == Engine::Postgres && mayWriteOnServer(m_sql))))
        std::rethrow_exception(m_db.m_restoredRefusal);
    for (int i = 0; i < m_names.size(); ++i) {
        if (!m_bound[i])
            throw DbError(QStringLiteral("参数 %1 没有赋值: %2").arg(m_names[i], m_sql), SQLITE_MISUSE);
        m_query.bindValue(i, m_values[i]);
    }
    const auto run = [this] {
        m_db.m_statementClock.start();
        if (!(m_statement->direct.isEmpty() ? m_query.exec() : m_query.exec(m_statement->direct)))
            m_db.failed(m_query.lastError(), m_sql);
    };
    if (m_statement->writes && !m_db.m_inTransaction && sqlite3_get_autocommit(m_db.raw())) {
        // A write outside a transaction (a till's cart line, a setting) takes the file's write
        // lock in a transaction of its own, as SQLite would, where a moved file refuses it.
        // A lock it cannot take fails as the statement would have, naming it.
        std::optional<Transaction> t;
        try {
            t.emplace(m_db);
        } catch (const DbBusy&) {
            throw;
        } catch (const DbError& e) {
            throw DbError(e.message() + QStringLiteral("\n") + m_sql, e.code(), e.state());
        }
        run();
        t->commit();
    } else {
        run();
    }
    m_columnsRead = false;
    m_executed = true;
    return *this;
}

bool Query::next()
{
    return m_query.next();
}

const QStringList& Query::columns() const
{
    if (m_columnsRead || !m_executed)
        return m_columns;
    m_columns.clear();
    const QSqlResult* result = m_query.result();
    const QVariant h = result ? result->handle() : QVariant();
    if (m_query.isActive() && h.isValid() && (qstrcmp(h.typeName(), "PGresult*") == 0 || qstrcmp(h.typeName(), "pg_result*") == 0)) {
        // The names straight from the server's answer: QPSQL's record() would look up the
        // table of every column in the catalogue, a round trip per table.
        const PGresult* r = *static_cast<PGresult* const*>(h.constData());
        const int n = r ? PQnfields(r) : 0;
        for (int i = 0; i < n; ++i)
            m_columns << QString::fromUtf8(PQfname(r, i));
    } else {
        const QSqlRecord rec = m_query.record();
        for (int i = 0; i < rec.count(); ++i)
            m_columns << rec.fieldName(i);
    }
    m_columnsRead = true;
    return m_columns;
}

QStringList Query::fieldNames() const
{
    return columns();
}

bool Query::hasField(const QString& name) const
{
    return index(name, false) >= 0;
}

int Query::index(const QString& column, bool required) const
{
    const QStringList& names = columns();
    int i = -1;
    for (int c = 0; c < names.size() && i < 0; ++c)
        if (names[c].compare(column, Qt::CaseInsensitive) == 0)
            i = c;
    // "table.column" names a column by its table, which only the driver's record knows.
    if (i < 0 && column.contains(u'.'))
        i = m_query.record().indexOf(column);
    if (i < 0 && required)
        throw DbError(QStringLiteral("没有字段 %1: %2").arg(column, m_sql), SQLITE_MISUSE);
    return i;
}

QVariant Query::value(const QString& column) const
{
    return m_query.value(index(column));
}

QVariant Query::value(int i) const
{
    return m_query.value(i);
}

QString Query::str(const QString& column) const
{
    return value(column).toString();
}

int Query::toInt(const QString& column) const
{
    return int(value(column).toLongLong());
}

qint64 Query::toInt64(const QString& column) const
{
    return value(column).toLongLong();
}

double Query::dbl(const QString& column) const
{
    return value(column).toDouble();
}

bool Query::flag(const QString& column) const
{
    return value(column).toLongLong() != 0;
}

bool Query::isNull(const QString& column) const
{
    return value(column).isNull();
}

DbBusy::DbBusy() : DbError(QStringLiteral("数据库正被另一个程序使用，请稍后再试"), SQLITE_BUSY)
{
}

KeysSpent::KeysSpent(const QString& detail, int code) : DbError(detail, code, QStringLiteral("2200H"))
{
}

QString KeysSpent::ReasonOf(const DbError& e)
{
    if (e.state() != QLatin1String("2200H"))
        return {};
    // A server's sequence of a table's key is "<table>_<key>_seq"; the program's keys are "ID".
    static const QRegularExpression counter(QStringLiteral("\"(\\w+?)(?:_id_seq)?\""), QRegularExpression::CaseInsensitiveOption);
    return QStringLiteral("数据表 %1 的编号已用到尽头，不能再新增记录；请联系维护人员修复").arg(counter.match(e.message()).captured(1));
}

Transaction::Transaction(Db& db, OnMovedFile moved) : m_db(db)
{
    if (db.m_inTransaction)
        throw DbError(QStringLiteral("事务不能嵌套"));
    if (db.engine() == Engine::Postgres) {
        // A connection lost since the last statement is mended before the transaction begins.
        db.ensureLink();
        db.m_inTransaction = true;
        db.m_failedInTransaction = false;
        m_open = true;
        try {
            // BEGIN and the lock in one message, one round trip: libpq's PQexec answers with
            // the first failure of the message, which the driver's query would not. A
            // posting's statements look up keys: one plan each, kept, saves planning per run.
            // Read committed whatever the session's default: every statement after the lock
            // sees what the writer before committed (a key drawn as max + 1 is new). The
            // restore mark comes with the lock: a shop restored under this program takes no
            // write of it.
            std::optional<QString> mark;
            db.serverExec(QStringLiteral("BEGIN ISOLATION LEVEL READ COMMITTED; set local plan_cache_mode = auto; "
                                         "select pg_advisory_xact_lock(%1); %2")
                              .arg(dbparts::kWriteLock)
                              .arg(db.restoreMarkSql()),
                          &mark);
            if (mark)
                db.noteRestoreMark(*mark);
            else
                db.readRestoreMark();
            if (db.m_restoredRefusal)
                std::rethrow_exception(db.m_restoredRefusal);
        } catch (...) {
            // No destructor runs for a constructor that throws: end the transaction here, or
            // the lock's failure leaves it open and refusing every later statement.
            rollback();
            throw;
        }
        return;
    }
    db.execScript(QStringLiteral("BEGIN IMMEDIATE"));
    db.m_inTransaction = true;
    m_open = true;
    if (moved == OnMovedFile::Refuse) {
        try {
            db.refuseMovedFile();
        } catch (...) {
            rollback();
            throw;
        }
    }
}

Transaction::~Transaction()
{
    if (m_open) {
        try {
            rollback();
        } catch (...) {
            // A failed rollback leaves nothing more to do here; SQLite undoes the
            // open transaction when the connection closes.
        }
    }
}

void Transaction::commit()
{
    if (!m_open)
        throw DbError(QStringLiteral("事务未开始"));
    if (m_db.engine() != Engine::Postgres) {
        // Under the lock nothing but this transaction changed the file: a mark read before
        // still holds after its commit, unless the transaction changed the mark itself.
        const bool markKnown = m_db.m_markReadAt == m_db.fileDataVersion();
        m_db.execScript(QStringLiteral("COMMIT"));
        m_open = false;
        m_db.m_inTransaction = false;
        if (markKnown)
            m_db.m_markReadAt = m_db.fileDataVersion();
        return;
    }
    // A connection lost before the COMMIT took the transaction with it: the server undid it
    // (ensureLink throws, the destructor ends the transaction here).
    m_db.ensureLink();
    // A server ends a transaction in which a statement failed at its first failure, and
    // answers COMMIT with a rollback that is no error: that is said, not taken as success.
    if (m_db.m_failedInTransaction) {
        rollback();
        throw DbError(QStringLiteral("事务中有语句失败，全部已撤销"), SQLITE_ABORT);
    }
    try {
        m_db.execScript(QStringLiteral("COMMIT"));
    } catch (const DbLost& e) {
        // Lost on the COMMIT's way: whether the server committed is not known.
        m_open = false;
        m_db.m_inTransaction = false;
        throw DbLost(DbLost::Cut::Commit, e.message(), e.state());
    }
    m_open = false;
    m_db.m_inTransaction = false;
}

void Transaction::rollback()
{
    if (!m_open)
        return;
    m_open = false;
    m_db.m_inTransaction = false;
    if (m_db.engine() == Engine::Postgres) {
        // A server whose connection was lost has undone the transaction with the session.
        if (m_db.serverLost() || !m_db.linkAlive())
            return;
        try {
            m_db.execScript(QStringLiteral("ROLLBACK"));
        } catch (const DbLost&) {
            // Lost on the way: undone all the same.
        }
    } else if (sqlite3_get_autocommit(m_db.raw()) == 0)
        m_db.execScript(QStringLiteral("ROLLBACK"));
}

ReadSnapshot::ReadSnapshot(Db& db) : m_db(db)
{
    if (db.m_inTransaction)
        throw DbError(QStringLiteral("事务不能嵌套"));
    if (db.engine() == Engine::Postgres)
        db.ensureLink();
    db.m_inTransaction = true;
    db.m_failedInTransaction = false;
    try {
        db.execScript(db.engine() == Engine::Postgres ? QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY")
                                                      : QStringLiteral("BEGIN"));
    } catch (...) {
        db.m_inTransaction = false;
        throw;
    }
}

ReadSnapshot::~ReadSnapshot()
{
    m_db.m_inTransaction = false;
    try {
        if (m_db.engine() == Engine::Postgres) {
            if (!m_db.serverLost() && m_db.linkAlive())
                m_db.execScript(QStringLiteral("ROLLBACK"));
        } else if (sqlite3_get_autocommit(m_db.raw()) == 0) {
            m_db.execScript(QStringLiteral("ROLLBACK"));
        }
    } catch (...) {
        // Nothing was written: a view that cannot be ended here ends with the connection.
    }
}

QStringList FirstColumn(Db& db, const QString& sql)
{
    QStringList out;
    Query q(db, sql);
    q.exec();
    while (q.next())
        out << q.value(0).toString();
    return out;
}

void RequireTransaction(const Db& db, const QString& step)
{
    if (!db.inTransaction())
        throw DbError(QStringLiteral("%1 必须在过账事务中执行").arg(step));
}

QString InList(const QString& prefix, const QStringList& values, Params& params)
{
    if (values.isEmpty())
        return QStringLiteral("(null)");
    QStringList names;
    for (int i = 0; i < values.size(); ++i) {
        names << prefix + QString::number(i);
        params.append({names.last(), values[i]});
    }
    return u'(' + names.join(u',') + u')';
}

}  // namespace syt
