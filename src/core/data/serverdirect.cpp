/*
 * Works directly on a server's database, partly through libpq on the program's own connection. It
 * lists a schema's tables and columns, continues identity sequences, and reads the server's
 * address, its superuser flag and its size. ServerRowsLoad replaces the public schema with this
 * build's and loads rows into it, all in one transaction. The call order is construct, then
 * beginCopy/copyData/endCopy for each table, with setSequence and setSchemaState as needed, then
 * commit. If the object is destroyed without commit, everything rolls back and the server keeps
 * its old database.
 */
#include "core/data/serverdirect.h"

#include "core/data/pgschema.h"

#include <QSet>
#include <QSqlDriver>
#include <libpq-fe.h>

#include <utility>

namespace syt {

namespace {

void requireServer(const Db& db)
{
    if (db.engine() != Engine::Postgres)
        throw DbError(QStringLiteral("只有数据库服务器才有此操作"));
}

QString quotedIdentifier(const QString& name)
{
    QString n = name;
    // Each double quote inside the name is doubled, then the whole is wrapped in quotes. For
    // example, a"b becomes "a""b".
    return u'"' + n.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QByteArray quoted(const QString& identifier)
{
    return quotedIdentifier(identifier).toUtf8();
}

// ---- libpq on the program's own connection ----

PGconn* pgConnection(Db& db)
{
    requireServer(db);
    const QVariant h = db.handle().driver()->handle();
    // The driver's handle must hold a libpq connection pointer under either type name; anything
    // else means no open connection.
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
    // Without a result there is no SQLSTATE, and the message is read from the connection instead.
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
    // Without parameters PQexec is used, which lets one string carry several statements separated
    // by semicolons. PQexecParams sends the values as text parameters and accepts a single
    // statement.
    PgResult res(params.isEmpty() ? PQexec(c, sql.constData())
                                  : PQexecParams(c, sql.constData(), int(values.size()), nullptr, values.constData(), nullptr,
                                                 nullptr, 0));
    const ExecStatusType status = PQresultStatus(res.r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        pgFailed(c, res.r, sql);
    QStringList out;
    // Only the first column of each row is returned.
    for (int i = 0; i < PQntuples(res.r); ++i)
        out << QString::fromUtf8(PQgetvalue(res.r, i, 0));
    return out;
}

// Ends the transaction unless it was committed: the server then holds the old database.
struct PgTransaction {
    explicit PgTransaction(PGconn* c) : c(c) { pgRun(c, "BEGIN"); }
    ~PgTransaction()
    {
        // A transaction that is never committed is rolled back here, and a failure of that
        // rollback is ignored.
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

}  // namespace

UnknownServerColumn::UnknownServerColumn(const QString& table, const QString& column)
    : DbError(QStringLiteral("数据表 %1 没有列 %2").arg(table, column)), table(table), column(column)
{
}

QVector<ServerTable> ServerTables(Db& db)
{
    requireServer(db);
    // Rows come ordered by table and then by column position, so the columns of one table arrive
    // together.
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
        // Generated columns are computed by the server, so they are never written and are left
        // out.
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
            // The sequence is set so that its next value is one past the table's highest key. For
            // example, with max 41 the next value is 42, and an empty table gets 1.
            db.scalar(QStringLiteral("select setval(pg_get_serial_sequence(:t, :c), "
                                     "(select coalesce(max(%1), 0) + 1 from %2), false)")
                          .arg(quotedIdentifier(c.name), quotedIdentifier(t.name)),
                      {{QStringLiteral(":t"), quotedIdentifier(t.name)}, {QStringLiteral(":c"), c.name}});
        }
}

ServerAddress ServerAddressOf(const Db& db)
{
    requireServer(db);
    const std::optional<ServerAddress> a = ServerAddress::parse(db.path());
    if (!a)
        throw DbError(QStringLiteral("数据库服务器地址不正确: %1").arg(db.path()));
    return *a;
}

bool ServerSuperuser(Db& db)
{
    requireServer(db);
    return db.scalar(QStringLiteral("select rolsuper from pg_roles where rolname = current_user")).toBool();
}

qint64 ServerDatabaseSize(Db& db)
{
    requireServer(db);
    return db.scalar(QStringLiteral("select pg_database_size(current_database())")).toLongLong();
}

struct ServerRowsLoad::Impl {
    // c is declared before t, so the connection is set before PgTransaction begins the transaction
    // on it.
    explicit Impl(PGconn* c) : c(c), t(c) {}
    PGconn* c;
    PgTransaction t;
    QSet<QString> tables, sequences;
    QByteArray copying;  // the COPY statement under way, for its failure
    QByteArray pending;  // its lines not yet sent
    QString failure;     // why sending them failed

    // Once a send has failed, later data is dropped and only the first failure is kept. The buffer
    // is cleared either way.
    void flush()
    {
        if (failure.isEmpty() && !pending.isEmpty() && PQputCopyData(c, pending.constData(), int(pending.size())) != 1)
            failure = QString::fromUtf8(PQerrorMessage(c));
        pending.clear();
    }
};

ServerRowsLoad::ServerRowsLoad(Db& db, const std::function<void(qint64)>& begun) : d(std::make_unique<Impl>(pgConnection(db)))
{
    PGconn* c = d->c;
    // The drop names every object it takes along: nothing for the user's terminal.
    pgRun(c, "set local client_min_messages = warning");
    if (begun)
        begun(pgRun(c, "select txid_current()").value(0).toLongLong());
    // Schema public as a new database has it (owner, usage, comment), then the program's
    // own tables, views, functions and triggers.
    pgRun(c, "drop schema if exists public cascade; create schema public authorization pg_database_owner; "
             "grant usage on schema public to public; comment on schema public is 'standard public schema'");
    // Makes this build's tables, views, functions and triggers inside the new schema.
    pgRun(c, PostgresSchemaSql().toUtf8());
    for (const QString& table : pgRun(c, "select c.relname from pg_class c join pg_namespace n on n.oid = c.relnamespace "
                                         "where n.nspname = 'public' and c.relkind = 'r'"))
        d->tables.insert(table);
    for (const QString& seq : pgRun(c, "select sequencename from pg_sequences where schemaname = 'public'"))
        d->sequences.insert(seq);
    // The new schema's own rows give way to the archive's; the rows keep their totals
    // themselves, so no trigger adds them up again.
    QByteArray all;
    for (const QString& table : std::as_const(d->tables)) {
        // User triggers are switched off so that loading rows does not run the kept-total
        // triggers.
        pgRun(c, "alter table public." + quoted(table) + " disable trigger user");
        all += (all.isEmpty() ? "" : ", ") + QByteArray("public.") + quoted(table);
    }
    if (!all.isEmpty())
        pgRun(c, "truncate " + all + " restart identity");
}

ServerRowsLoad::~ServerRowsLoad()
{
    // A COPY cut off is ended before the transaction is rolled back.
    if (!d->copying.isEmpty()) {
        // Ending with an error message makes the server abort the COPY. Its results are drained so
        // the connection is free for the rollback that follows.
        PQputCopyEnd(d->c, "cancelled");
        while (PGresult* r = PQgetResult(d->c))
            PQclear(r);
    }
}

bool ServerRowsLoad::hasTable(const QString& name) const
{
    return d->tables.contains(name);
}

bool ServerRowsLoad::hasSequence(const QString& name) const
{
    return d->sequences.contains(name);
}

void ServerRowsLoad::beginCopy(const QString& table, const QStringList& columns)
{
    const QStringList known = pgRun(d->c,
                                    "select attname from pg_attribute where attrelid = cast($1 as regclass) "
                                    "and attnum > 0 and not attisdropped",
                                    {"public." + quoted(table)});
    QByteArray list;
    for (const QString& column : columns) {
        // Columns are checked before COPY starts, so a missing column throws with the connection
        // still outside copy mode.
        if (!known.contains(column))
            throw UnknownServerColumn(table, column);
        list += (list.isEmpty() ? "" : ", ") + quoted(column);
    }
    // With no columns listed, COPY takes all columns in table order.
    const QByteArray statement = "COPY public." + quoted(table) + (list.isEmpty() ? QByteArray() : " (" + list + ")") + " FROM STDIN";
    PgResult start(PQexec(d->c, statement.constData()));
    if (PQresultStatus(start.r) != PGRES_COPY_IN)
        pgFailed(d->c, start.r, statement);
    d->copying = statement;
    // Clears any failure left over from the previous COPY.
    d->failure.clear();
}

void ServerRowsLoad::copyData(const QByteArray& lines)
{
    d->pending += lines;
    // Lines are gathered until the buffer reaches 256 KiB, then sent in one PQputCopyData call.
    if (d->pending.size() >= 256 * 1024)
        d->flush();
}

void ServerRowsLoad::endCopy()
{
    d->flush();
    // copying is cleared before any failure is reported, so the destructor does not try to end
    // this COPY a second time.
    const QByteArray statement = std::exchange(d->copying, QByteArray());
    // A failed send is passed to PQputCopyEnd as an error message, so the server aborts the COPY
    // and endCopy throws.
    PQputCopyEnd(d->c, d->failure.isEmpty() ? nullptr : d->failure.toUtf8().constData());
    PGresult* last = nullptr;
    while (PGresult* r = PQgetResult(d->c)) {
        // Only the last result is kept, and each earlier one is freed.
        PQclear(last);
        last = r;
    }
    PgResult res(last);
    if (PQresultStatus(res.r) != PGRES_COMMAND_OK)
        pgFailed(d->c, res.r, statement);
}

void ServerRowsLoad::setSequence(const QString& name, qint64 value, bool called)
{
    // When called is true, the next value is value+1; when it is false, the next value is value
    // itself.
    pgRun(d->c, "select setval(cast($1 as regclass), cast($2 as bigint), cast($3 as boolean))",
          {"public." + quoted(name), QByteArray::number(value), called ? "true" : "false"});
}

void ServerRowsLoad::setSchemaState(const QString& name, const QString& value)
{
    pgRun(d->c, "insert into public.t_schema_state(name, value) values($1, $2) on conflict(name) do update set value = excluded.value",
          {name.toUtf8(), value.toUtf8()});
}

void ServerRowsLoad::commit(const std::function<void()>& beforeCommit)
{
    PGconn* c = d->c;
    // The schema's triggers are this build's alone: each on again, firing in every session.
    for (const PostgresTrigger& t : PostgresTriggers())
        pgRun(c, AlwaysFiringSql(t.table, t.name).toUtf8());
    // An archive's value of a sequence is taken where it is past the keys of its table.
    static const QByteArray identities =
        "select quote_ident(c.relname) || ' ' || quote_ident(a.attname) || ' ' || "
        "pg_get_serial_sequence(quote_ident(n.nspname) || '.' || quote_ident(c.relname), a.attname) "
        "from pg_attribute a join pg_class c on c.oid = a.attrelid join pg_namespace n on n.oid = c.relnamespace "
        "where n.nspname = 'public' and c.relkind = 'r' and a.attnum > 0 and not a.attisdropped and a.attidentity <> ''";
    // Each row has the form "table column sequence". A row that does not split into three parts is
    // skipped.
    for (const QString& row : pgRun(c, identities)) {
        const QStringList part = row.split(u' ');
        if (part.size() != 3)
            continue;
        const QByteArray table = "public." + part[0].toUtf8(), column = part[1].toUtf8(), sequence = part[2].toUtf8();
        // The sequence is raised to the table's max only when that max is at or past the value it
        // would give next. For example, with last_value 10 and is_called set, the next value is
        // 11, and a max of 15 sets it to 15, so the next value becomes 16. With a max of 5 it is
        // left as it is.
        pgRun(c, "select setval(cast($1 as regclass), m, true) from (select max(" + column + ") as m from " + table + ") k, "
                 + sequence + " s where m >= case when s.is_called then s.last_value + 1 else s.last_value end",
              {sequence});
    }
    // The planner's statistics of the rows just loaded, in the same transaction: the shop's
    // first postings and reports are planned for what the tables hold, not for empty tables.
    QByteArray all;
    for (const QString& table : std::as_const(d->tables))
        all += (all.isEmpty() ? "" : ", ") + QByteArray("public.") + quoted(table);
    if (!all.isEmpty())
        pgRun(c, "analyze " + all);
    if (beforeCommit)
        beforeCommit();
    d->t.commit();
}

}  // namespace syt
