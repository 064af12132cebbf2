#include "core/admin/servermove.h"

#include "core/data/pgschema.h"
#include "core/login/migrations.h"
#include "core/login/upgrade.h"
#include "core/shell/keys.h"
#include "core/shell/newshop.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>

namespace syt {

namespace {

struct Column {
    QString name;  // as the server has it (lower case)
    bool identity = false;
    bool integer = false;  // bigint, integer, smallint
    bool number = false;   // any number type: its sum is checked
};

struct Table {
    QString name;
    QVector<Column> columns;  // generated columns left out: the server computes them
};

// The server's base tables of the current schema, with their columns in order.
QVector<Table> serverTables(Db& db)
{
    Query q(db, QStringLiteral("select c.table_name, c.column_name, c.data_type, c.is_identity, c.is_generated "
                               "from information_schema.columns c join information_schema.tables t "
                               "on t.table_schema=c.table_schema and t.table_name=c.table_name "
                               "where c.table_schema=current_schema() and t.table_type='BASE TABLE' "
                               "order by c.table_name, c.ordinal_position"));
    q.exec();
    QVector<Table> out;
    static const QSet<QString> integers = {QStringLiteral("bigint"), QStringLiteral("integer"), QStringLiteral("smallint")};
    static const QSet<QString> others = {QStringLiteral("double precision"), QStringLiteral("real"), QStringLiteral("numeric")};
    while (q.next()) {
        const QString table = q.value(0).toString();
        if (out.isEmpty() || out.last().name != table)
            out.append(Table{table, {}});
        if (q.value(4).toString() == QLatin1String("ALWAYS"))
            continue;
        const QString type = q.value(2).toString();
        Column c;
        c.name = q.value(1).toString();
        c.identity = q.value(3).toString() == QLatin1String("YES");
        c.integer = integers.contains(type);
        c.number = c.integer || others.contains(type);
        out.last().columns.append(c);
    }
    return out;
}

QString quoted(const QString& name)
{
    QString n = name;
    return u'"' + n.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

qint64 rowCount(Db& db, const QString& table)
{
    return db.scalar(QStringLiteral("select count(*) from %1").arg(quoted(table))).toLongLong();
}

// The rows of each table of a new shop database, by lower-case name.
QHash<QString, qint64> freshShopRows()
{
    QTemporaryDir dir;
    if (!dir.isValid())
        throw DbError(QStringLiteral("无法创建临时文件夹"));
    const QString path = dir.filePath(QStringLiteral("fresh.db"));
    CreateShopDatabase(path);
    QHash<QString, qint64> rows;
    Db fresh(QStringLiteral("syt-move-fresh"));
    fresh.ConnectDatabase(path);
    for (const QString& t : fresh.tableNames())
        if (!fresh.isView(t))
            rows.insert(t.toLower(), rowCount(fresh, t));
    fresh.close();
    return rows;
}

// The tables of the target that hold more rows than a new shop's, as "t_x（12 行）".
QStringList tablesWithData(Db& db, const QVector<Table>& tables, const QHash<QString, qint64>& fresh)
{
    QStringList out;
    for (const Table& t : tables) {
        if (t.name == QLatin1String("t_migration"))
            continue;
        const qint64 n = rowCount(db, t.name);
        if (n > fresh.value(t.name))
            out << QStringLiteral("%1（%2 行）").arg(t.name).arg(n);
    }
    return out;
}

void refuseTargetWithData(Db& db, const QVector<Table>& tables, const QString& address, QHash<QString, qint64>& fresh)
{
    if (tables.isEmpty())
        return;
    const bool shop = std::any_of(tables.cbegin(), tables.cend(), [](const Table& t) { return t.name == QLatin1String("t_jbsz"); });
    if (!shop)
        throw MoveRefused(QStringLiteral("%1 已有别的表，不是本软件的空数据库，不能迁入。").arg(DatabaseDisplayName(address)));
    if (fresh.isEmpty())
        fresh = freshShopRows();
    const QStringList full = tablesWithData(db, tables, fresh);
    if (full.isEmpty())
        return;
    QString shown = full.mid(0, 5).join(QStringLiteral("、"));
    if (full.size() > 5)
        shown += QStringLiteral("等 %1 张表").arg(full.size());
    throw MoveRefused(QStringLiteral("%1 已有数据（%2），不能迁入。\n请选择一个空的数据库，或在服务器上新建一个。")
                          .arg(DatabaseDisplayName(address), shown));
}

// The file brought up to date as a login brings it (RunLoginSequence): the steps before and
// after its password check, which are the file's schema and mends, not the user's.
void bringFileUpToDate(Db& src, int userid, const MoveProgress& progress)
{
    EnsureVersionColumn(src);
    try {
        if (SchemaNeedsUpgrade(SchemaVersion(src))) {
            if (progress)
                progress(UpgradeWaitText());
            UpgradeSchema(src);
        }
    } catch (const DbError& e) {
        throw MoveRefused(QStringLiteral("数据文件未能升级到当前版本，没有迁移：%1").arg(e.message()));
    }
    HashPlainPasswords(src);
    EnsureKeyViews(src);
    EnsureSchemaViews(src);
    EnsureSchemaTriggers(src);
    const MigrationRun run = RunMigrations(src, userid, QDateTime::currentDateTime(), progress);
    if (!run.failed.isEmpty())
        throw MoveRefused(QStringLiteral("数据文件未能升级到当前版本（%1），没有迁移。详见错误日志。").arg(run.failed));
    const QStringList missing = MissingShopTables(src);
    if (!missing.isEmpty())
        throw MoveRefused(QStringLiteral("数据文件缺少数据表（%1），没有迁移。").arg(missing.join(QStringLiteral("、"))));
}

// The file's base tables and their columns, by lower-case name.
struct SourceTable {
    QString name;
    QHash<QString, QString> columns;  // lower case -> as the file has it
};

QHash<QString, SourceTable> sourceTables(Db& src)
{
    QHash<QString, SourceTable> out;
    for (const QString& t : src.tableNames()) {
        if (src.isView(t))
            continue;
        SourceTable s{t, {}};
        for (const QString& c : src.columnNames(t))
            s.columns.insert(c.toLower(), c);
        out.insert(t.toLower(), s);
    }
    return out;
}

// The tables the file made at run time and the server's schema lacks (the stock rebuild's
// marker t_stock_rule), made on the server as the file has them. True when it made any.
bool makeFileOwnTables(Db& src, Db& dst, const QHash<QString, SourceTable>& source, const QVector<Table>& target)
{
    QSet<QString> onServer;
    for (const Table& t : target)
        onServer.insert(t.name);
    bool made = false;
    for (const SourceTable& s : source) {
        if (onServer.contains(s.name.toLower()))
            continue;
        QString create;
        try {
            create = PostgresTableSql(StoredSql(src, QStringLiteral("table"), s.name));
        } catch (const DbError&) {
            continue;  // not a table the server can take: refused below when it holds rows
        }
        dst.execScript(create);
        made = true;
    }
    return made;
}

// What of the file the server's schema has no place for: refused when it holds anything,
// left behind when it is empty.
void refuseWhatWouldBeLost(Db& src, const QHash<QString, SourceTable>& source, const QVector<Table>& target)
{
    QHash<QString, const Table*> byName;
    for (const Table& t : target)
        byName.insert(t.name, &t);
    QStringList lost;
    for (const SourceTable& s : source) {
        // The kept totals' build copies (core/login/kepttotals.h) are finished by the login.
        const Table* t = byName.value(s.name.toLower());
        if (!t) {
            if (rowCount(src, s.name) > 0)
                lost << s.name;
            continue;
        }
        QSet<QString> onServer;
        for (const Column& c : t->columns)
            onServer.insert(c.name);
        for (auto c = s.columns.cbegin(); c != s.columns.cend(); ++c) {
            if (onServer.contains(c.key()))
                continue;
            const QVariant held = src.scalar(
                QStringLiteral("select 1 from %1 where %2 is not null limit 1").arg(quoted(s.name), quoted(c.value())));
            if (held.isValid())
                lost << s.name + u'.' + c.value();
        }
    }
    if (!lost.isEmpty()) {
        lost.sort();
        throw MoveRefused(QStringLiteral("服务器的数据库结构中没有数据文件的这些表或字段：%1，没有迁移。").arg(lost.join(QStringLiteral("、"))));
    }
}

// Rows per insert statement: a few thousand values each.
int batchRows(int columns)
{
    return std::clamp(4000 / std::max(columns, 1), 1, 500);
}

QString insertSql(const Table& t, const QStringList& columns, bool identity, int rows)
{
    QStringList names;
    for (const QString& c : columns)
        names << quoted(c);
    QStringList tuples;
    for (int r = 0; r < rows; ++r) {
        QStringList values;
        for (int c = 0; c < columns.size(); ++c)
            values << QStringLiteral(":v%1").arg(r * columns.size() + c);
        tuples << u'(' + values.join(u',') + u')';
    }
    return QStringLiteral("insert into %1 (%2)%3 values %4")
        .arg(quoted(t.name), names.join(u','), identity ? QStringLiteral(" overriding system value") : QString(), tuples.join(u','));
}

// Copies one table's rows; returns how many.
qint64 copyTable(Db& src, Db& dst, const SourceTable& s, const Table& t)
{
    QStringList columns;  // the server's names
    QStringList read;     // the file's names of the same columns
    bool identity = false;
    for (const Column& c : t.columns) {
        const auto at = s.columns.constFind(c.name);
        if (at == s.columns.cend())
            continue;  // a column the file lacks keeps its default
        columns << c.name;
        read << quoted(*at);
        identity = identity || c.identity;
    }
    if (columns.isEmpty())
        return 0;
    const int width = columns.size();
    const int batch = batchRows(width);
    QStringList names;
    for (int i = 0; i < batch * width; ++i)
        names << QStringLiteral(":v%1").arg(i);
    const QString full = insertSql(t, columns, identity, batch);

    Query in(src, QStringLiteral("select %1 from %2").arg(read.join(u','), quoted(s.name)));
    in.exec();
    QVector<QVariant> values;
    values.reserve(batch * width);
    qint64 copied = 0;
    auto flush = [&] {
        const int rows = int(values.size() / width);
        if (rows == 0)
            return;
        try {
            Query out(dst, rows == batch ? full : insertSql(t, columns, identity, rows));
            for (int i = 0; i < values.size(); ++i)
                out.bind(names[i], values[i]);
            out.exec();
        } catch (const DbError& e) {
            // The server's reason without the long statement after it.
            QString reason = e.message();
            if (const qsizetype at = reason.indexOf(QLatin1String("\ninsert into ")); at >= 0)
                reason.truncate(at);
            throw DbError(QStringLiteral("复制表 %1 的第 %2 至 %3 行时出错：%4").arg(t.name).arg(copied + 1).arg(copied + rows).arg(reason),
                          e.code(), e.state());
        }
        copied += rows;
        values.clear();
    };
    while (in.next()) {
        for (int c = 0; c < width; ++c)
            values.append(in.value(c));
        if (values.size() == batch * width)
            flush();
    }
    flush();
    return copied;
}

// Every identity continues past the highest id copied.
void advanceIdentities(Db& dst, const QVector<Table>& tables)
{
    for (const Table& t : tables)
        for (const Column& c : t.columns) {
            if (!c.identity)
                continue;
            dst.scalar(QStringLiteral("select setval(pg_get_serial_sequence(:t, :c), "
                                      "(select coalesce(max(%1), 0) + 1 from %2), false)")
                           .arg(quoted(c.name), quoted(t.name)),
                       {{QStringLiteral(":t"), quoted(t.name)}, {QStringLiteral(":c"), c.name}});
        }
}

// The schema's triggers (those of the summary buckets among them) on or off.
void switchTriggers(Db& dst, const QVector<Table>& tables, bool on)
{
    QSet<QString> present;
    for (const Table& t : tables)
        present.insert(t.name);
    QSet<QString> existing;
    {
        Query q(dst, QStringLiteral("select c.relname, t.tgname from pg_trigger t join pg_class c on c.oid=t.tgrelid "
                                    "join pg_namespace n on n.oid=c.relnamespace "
                                    "where n.nspname=current_schema() and not t.tgisinternal"));
        q.exec();
        while (q.next())
            existing.insert(q.value(0).toString() + u'.' + q.value(1).toString());
    }
    for (const PostgresTrigger& tr : PostgresTriggers()) {
        const QString table = tr.table.toLower();
        if (!existing.contains(table + u'.' + tr.name.toLower()))
            continue;
        dst.execScript(QStringLiteral("alter table %1 %2 trigger %3")
                           .arg(quoted(table), on ? QStringLiteral("enable") : QStringLiteral("disable"), quoted(tr.name.toLower())));
    }
}

// Row count and each number column's sum and absolute sum.
struct Figures {
    qint64 rows = 0;
    QVector<double> sums;
    QVector<double> absSums;
};

Figures figuresOf(Db& db, const QString& table, const QStringList& columns)
{
    QStringList parts{QStringLiteral("count(*)")};
    for (const QString& c : columns)
        parts << QStringLiteral("sum(%1)").arg(c) << QStringLiteral("sum(abs(%1))").arg(c);
    Query q(db, QStringLiteral("select %1 from %2").arg(parts.join(u','), quoted(table)));
    q.exec();
    Figures f;
    if (!q.next())
        return f;
    f.rows = q.value(0).toLongLong();
    for (int i = 0; i < columns.size(); ++i) {
        f.sums << q.value(1 + 2 * i).toDouble();
        f.absSums << q.value(2 + 2 * i).toDouble();
    }
    return f;
}

// The differences between file and server, as "t_x：行数 12 / 11".
QStringList differences(Db& src, Db& dst, const QHash<QString, SourceTable>& source, const QVector<Table>& tables)
{
    QStringList out;
    for (const Table& t : tables) {
        const auto s = source.constFind(t.name);
        QStringList read, written, names;
        QVector<bool> integer;
        if (s != source.cend())
            for (const Column& c : t.columns) {
                const auto at = s->columns.constFind(c.name);
                if (!c.number || at == s->columns.cend())
                    continue;
                read << quoted(*at);
                written << quoted(c.name);
                names << c.name;
                integer << c.integer;
            }
        const Figures a = s == source.cend() ? Figures{} : figuresOf(src, s->name, read);
        const Figures b = figuresOf(dst, t.name, written);
        if (a.rows != b.rows) {
            out << QStringLiteral("%1：行数 %2 / %3").arg(t.name).arg(a.rows).arg(b.rows);
            continue;
        }
        for (int i = 0; i < read.size(); ++i) {
            const double diff = std::fabs(a.sums[i] - b.sums[i]);
            const double allowed = integer[i] ? 0 : 1e-6 + 1e-12 * std::max(a.absSums[i], b.absSums[i]);
            if (diff > allowed)
                out << QStringLiteral("%1.%2：合计 %3 / %4")
                           .arg(t.name, names[i])
                           .arg(a.sums[i], 0, 'f', 6)
                           .arg(b.sums[i], 0, 'f', 6);
        }
    }
    return out;
}

}  // namespace

ServerMove MoveFileToServer(const QString& file, const QString& address, int userid, const MoveProgress& progress)
{
    const auto say = [&progress](const QString& text) {
        if (progress)
            progress(text);
    };
    const QString path = file.trimmed();
    if (path.isEmpty() || IsServerAddress(path))
        throw MoveRefused(QStringLiteral("请选择要迁移的数据库文件"));
    if (!IsServerAddress(address))
        throw MoveRefused(QStringLiteral("请填写数据库服务器的地址、端口和数据库名"));

    say(QStringLiteral("正在连接数据库服务器..."));
    Db dst(QStringLiteral("syt-move-target"));
    dst.ConnectServerDatabase(address);
    // Before the file is touched: a target that holds data changes nothing anywhere.
    QHash<QString, qint64> fresh;
    refuseTargetWithData(dst, serverTables(dst), address, fresh);

    say(QStringLiteral("正在检查数据文件..."));
    Db src(QStringLiteral("syt-move-source"));
    src.ConnectDatabase(path);
    bringFileUpToDate(src, userid, progress);

    ServerMove result;
    Transaction target(dst);
    QVector<Table> tables = serverTables(dst);
    if (tables.isEmpty()) {
        say(QStringLiteral("正在建立服务器上的数据库结构..."));
        dst.execScript(PostgresSchemaSql());
        tables = serverTables(dst);
        result.schemaMade = true;
    } else {
        // Again under the server's write lock: another program may have written meanwhile.
        refuseTargetWithData(dst, tables, address, fresh);
    }

    // One moment of the file: its write lock until the check is done.
    Transaction hold(src);
    const QHash<QString, SourceTable> source = sourceTables(src);
    if (makeFileOwnTables(src, dst, source, tables))
        tables = serverTables(dst);
    refuseWhatWouldBeLost(src, source, tables);

    switchTriggers(dst, tables, false);
    // The new shop's rows (of the schema just made, or of 新建数据库) give way to the file's.
    for (const Table& t : tables)
        dst.exec(QStringLiteral("delete from %1").arg(quoted(t.name)));
    for (int i = 0; i < tables.size(); ++i) {
        const Table& t = tables[i];
        say(QStringLiteral("正在迁移 %1（%2/%3）...").arg(t.name).arg(i + 1).arg(tables.size()));
        const auto s = source.constFind(t.name);
        const qint64 n = s == source.cend() ? 0 : copyTable(src, dst, *s, t);
        result.tables.append(MovedTable{t.name, n});
        result.rows += n;
    }
    advanceIdentities(dst, tables);
    switchTriggers(dst, tables, true);

    say(QStringLiteral("正在核对数据..."));
    const QStringList diff = differences(src, dst, source, tables);
    if (!diff.isEmpty()) {
        QStringList shown = diff.mid(0, 10);
        if (diff.size() > shown.size())
            shown << QStringLiteral("……共 %1 处").arg(diff.size());
        throw MoveCheckFailed(QStringLiteral("迁移后核对不一致（数据文件 / 服务器），已撤销，服务器上的数据库没有改变：\n%1").arg(shown.join(u'\n')));
    }
    say(QStringLiteral("正在提交..."));
    target.commit();
    return result;
}

QString ServerMoveText(const ServerMove& m, const QString& address)
{
    const auto held = std::count_if(m.tables.cbegin(), m.tables.cend(), [](const MovedTable& t) { return t.rows > 0; });
    return QStringLiteral("数据已迁移到 %1：\n共 %2 张表（%3 张有数据），%4 行，核对一致。")
        .arg(DatabaseDisplayName(address))
        .arg(m.tables.size())
        .arg(held)
        .arg(m.rows);
}

}  // namespace syt
