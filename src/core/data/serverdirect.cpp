#include "core/data/serverdirect.h"

#include "core/data/pgschema.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <libpq-fe.h>

#include <algorithm>

namespace syt {

namespace {

void requireServer(const Db& db)
{
    if (db.engine() != Engine::Postgres)
        throw DbError(QStringLiteral("只有数据库服务器才有此操作"));
}

QString quotedName(const QString& name)
{
    QString n = name;
    return u'"' + n.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QByteArray quoted(const QString& identifier)
{
    return quotedName(identifier).toUtf8();
}

// ---- libpq on the program's own connection ----

PGconn* pgConnection(Db& db)
{
    requireServer(db);
    const QVariant h = db.handle().driver()->handle();
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0))
        throw DbError(QStringLiteral("数据库未连接"));
    return *static_cast<PGconn* const*>(h.constData());
}

struct PgResult {
    explicit PgResult(PGresult* r) : r(r) {}
    ~PgResult() { PQclear(r); }
    PgResult(const PgResult&) = delete;
    PgResult& operator=(const PgResult&) = delete;
    PGresult* r;
};

[[noreturn]] void pgFailed(PGconn* c, PGresult* r, const QByteArray& sql)
{
    const QString state = QString::fromLatin1(r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr);
    const QString text = QString::fromUtf8(r ? PQresultErrorMessage(r) : PQerrorMessage(c)).trimmed();
    throw DbError(text + QStringLiteral("\n") + QString::fromUtf8(sql.left(300)), 0, state);
}

// Runs statements written here; values go as parameters. Returns the rows' first columns.
QStringList pgRun(PGconn* c, const QByteArray& sql, const QList<QByteArray>& params = {})
{
    QVector<const char*> values;
    for (const QByteArray& p : params)
        values << p.constData();
    PgResult res(params.isEmpty() ? PQexec(c, sql.constData())
                                  : PQexecParams(c, sql.constData(), int(values.size()), nullptr, values.constData(), nullptr,
                                                 nullptr, 0));
    const ExecStatusType status = PQresultStatus(res.r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        pgFailed(c, res.r, sql);
    QStringList out;
    for (int i = 0; i < PQntuples(res.r); ++i)
        out << QString::fromUtf8(PQgetvalue(res.r, i, 0));
    return out;
}

// Sends the bytes [begin, end) of the script as a table's rows.
void pgCopy(PGconn* c, const QByteArray& statement, QIODevice& script, qint64 begin, qint64 end)
{
    {
        PgResult start(PQexec(c, statement.constData()));
        if (PQresultStatus(start.r) != PGRES_COPY_IN)
            pgFailed(c, start.r, statement);
    }
    QString failure;
    if (!script.seek(begin))
        failure = QStringLiteral("cannot read the script");
    for (qint64 left = end - begin; failure.isEmpty() && left > 0;) {
        const QByteArray chunk = script.read(std::min<qint64>(left, 256 * 1024));
        if (chunk.isEmpty()) {
            failure = QStringLiteral("cannot read the script");
            break;
        }
        if (PQputCopyData(c, chunk.constData(), int(chunk.size())) != 1)
            failure = QString::fromUtf8(PQerrorMessage(c));
        left -= chunk.size();
    }
    PQputCopyEnd(c, failure.isEmpty() ? nullptr : failure.toUtf8().constData());
    PGresult* last = nullptr;
    while (PGresult* r = PQgetResult(c)) {
        PQclear(last);
        last = r;
    }
    PgResult res(last);
    if (PQresultStatus(res.r) != PGRES_COMMAND_OK)
        pgFailed(c, res.r, statement);
}

// Ends the transaction unless it was committed: the server then holds the old database.
struct PgTransaction {
    explicit PgTransaction(PGconn* c) : c(c) { pgRun(c, "BEGIN"); }
    ~PgTransaction()
    {
        if (!done)
            PQclear(PQexec(c, "ROLLBACK"));
    }
    PgTransaction(const PgTransaction&) = delete;
    PgTransaction& operator=(const PgTransaction&) = delete;
    void commit()
    {
        pgRun(c, "COMMIT");
        done = true;
    }
    PGconn* c;
    bool done = false;
};

// A configuration parameter's name as the catalogue keeps it ("search_path", "x.y").
bool plainSettingName(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[a-z_][a-z0-9_]*(\\.[a-z_][a-z0-9_]*)?$"));
    return re.match(name).hasMatch();
}

// Puts back what was set on the connection's role (everywhere, or in this database) and on
// the database itself: an archive run whole could say "alter role ... set" or "alter
// database ... set", and such a setting outlives every later restore of schema public.
void resetSettings(PGconn* c, const QStringList& kept)
{
    const QStringList rows = pgRun(c, "select case when s.setrole = 0 then 'D' when s.setdatabase = 0 then 'R' else 'B' end "
                                      "|| ' ' || split_part(cfg, '=', 1) "
                                      "from pg_db_role_setting s, unnest(s.setconfig) cfg "
                                      "where (s.setrole = (select oid from pg_roles where rolname = current_user) "
                                      "and s.setdatabase in (0, (select oid from pg_database where datname = current_database()))) "
                                      "or (s.setrole = 0 and s.setdatabase = (select oid from pg_database where datname = current_database()))");
    if (rows.isEmpty())
        return;
    const QByteArray database = pgRun(c, "select quote_ident(current_database())").value(0).toUtf8();
    for (const QString& row : rows) {
        const QString scope = row.section(u' ', 0, 0);
        const QString name = row.section(u' ', 1);
        if (kept.contains(name))
            continue;
        if (!plainSettingName(name))
            throw DbError(QStringLiteral("数据库的设置 %1 无法复原").arg(name));
        const QByteArray reset = " RESET " + name.toUtf8();
        if (scope == QLatin1String("D"))
            pgRun(c, "ALTER DATABASE " + database + reset);
        else if (scope == QLatin1String("B"))
            pgRun(c, "ALTER ROLE CURRENT_USER IN DATABASE " + database + reset);
        else
            pgRun(c, "ALTER ROLE CURRENT_USER" + reset);
    }
}

}  // namespace

UnknownServerColumn::UnknownServerColumn(const QString& table, const QString& column)
    : DbError(QStringLiteral("数据表 %1 没有列 %2").arg(table, column)), table(table), column(column)
{
}

QVector<ServerTable> ServerTables(Db& db)
{
    requireServer(db);
    Query q(db, QStringLiteral("select c.table_name, c.column_name, c.data_type, c.is_identity, c.is_generated "
                               "from information_schema.columns c join information_schema.tables t "
                               "on t.table_schema=c.table_schema and t.table_name=c.table_name "
                               "where c.table_schema=current_schema() and t.table_type='BASE TABLE' "
                               "order by c.table_name, c.ordinal_position"));
    q.exec();
    QVector<ServerTable> out;
    static const QSet<QString> integers = {QStringLiteral("bigint"), QStringLiteral("integer"), QStringLiteral("smallint")};
    static const QSet<QString> others = {QStringLiteral("double precision"), QStringLiteral("real"), QStringLiteral("numeric")};
    while (q.next()) {
        const QString table = q.value(0).toString();
        if (out.isEmpty() || out.last().name != table)
            out.append(ServerTable{table, {}});
        if (q.value(4).toString() == QLatin1String("ALWAYS"))
            continue;
        const QString type = q.value(2).toString();
        ServerColumn c;
        c.name = q.value(1).toString();
        c.identity = q.value(3).toString() == QLatin1String("YES");
        c.integer = integers.contains(type);
        c.number = c.integer || others.contains(type);
        out.last().columns.append(c);
    }
    return out;
}

void ContinueIdentities(Db& db, const QVector<ServerTable>& tables)
{
    requireServer(db);
    for (const ServerTable& t : tables)
        for (const ServerColumn& c : t.columns) {
            if (!c.identity)
                continue;
            db.scalar(QStringLiteral("select setval(pg_get_serial_sequence(:t, :c), "
                                     "(select coalesce(max(%1), 0) + 1 from %2), false)")
                          .arg(quotedName(c.name), quotedName(t.name)),
                      {{QStringLiteral(":t"), quotedName(t.name)}, {QStringLiteral(":c"), c.name}});
        }
}

bool ServerSuperuser(Db& db)
{
    requireServer(db);
    return db.scalar(QStringLiteral("select rolsuper from pg_roles where rolname = current_user")).toBool();
}

QStringList ReplaceServerRows(Db& db, QIODevice& script, const QVector<ServerRows>& parts, const QStringList& settingsKept,
                              const std::function<void(qint64)>& begun, const std::function<void()>& beforeCommit)
{
    PGconn* c = pgConnection(db);
    PgTransaction t(c);
    // The drop names every object it takes along: nothing for the user's terminal.
    pgRun(c, "set local client_min_messages = warning");
    if (begun)
        begun(pgRun(c, "select txid_current()").value(0).toLongLong());
    // Schema public as a new database has it (owner, usage, comment), then the program's
    // own tables, views, functions and triggers.
    pgRun(c, "drop schema if exists public cascade; create schema public authorization pg_database_owner; "
             "grant usage on schema public to public; comment on schema public is 'standard public schema'");
    pgRun(c, PostgresSchemaSql().toUtf8());
    QSet<QString> tables;
    for (const QString& table : pgRun(c, "select c.relname from pg_class c join pg_namespace n on n.oid = c.relnamespace "
                                         "where n.nspname = 'public' and c.relkind = 'r'"))
        tables.insert(table);
    QSet<QString> sequences;
    for (const QString& seq : pgRun(c, "select sequencename from pg_sequences where schemaname = 'public'"))
        sequences.insert(seq);
    // The new schema's own rows give way to the script's; the rows keep their totals
    // themselves, so no trigger adds them up again.
    for (const QString& table : std::as_const(tables))
        pgRun(c, "alter table public." + quoted(table) + " disable trigger user");
    if (!tables.isEmpty()) {
        QByteArray all;
        for (const QString& table : std::as_const(tables))
            all += (all.isEmpty() ? "" : ", ") + QByteArray("public.") + quoted(table);
        pgRun(c, "truncate " + all + " restart identity");
    }
    QStringList skipped;
    for (const ServerRows& s : parts) {
        if (!(s.copy ? tables : sequences).contains(s.name)) {
            skipped << s.name;
            continue;
        }
        if (!s.copy) {
            pgRun(c, "select setval(cast($1 as regclass), cast($2 as bigint), cast($3 as boolean))",
                  {"public." + quoted(s.name), QByteArray::number(s.value), s.called ? "true" : "false"});
            continue;
        }
        const QStringList known = pgRun(c,
                                        "select attname from pg_attribute where attrelid = cast($1 as regclass) "
                                        "and attnum > 0 and not attisdropped",
                                        {"public." + quoted(s.name)});
        QByteArray columns;
        for (const QString& column : s.columns) {
            if (!known.contains(column))
                throw UnknownServerColumn(s.name, column);
            columns += (columns.isEmpty() ? "" : ", ") + quoted(column);
        }
        pgCopy(c, "COPY public." + quoted(s.name) + (columns.isEmpty() ? QByteArray() : " (" + columns + ")") + " FROM STDIN",
               script, s.begin, s.end);
    }
    for (const QString& table : std::as_const(tables))
        pgRun(c, "alter table public." + quoted(table) + " enable trigger user");
    resetSettings(c, settingsKept);
    if (beforeCommit)
        beforeCommit();
    t.commit();
    return skipped;
}

}  // namespace syt
