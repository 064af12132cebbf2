/*
 * Runs raw statements straight through libpq on a Postgres connection taken from the program's Db.
 * run() translates a statement once per cache entry and, when m_kept is set, prepares it under a
 * process-wide name; b() and null() collect text parameters; the first row() executes it, and d(),
 * i() and s() read the current row. Any failing statement prints the server's message and ends the
 * program.
 */
#include "core/data/db.h"
#include "core/data/dialect.h"
#include "gen/raw.h"

#include <QLocale>
#include <QSqlDriver>
#include <atomic>
#include <libpq-fe.h>

namespace syt::bench {

namespace {

// BEGIN, the program's lock that serialises writing transactions on a server and the read of
// the restore mark, in one message as the program sends them (core/data/dbstatements.cpp); the
// check of the statements compares the texts, so a change there shows.
const char* const kBeginSql = "BEGIN ISOLATION LEVEL READ COMMITTED; set local plan_cache_mode = auto; select pg_advisory_xact_lock(357980962817); "
                              "select coalesce((select value from t_schema_state where name='restored'), '')";

std::atomic<int> g_names{0};

}  // namespace

// Null on any other engine; on Postgres the Qt driver's handle must hold a libpq connection under
// either type name, or the program exits.
pg_conn* PgConnection(const Db& db)
{
    if (db.engine() != Engine::Postgres)
        return nullptr;
    const QVariant v = db.handle().driver()->handle();
    if (v.isValid() && (qstrcmp(v.typeName(), "PGconn*") == 0 || qstrcmp(v.typeName(), "pg_conn*") == 0))
        return *static_cast<PGconn* const*>(v.data());
    std::fprintf(stderr, "no libpq connection behind %s\n", qPrintable(db.path()));
    std::exit(1);
}

QString PgRaw::translate(const char* sql)
{
    // Each ? outside quotes becomes a numbered placeholder: "a = ? and b = '?' and c = ?" gives "a
    // = $1 and b = '?' and c = $2".
    const QString s = ToPostgres(QString::fromUtf8(sql));
    QString out;
    out.reserve(s.size() + 16);
    int n = 0;
    QChar quote;
    for (const QChar c : s) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'?') {
            out += u'$' + QString::number(++n);
            continue;
        }
        out += c;
    }
    return out;
}

PgRaw::~PgRaw()
{
    clear();
}

void PgRaw::fail(const char* what)
{
    std::fprintf(stderr, "raw statement failed: %s\n%s\n", PQerrorMessage(m_c), what);
    std::exit(1);
}

// Frees the held result, if any, before another statement replaces it.
void PgRaw::endResult()
{
    if (m_res)
        PQclear(m_res);
    m_res = nullptr;
}

void PgRaw::exec(const char* sql)
{
    endResult();
    PGresult* r = PQexec(m_c, sql);
    const ExecStatusType s = PQresultStatus(r);
    // The status is read before the result is freed, so exec() keeps no rows.
    PQclear(r);
    if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK)
        fail(sql);
}

void PgRaw::begin()
{
    exec(kBeginSql);
}

void PgRaw::commit()
{
    exec("COMMIT");
}

Raw& PgRaw::run(const char* sql)
{
    endResult();
    Statement& st = m_cache[sql];
    if (st.text.isEmpty())
        st.text = translate(sql).toUtf8();
    if (m_kept && st.name.empty()) {
        // The counter is shared by every PgRaw in the process, so prepared names never collide
        // across connections.
        st.name = "syt_raw_" + std::to_string(++g_names);
        PGresult* r = PQprepare(m_c, st.name.c_str(), st.text.constData(), 0, nullptr);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
        if (!ok)
            fail(st.text.constData());
    }
    m_st = &st;
    m_values.clear();
    m_nulls.clear();
    m_executed = false;
    // Rows start before the first, so the first row() executes the statement and lands on row 0.
    m_row = -1;
    return *this;
}

Raw& PgRaw::b(double v)
{
    // As the program's driver writes a double: the shortest text that reads back the same.
    m_values.push_back(QByteArray::number(v, 'g', QLocale::FloatingPointShortest));
    m_nulls.push_back(false);
    return *this;
}

Raw& PgRaw::b(qint64 v)
{
    m_values.push_back(QByteArray::number(v));
    m_nulls.push_back(false);
    return *this;
}

Raw& PgRaw::b(const QString& v)
{
    if (v.isNull())
        return null();
    m_values.push_back(v.toUtf8());
    m_nulls.push_back(false);
    return *this;
}

Raw& PgRaw::null()
{
    // An empty slot keeps values and flags aligned; execute() passes a null pointer for it.
    m_values.emplace_back();
    m_nulls.push_back(true);
    return *this;
}

void PgRaw::execute()
{
    const int n = int(m_values.size());
    std::vector<const char*> values(size_t(n), nullptr);
    for (int k = 0; k < n; ++k)
        if (!m_nulls[size_t(k)])
            values[size_t(k)] = m_values[size_t(k)].constData();
    // Parameters go as text with their types left to the server, and results come back as text,
    // which d(), i() and s() parse.
    m_res = m_kept ? PQexecPrepared(m_c, m_st->name.c_str(), n, values.data(), nullptr, nullptr, 0)
                   : PQexecParams(m_c, m_st->text.constData(), n, nullptr, values.data(), nullptr, nullptr, 0);
    const ExecStatusType s = PQresultStatus(m_res);
    if (s != PGRES_TUPLES_OK && s != PGRES_COMMAND_OK)
        fail(m_st->text.constData());
    m_executed = true;
}

bool PgRaw::row()
{
    if (!m_executed)
        execute();
    return ++m_row < PQntuples(m_res);
}

double PgRaw::d(int col)
{
    // SQL null reads as 0; otherwise the text is parsed as a double.
    return PQgetisnull(m_res, m_row, col) ? 0.0 : std::strtod(PQgetvalue(m_res, m_row, col), nullptr);
}

qint64 PgRaw::i(int col)
{
    return PQgetisnull(m_res, m_row, col) ? 0 : std::strtoll(PQgetvalue(m_res, m_row, col), nullptr, 10);
}

QString PgRaw::s(int col)
{
    if (isNull(col))
        return QString();
    return QString::fromUtf8(PQgetvalue(m_res, m_row, col), PQgetlength(m_res, m_row, col));
}

bool PgRaw::isNull(int col)
{
    return PQgetisnull(m_res, m_row, col) != 0;
}

qint64 PgRaw::lastInsertId()
{
    // This replaces the current statement and its result.
    run("select lastval()");
    return row() ? i(0) : 0;
}

void PgRaw::resetAll()
{
    endResult();
}

void PgRaw::clear()
{
    endResult();
    // Prepared statements are deallocated only while the connection is still up; the cache is
    // emptied either way.
    if (m_kept && PQstatus(m_c) == CONNECTION_OK) {
        for (const auto& [sql, st] : m_cache)
            if (!st.name.empty())
                exec(("DEALLOCATE " + st.name).c_str());
    }
    m_cache.clear();
    m_st = nullptr;
}

}  // namespace syt::bench
