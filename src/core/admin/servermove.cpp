#include "core/admin/servermove.h"

#include "core/admin/backup.h"
#include "core/data/failurekind.h"
#include "core/data/failurelog.h"
#include "core/data/objectkinds.h"
#include "core/data/openmarks.h"
#include "core/data/pgschema.h"
#include "core/data/schemaobjects.h"
#include "core/data/schemastate.h"
#include "core/data/serverdirect.h"
#include "core/data/tabledefinitions.h"
#include "core/data/upkeep.h"
#include "core/login/dbchoice.h"
#include "core/login/migrations.h"
#include "core/login/upgrade.h"
#include "core/shell/keys.h"
#include "core/shell/newshop.h"
#include "core/shell/oplog.h"
#include "core/util/clock.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>

namespace syt {

namespace {

// A statement's failure as the move's, with the side it failed on.
template <class F>
auto on(MoveSide side, F&& f) -> decltype(f())
{
    try {
        return f();
    } catch (const MoveFailed&) {
        throw;
    } catch (const DbError& e) {
        throw MoveFailed(e, side);
    }
}

void refuseWhileOthersUse(const QString& file)
{
    if (const int others = OtherProgramsUsing(file); others > 0)
        throw MoveRefused(MoveOtherProgramsText(others));
}

using Column = ServerColumn;
using Table = ServerTable;

QString quoted(const QString& name)
{
    QString n = name;
    return u'"' + n.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

qint64 rowCount(Db& db, const QString& table)
{
    return db.scalar(QStringLiteral("select count(*) from %1").arg(quoted(table))).toLongLong();
}

// A shop a newer build made or upgraded keeps that build's rules: nothing of it is touched.
void refuseNewer(Db& db, const QString& which)
{
    if (const QString newer = NewerGenerationRefusal(db); !newer.isEmpty())
        throw MoveRefused(which + newer);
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
    // A new shop a newer build made there has that build's schema, which the file's rows would
    // be put into as if they were this build's.
    refuseNewer(db, DatabaseDisplayName(address) + QStringLiteral("："));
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
// after its password check, which are the file's schema and mends, not the user's. A newer
// build's file is refused before anything is changed; this build's generation is recorded
// once the steps are done, as a login records it, and moves with it. Each object is put in
// its place before the users are read (a view may stand for their table): rows that cannot
// all be carried refuse the move, the file as it was. Returns what was put in its place,
// written into the file's t_log as a login writes it, so it moves too.
QStringList bringFileUpToDate(Db& src, int userid, const MoveProgress& progress)
{
    QStringList placed;
    on(MoveSide::File, [&] {
        EnsureVersionColumn(src);
        if (SchemaNeedsUpgrade(SchemaVersion(src))) {
            if (progress)
                progress(UpgradeWaitText());
            UpgradeSchema(src);
        }
        refuseNewer(src, QStringLiteral("数据文件："));
        // Before the login's steps, which would refuse a table of records gone in words of their own.
        const QStringList missing = MissingShopTables(src);
        if (!missing.isEmpty())
            throw MoveRefused(QStringLiteral("数据文件缺少数据表（%1），没有迁移。").arg(missing.join(QStringLiteral("、"))));
        try {
            placed = HoldSchemaObjects(src);
        } catch (const MisplacedRowsNotCarried& e) {
            throw MoveRefused(QStringLiteral("数据文件中的 %1，没有迁移").arg(e.message()));
        } catch (const TableRowsRefused& e) {
            throw MoveRefused(QStringLiteral("数据文件的数据表 %1 中有数据不符合本软件的表结构，没有迁移").arg(e.table()));
        }
        if (!placed.isEmpty()) {
            Transaction t(src);
            for (const QString& note : std::as_const(placed))
                AppendLog(src, userid, QStringLiteral("[数据维护]") + note, Now());
            t.commit();
        }
        // Nobody could log in to the shop on the server, nor take it back: refused before the
        // file's migrations write anything.
        if (!admin::HoldsUserWhoCanRestore(src))
            throw MoveRefused(QStringLiteral("数据文件中没有能登录的系统管理员或有“备份恢复”权限的用户，迁移后将无人能登录，没有迁移"));
        HashPlainPasswords(src);
    });
    const MigrationRun run = on(MoveSide::File, [&] { return RunMigrations(src, userid, Now(), progress); });
    if (!run.failed.isEmpty())
        throw MoveRefused(QStringLiteral("数据文件未能升级到当前版本（%1），没有迁移：详情见错误日志").arg(run.failed));
    on(MoveSide::File, [&] {
        if (TakeShopForThisBuild(src).refused)
            refuseNewer(src, QStringLiteral("数据文件："));
    });
    return placed;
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
        on(MoveSide::Server, [&] { dst.execScript(create); });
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
    on(MoveSide::File, [&] { in.exec(); });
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
            throw MoveFailed(DbError(QStringLiteral("复制表 %1 的第 %2 至 %3 行时出错：%4").arg(t.name).arg(copied + 1).arg(copied + rows).arg(reason),
                                     e.code(), e.state()),
                             MoveSide::Server, t.name, copied + 1, copied + rows);
        }
        copied += rows;
        values.clear();
    };
    while (on(MoveSide::File, [&] { return in.next(); })) {
        for (int c = 0; c < width; ++c)
            values.append(in.value(c));
        if (values.size() == batch * width)
            flush();
    }
    flush();
    return copied;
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
        const Figures a = s == source.cend() ? Figures{} : on(MoveSide::File, [&] { return figuresOf(src, s->name, read); });
        const Figures b = on(MoveSide::Server, [&] { return figuresOf(dst, t.name, written); });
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
    const std::optional<ServerAddress> to = ServerAddress::parse(address);
    if (!to)
        throw MoveRefused(QStringLiteral("请填写数据库服务器的地址、端口和数据库名"));
    // Before anything is touched: another program would go on posting into the file.
    refuseWhileOthersUse(path);

    say(QStringLiteral("正在连接数据库服务器..."));
    Db dst(QStringLiteral("syt-move-target"));
    on(MoveSide::Server, [&] { dst.ConnectServerDatabase(address); });
    // Before the file is touched: a target that holds data changes nothing anywhere.
    QHash<QString, qint64> fresh;
    on(MoveSide::Server, [&] { refuseTargetWithData(dst, ServerTables(dst), address, fresh); });

    say(QStringLiteral("正在检查数据文件..."));
    Db src(QStringLiteral("syt-move-source"));
    on(MoveSide::File, [&] { src.ConnectDatabase(path); });
    if (const std::optional<MovedMark> m = on(MoveSide::File, [&] { return MovedFileMark(src); }))
        throw MoveRefused(MovedFileText(*m) + QStringLiteral("，不能再迁移：要再迁移，先在“数据库”中改回使用此文件"));
    on(MoveSide::File, [&] { refuseNewer(src, QStringLiteral("数据文件：")); });
    ServerMove result;
    result.mended = bringFileUpToDate(src, userid, progress);

    std::optional<Transaction> target;
    on(MoveSide::Server, [&] { target.emplace(dst); });
    QVector<Table> tables = on(MoveSide::Server, [&] { return ServerTables(dst); });
    if (tables.isEmpty()) {
        say(QStringLiteral("正在建立服务器上的数据库结构..."));
        on(MoveSide::Server, [&] {
            dst.execScript(PostgresSchemaSql());
            tables = ServerTables(dst);
        });
        result.schemaMade = true;
    } else {
        // Again under the server's write lock: another program may have written meanwhile.
        on(MoveSide::Server, [&] { refuseTargetWithData(dst, tables, address, fresh); });
    }

    // One moment of the file: its write lock until the mark is in.
    std::optional<Transaction> hold;
    on(MoveSide::File, [&] { hold.emplace(src); });
    // Counted again under the lock: one that opened the file since can post only after the
    // mark is in, which refuses it.
    refuseWhileOthersUse(path);
    const QHash<QString, SourceTable> source = on(MoveSide::File, [&] { return sourceTables(src); });
    if (makeFileOwnTables(src, dst, source, tables))
        tables = on(MoveSide::Server, [&] { return ServerTables(dst); });
    on(MoveSide::File, [&] { refuseWhatWouldBeLost(src, source, tables); });

    on(MoveSide::Server, [&] {
        SwitchSchemaTriggers(dst, false);
        // The new shop's rows (of the schema just made, or of 新建数据库) give way to the file's.
        for (const Table& t : tables)
            dst.exec(QStringLiteral("delete from %1").arg(quoted(t.name)));
    });
    for (int i = 0; i < tables.size(); ++i) {
        const Table& t = tables[i];
        say(QStringLiteral("正在迁移 %1（%2/%3）...").arg(t.name).arg(i + 1).arg(tables.size()));
        const auto s = source.constFind(t.name);
        const qint64 n = s == source.cend() ? 0 : copyTable(src, dst, *s, t);
        result.tables.append(MovedTable{t.name, n});
        result.rows += n;
    }
    on(MoveSide::Server, [&] {
        // Every identity continues past the highest id copied.
        ContinueIdentities(dst, tables);
        SwitchSchemaTriggers(dst, true);
    });

    say(QStringLiteral("正在核对数据..."));
    const QStringList diff = differences(src, dst, source, tables);
    if (!diff.isEmpty()) {
        QStringList shown = diff.mid(0, 10);
        if (diff.size() > shown.size())
            shown << QStringLiteral("……共 %1 处").arg(diff.size());
        throw MoveCheckFailed(QStringLiteral("迁移后核对不一致（数据文件 / 服务器），已撤销，服务器上的数据库没有改变：\n%1").arg(shown.join(u'\n')),
                              int(diff.size()));
    }
    // The shop's first statements on the server are planned for the rows it holds.
    say(QStringLiteral("正在整理服务器上的统计信息..."));
    on(MoveSide::Server, [&] {
        QStringList names;
        for (const Table& t : tables)
            names << t.name;
        AnalyzeTables(dst, names);
    });
    say(QStringLiteral("正在提交..."));
    // The mark first, in the file's transaction; the server's commit then; the file's last.
    const MovedMark mark{*to, Now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))};
    on(MoveSide::File, [&] { MarkFileMoved(src, mark); });
    on(MoveSide::Server, [&] { target->commit(); });
    try {
        hold->commit();
    } catch (const DbError& e) {
        // The shop is on the server now: said, never taken back.
        LogFailure(QStringLiteral("数据文件未能标记为已迁移"), e);
        result.markFailed = FailureReason(e);
    }
    return result;
}

