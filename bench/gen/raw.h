#pragma once
// The posting benchmarks' yardstick: the same SQL statements a posting runs, straight through
// the engine's C library, nothing else. The statements are written once, in the file's SQL
// with ? placeholders; on a server each is translated as the program translates its own
// (ToPostgres, then $1, $2, ...).

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <vector>

struct pg_conn;
struct pg_result;

namespace syt {
class Db;
}

namespace syt::bench {

class Raw {
public:
    virtual ~Raw() = default;

    // The posting's transaction as the program opens and ends it.
    virtual void begin() = 0;
    virtual void commit() = 0;
    // A statement, bound anew; it runs at the first row() or done().
    virtual Raw& run(const char* sql) = 0;
    virtual Raw& b(double v) = 0;
    virtual Raw& b(qint64 v) = 0;
    Raw& b(int v) { return b(qint64(v)); }
    // A null text is bound as NULL, as the program's queries bind it.
    virtual Raw& b(const QString& v) = 0;
    virtual Raw& null() = 0;
    virtual bool row() = 0;
    void done() { while (row()) {} }
    virtual double d(int col) = 0;
    virtual qint64 i(int col) = 0;
    // NULL reads as a null text.
    virtual QString s(int col) = 0;
    virtual bool isNull(int col) = 0;
    // The key of the row last inserted, as the program's Db reads it: a call on a file, a
    // statement (select lastval()) on a server.
    virtual qint64 lastInsertId() = 0;
    // Ends every statement, as the program ends each of its own after use; they stay
    // prepared.
    virtual void resetAll() = 0;
    // Forgets every prepared statement.
    virtual void clear() = 0;
};

// Through the SQLite C API, one prepared statement per text (kept as long as the Raw).
class SqliteRaw final : public Raw {
public:
    explicit SqliteRaw(sqlite3* h) : m_h(h) {}
    ~SqliteRaw() override { clear(); }

    // Then the posting's look for the mark of a file moved onto a server
    // (core/data/movedmark.h): the file's data version, the same as when the program last
    // read the mark (its own writes since), so no statement.
    void begin() override
    {
        exec("BEGIN IMMEDIATE");
        unsigned version = 0;
        sqlite3_file_control(m_h, "main", SQLITE_FCNTL_DATA_VERSION, &version);
    }
    void commit() override
    {
        resetAll();
        exec("COMMIT");
    }
    Raw& run(const char* sql) override
    {
        sqlite3_stmt*& st = m_cache[sql];
        if (!st && sqlite3_prepare_v2(m_h, sql, -1, &st, nullptr) != SQLITE_OK)
            fail(sql);
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        m_st = st;
        m_next = 1;
        return *this;
    }
    Raw& b(double v) override { return check(sqlite3_bind_double(m_st, m_next++, v)); }
    Raw& b(qint64 v) override { return check(sqlite3_bind_int64(m_st, m_next++, v)); }
    using Raw::b;
    Raw& b(const QString& v) override
    {
        if (v.isNull())
            return null();
        const QByteArray u = v.toUtf8();
        return check(sqlite3_bind_text(m_st, m_next++, u.constData(), int(u.size()), SQLITE_TRANSIENT));
    }
    Raw& null() override { return check(sqlite3_bind_null(m_st, m_next++)); }
    bool row() override
    {
        const int rc = sqlite3_step(m_st);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            fail(sqlite3_sql(m_st));
        return rc == SQLITE_ROW;
    }
    double d(int col) override { return sqlite3_column_double(m_st, col); }
    qint64 i(int col) override { return sqlite3_column_int64(m_st, col); }
    QString s(int col) override
    {
        if (isNull(col))
            return QString();
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_st, col)));
    }
    bool isNull(int col) override { return sqlite3_column_type(m_st, col) == SQLITE_NULL; }
    qint64 lastInsertId() override { return sqlite3_last_insert_rowid(m_h); }
    void resetAll() override
    {
        for (auto& [sql, st] : m_cache)
            sqlite3_reset(st);
    }
    void clear() override
    {
        for (auto& [sql, st] : m_cache)
            sqlite3_finalize(st);
        m_cache.clear();
    }

private:
    void exec(const char* sql)
    {
        if (sqlite3_exec(m_h, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(sql);
    }
    Raw& check(int rc)
    {
        if (rc != SQLITE_OK)
            fail(sqlite3_sql(m_st));
        return *this;
    }
    [[noreturn]] void fail(const char* sql)
    {
        std::fprintf(stderr, "raw statement failed: %s\n%s\n", sqlite3_errmsg(m_h), sql);
        std::exit(1);
    }
    sqlite3* m_h;
    std::map<std::string, sqlite3_stmt*> m_cache;
    sqlite3_stmt* m_st = nullptr;
    int m_next = 1;
};

// Through libpq on a server connection. Kept: each text prepared once
// (PQprepare) and run with PQexecPrepared, as the program keeps its own; not kept: each
// statement sent with its parameters (PQexecParams), parsed and planned at every run. Each
// statement is one round trip, as is the program's.
class PgRaw final : public Raw {
public:
    PgRaw(pg_conn* c, bool kept) : m_c(c), m_kept(kept) {}
    ~PgRaw() override;

    void begin() override;
    void commit() override;
    Raw& run(const char* sql) override;
    Raw& b(double v) override;
    Raw& b(qint64 v) override;
    using Raw::b;
    Raw& b(const QString& v) override;
    Raw& null() override;
    bool row() override;
    double d(int col) override;
    qint64 i(int col) override;
    QString s(int col) override;
    bool isNull(int col) override;
    qint64 lastInsertId() override;
    void resetAll() override;
    void clear() override;

    // A statement of the file's SQL as the server runs it: ToPostgres, then ? as $1, $2, ...
    static QString translate(const char* sql);

private:
    struct Statement {
        std::string name;  // prepared under; empty until prepared
        QByteArray text;   // the server's SQL
    };
    void exec(const char* sql);
    void execute();
    void endResult();
    [[noreturn]] void fail(const char* what);
    pg_conn* m_c;
    bool m_kept;
    std::map<std::string, Statement> m_cache;
    Statement* m_st = nullptr;
    std::vector<QByteArray> m_values;
    std::vector<bool> m_nulls;
    pg_result* m_res = nullptr;
    bool m_executed = false;
    int m_row = -1;
};

// libpq's handle of db's server connection; null on a file.
pg_conn* PgConnection(const Db& db);

}  // namespace syt::bench
