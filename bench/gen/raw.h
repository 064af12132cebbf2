#pragma once
// The posting benchmarks' yardstick: the same SQL statements a posting runs, through the
// SQLite C API with one prepared statement per text (kept as long as the Raw), nothing else.

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sqlite3.h>
#include <string>

namespace syt::bench {

class Raw {
public:
    explicit Raw(sqlite3* h) : m_h(h) {}
    ~Raw() { clear(); }

    // One prepared statement per text for the posting, reset and bound anew at each use.
    Raw& run(const char* sql)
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
    Raw& b(double v) { return check(sqlite3_bind_double(m_st, m_next++, v)); }
    Raw& b(qint64 v) { return check(sqlite3_bind_int64(m_st, m_next++, v)); }
    Raw& b(int v) { return check(sqlite3_bind_int64(m_st, m_next++, v)); }
    // A null text is bound as NULL, as the program's queries bind it.
    Raw& b(const QString& v)
    {
        if (v.isNull())
            return null();
        const QByteArray u = v.toUtf8();
        return check(sqlite3_bind_text(m_st, m_next++, u.constData(), int(u.size()), SQLITE_TRANSIENT));
    }
    Raw& null() { return check(sqlite3_bind_null(m_st, m_next++)); }
    bool row()
    {
        const int rc = sqlite3_step(m_st);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            fail(sqlite3_sql(m_st));
        return rc == SQLITE_ROW;
    }
    void done() { while (row()) {} }
    double d(int col) { return sqlite3_column_double(m_st, col); }
    qint64 i(int col) { return sqlite3_column_int64(m_st, col); }
    // NULL reads as a null text.
    QString s(int col)
    {
        if (isNull(col))
            return QString();
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_st, col)));
    }
    bool isNull(int col) { return sqlite3_column_type(m_st, col) == SQLITE_NULL; }
    int changes() { return sqlite3_changes(m_h); }
    void exec(const char* sql)
    {
        if (sqlite3_exec(m_h, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(sql);
    }
    // Ends every statement, as the program ends each of its own after use; they stay
    // prepared.
    void resetAll()
    {
        for (auto& [sql, st] : m_cache)
            sqlite3_reset(st);
    }
    void clear()
    {
        for (auto& [sql, st] : m_cache)
            sqlite3_finalize(st);
        m_cache.clear();
    }

private:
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

}  // namespace syt::bench