QString MoveOtherProgramsText(int count)
{
    return QStringLiteral("另有%1个程序正在使用此数据文件，请先关闭它们再迁移").arg(count);
}

QString ServerMoveText(const ServerMove& m, const QString& address)
{
    const auto held = std::count_if(m.tables.cbegin(), m.tables.cend(), [](const MovedTable& t) { return t.rows > 0; });
    const QString done = QStringLiteral("数据已迁移到 %1：\n共 %2 张表（%3 张有数据），%4 行，核对一致。\n")
                             .arg(DatabaseDisplayName(address))
                             .arg(m.tables.size())
                             .arg(held)
                             .arg(m.rows);
    QString mended;
    if (!m.mended.isEmpty())
        mended = QStringLiteral("迁移前已整理数据文件（已记入操作日志）：\n%1\n").arg(m.mended.join(u'\n'));
    if (!m.markFailed.isEmpty())
        return done + mended + QStringLiteral("但数据文件未能标记为已迁移（%1）：请不要再在此文件中记账，各台电脑都改用服务器").arg(m.markFailed);
    return done + mended + QStringLiteral("此数据文件已标记为已迁移，不再记账：按“确定”选用服务器，再登录");
}

namespace {

bool connectionLost(const DbError& e)
{
    if (e.state().startsWith(QLatin1String("08")) || e.state().startsWith(QLatin1String("57P")))
        return true;
    // libpq's own failures carry no SQLSTATE.
    const QString m = e.message().toLower();
    return e.state().isEmpty() &&
           (m.contains(QLatin1String("server closed the connection")) || m.contains(QLatin1String("no connection to the server")) ||
            m.contains(QLatin1String("connection to server was lost")));
}

QString fileReason(const MoveFailed& e)
{
    // The program's own words of a file it cannot take ("数据库文件不存在: ...").
    switch (FailureKindOf(e)) {
    case DbFailureKind::Program:
        for (const QString& own : {QStringLiteral("数据库文件不存在"), QStringLiteral("不是本软件的数据库")})
            if (e.message().startsWith(own))
                return e.message().section(u'\n', 0, 0) + QStringLiteral("，没有迁移");
        return QStringLiteral("打开数据文件时出错，没有迁移：详情见错误日志");
    case DbFailureKind::NotADatabase:
        return QStringLiteral("所选文件不是本软件的数据文件，没有迁移：请选择商店的数据文件（data.db）");
    case DbFailureKind::Damaged:
        return QStringLiteral("数据文件已损坏，没有迁移：请先从备份恢复");
    case DbFailureKind::Busy:
        return QStringLiteral("数据文件正被另一个程序写入，没有迁移：请稍后再试");
    case DbFailureKind::NotWritable:
        return QStringLiteral("数据文件不能写入（只读或没有权限），没有迁移：迁移前要像登录时一样升级它，请让本机用户能写入它和它所在的文件夹");
    case DbFailureKind::DiskFull:
        return QStringLiteral("磁盘空间已满，数据文件不能写入，没有迁移：请腾出空间后再试");
    case DbFailureKind::DiskError:
        return QStringLiteral("读写数据文件时出错，没有迁移：请检查磁盘");
    case DbFailureKind::Other:
        break;
    }
    return QStringLiteral("读取数据文件时出错，没有迁移：详情见错误日志");
}

QString serverReason(const MoveFailed& e, const QString& address)
{
    const std::optional<ServerAddress> a = ServerAddress::parse(address);
    const QString where = a ? QStringLiteral("%1:%2").arg(a->host).arg(a->port) : address;
    // Refused or never answered at the connection (Db's words, libpq's reason after them).
    if (a && e.message().startsWith(QStringLiteral("无法连接数据库服务器"))) {
        if (const QString reason = ConnectFailureReason(address, e.message()); !reason.isEmpty())
            return reason;
    }
    if (connectionLost(e))
        return QStringLiteral("与数据库服务器 %1 的连接断开了：请确认服务器正常后再迁移").arg(where);
    if (e.state() == QLatin1String("53100"))
        return QStringLiteral("数据库服务器 %1 的磁盘已满：请腾出空间后再迁移").arg(where);
    if (e.state() == QLatin1String("42501") && a)
        return QStringLiteral("用户 %1 没有在数据库 %2 中建表和写入的权限：请迁移到 scripts/server.sh 或“新建数据库”所建的数据库")
            .arg(a->user.isEmpty() ? QStringLiteral("（本机用户名）") : a->user, a->database);
    if (!e.table().isEmpty()) {
        const QString rows = QStringLiteral("数据文件的表 %1 第 %2 至 %3 行").arg(e.table()).arg(e.firstRow()).arg(e.lastRow());
        if (e.state().startsWith(QLatin1String("22")))
            return rows + QStringLiteral("中有服务器不接受的值（例如数字栏中的文字）：请改正后再迁移，详情见错误日志");
        if (e.state().startsWith(QLatin1String("23")))
            return rows + QStringLiteral("中有重复或缺少的值，服务器不接受：请改正后再迁移，详情见错误日志");
        return rows + QStringLiteral("写入服务器时出错：详情见错误日志");
    }
    return QStringLiteral("数据库服务器 %1 出错：详情见错误日志").arg(where);
}

}  // namespace

QString MoveFailureText(const std::exception& e, const QString& address)
{
    if (const auto* f = dynamic_cast<const MoveFailed*>(&e))
        return f->side() == MoveSide::File ? fileReason(*f) : serverReason(*f, address);
    if (const auto* c = dynamic_cast<const MoveCheckFailed*>(&e))
        return QStringLiteral("迁移后核对不一致（%1 处），已撤销：数据文件照常可用，各处差异见错误日志").arg(c->differences());
    // The program's own refusals are written for the user; a database failure anywhere else
    // is told by its kind.
    if (dynamic_cast<const DbError*>(&e) || dynamic_cast<const Error*>(&e))
        return FailureReason(e);
    return QStringLiteral("程序内部出错：详情见错误日志");
}

MoveFailed::MoveFailed(const DbError& cause, MoveSide side, const QString& table, qint64 firstRow, qint64 lastRow)
    : DbError(cause.message(), cause.code(), cause.state()), m_side(side), m_table(table), m_first(firstRow), m_last(lastRow)
{
}

std::optional<MovedMark> MovedFileMarkOf(const QString& file)
{
    const QString path = file.trimmed();
    if (path.isEmpty() || IsServerAddress(path) || !QFileInfo(path).isFile())
        return std::nullopt;
    try {
        Db db(QStringLiteral("syt-moved-mark"));
        db.ConnectDatabase(path);
        return MovedFileMark(db);
    } catch (const DbError&) {
        return std::nullopt;
    }
}

void UnmarkMovedFile(const QString& file, int userid)
{
    Db db(QStringLiteral("syt-moved-unmark"));
    db.ConnectDatabase(file.trimmed());
    // The one write a marked file takes: the mark goes, and the log says so.
    Transaction t(db, Transaction::OnMovedFile::Write);
    const std::optional<MovedMark> m = MovedFileMark(db);
    if (!m)
        return;
    UnmarkFileMoved(db);
    AppendLog(db, userid, QStringLiteral("[取消迁移标记]改回使用此数据文件（曾迁移到%1）").arg(m->server.display()), Now());
    t.commit();
}

}  // namespace syt
