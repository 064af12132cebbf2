#include "core/login/upgrade.h"

#include "core/data/enginesql.h"
#include "core/data/foreignobjects.h"
#include "core/data/keptsql.h"
#include "core/data/objectkinds.h"
#include "core/data/schemaobjects.h"
#include "core/data/schemastate.h"
#include "core/data/upkeep.h"
#include "core/data/worktables.h"
#include "core/data/writerguard.h"
#include "core/login/kepttotals.h"
#include "core/login/migrations.h"
#include "core/pos/heldbills.h"
#include "core/posting/kinds.h"
#include "core/shell/keys.h"
#include "core/shell/passwords.h"

#include <QRegularExpression>

#include <algorithm>
#include <iterator>
#include <optional>

namespace syt {

namespace {

struct TableStep {
    const char* table;
    const char* create;   // the same statement as in schema.sql
    const char* indexes;  // the indexes schema.sql makes for it (and rows it starts with), or nullptr
};

// In the order they are created; the statements match schema.sql, so an upgraded file
// has the tables a new one has.
const TableStep kTables[] = {
    {"t_buy_tj",
     "create table t_buy_tj(ID integer primary key autoincrement, goodsid integer, goods varchar(100), spec varchar(30), "
     "unit varchar(20), jj varchar(20), cc varchar(20), company varchar(50), color varchar(20), price real, total real, "
     "amount real, dh varchar(14), store varchar(50), bz text)",
     nullptr},
    {"t_rc", "create table t_rc(ID integer primary key autoincrement, txtime text, bz text, mr integer default 0)",
     "create index if not exists ix_rc_txtime on t_rc(txtime)"},
    {"t_ygkq",
     "create table t_ygkq(ID integer primary key autoincrement, userbh varchar(20) collate nocase, name varchar(50), "
     "gzrq text, swsb varchar(20), swxb varchar(20), zwsb varchar(20), zwxb varchar(20), xwsb varchar(20), "
     "xwxb varchar(20), cd integer, zt integer, bz text)",
     "create index if not exists ix_ygkq on t_ygkq(userbh, gzrq);"
     "create index if not exists ix_ygkq_gzrq on t_ygkq(gzrq)"},
    {"t_jbkq",
     "create table t_jbkq(ID integer primary key autoincrement, userbh varchar(20) collate nocase, name varchar(50), "
     "gzrq text, jbsj real, jbyy varchar(20), pzr varchar(20), bz text)",
     "create index if not exists ix_jbkq on t_jbkq(gzrq)"},
    {"t_qjkq",
     "create table t_qjkq(ID integer primary key autoincrement, userbh varchar(20) collate nocase, name varchar(50), "
     "gzrq text, qjsj real, qjyy varchar(20), pzr varchar(20), bz text)",
     "create index if not exists ix_qjkq on t_qjkq(gzrq)"},
    {"t_goods_dr",
     "create table t_goods_dr(ID integer primary key autoincrement, goodsid integer, class varchar(50), "
     "company varchar(50), spec varchar(30), cc varchar(20), jj varchar(20), color varchar(20), unit varchar(20), "
     "pym varchar(30), price real, total real, lsj real, hyj real, pfj real, jjtc real, kcsx real, kcxx real, "
     "spjr integer, spjx integer, fkc integer, cksj real, ckjj real, zgsj real, zgqy integer, zdsj real, zdqy integer, "
     "dpjf real, dpjfqy integer, ty integer, gtbh varchar(30), zbtm varchar(30), tm varchar(30), bz text)",
     nullptr},
    {"t_member_dr",
     "create table t_member_dr(ID integer primary key autoincrement, hydj varchar(20), djzk integer, "
     "memeberid integer, card varchar(30), member varchar(50), pym varchar(30), sex varchar(10), age integer, "
     "csrq text, sfz varchar(50), sj varchar(20), dh varchar(20), address varchar(100), jdrq text, xfcs integer, "
     "czcs integer, jf real, ydjf real, dzqb real, bz text)",
     nullptr},
    {"t_company_dr",
     "create table t_company_dr(ID integer primary key autoincrement, companyid integer, company varchar(50), "
     "pym varchar(30), address varchar(100), khmc varchar(50), khh varchar(30), zh varchar(20), khxm varchar(30), "
     "sh varchar(50), sf varchar(30), name varchar(50), bgdh varchar(20), czdh varchar(20), yddh varchar(20), "
     "zzdh varchar(20), email varchar(50), bm varchar(20), zw varchar(50), bz text)",
     nullptr},
    {"t_ddzr", "create table t_ddzr(ID integer primary key autoincrement, bseqid integer, ywlx varchar(20), userid integer, czrq text)",
     "create index if not exists ix_ddzr on t_ddzr(bseqid, ywlx)"},
};

struct ColumnStep {
    const char* table;
    const char* column;
    const char* definition;  // type and default as in schema.sql
};

const ColumnStep kColumns[] = {
    {"t_jxc", "totaltj", "real default 0"},
    {"t_jxc", "amounttj", "real default 0"},
    {"t_rc", "mr", "integer default 0"},
    {"t_goods_info", "jpgbs", "varchar(2)"},
    {"t_bill_header", "qkje", "real"},
    {"t_member", "jpg", "blob"},
    {"t_member", "jpgbs", "varchar(2)"},
    {"t_sale", "bqj", "real"},
    {"t_sale", "hs", "integer default 0"},
    {"t_sale_gdqd", "bqj", "real"},
    {"t_sale_gdqd", "ywlx", "varchar(20)"},
    {"t_sale_gdqd", "hs", "integer default 0"},
    {"t_sale_gdqd", "gdid", "integer"},
};

// Indexes schema.sql makes on tables that old files already have: the covering indexes of
// the trade summaries replace the plain ones on kind and day; the stock list's on the goods.
const char* const kIndexes[] = {
    "drop index if exists ix_detail_ywlx_fsrq",
    "create index if not exists ix_detail_sums on t_bill_detail(ywlx, fsrq, goodsid, userid, cxyid, jbrid, companyid, "
    "total, amount, ml, cb, jjtc, price)",
    "drop index if exists ix_header_ywlx",
    "create index if not exists ix_header_takings on t_bill_header(ywlx, fsrq, userid, amount, mlje, zkje, xjje, ylje, "
    "czje, ssje, zlje, kdsl)",
    "create index if not exists ix_goods_stock on t_goods_info(goodsid, kcxx, kcsx)",
};

// Whether the file has the kept table the trigger writes to (or it writes to none): the
// triggers of a kept table come with it (core/login/kepttotals.h), none writes to a table
// the file lacks, which would fail every posting.
bool keptTableThere(Db& db, const SchemaObject& o)
{
    const QString kept = o.type == QLatin1String("trigger") ? KeptTableOfTrigger(o.name) : QString();
    return kept.isEmpty() || db.hasTable(kept);
}

QVector<SchemaObject> objectsOf(const Db& db, const QString& type)
{
    QVector<SchemaObject> out;
    for (const SchemaObject& o : SchemaObjects(db))
        if (o.type == type)
            out.append(o);
    return out;
}

// A kept table whose trigger, or on a server trigger function or a function that calls, is
// made anew was kept by the one it replaces until now, by another build's rules perhaps: it is
// counted anew (core/login/kepttotals.h).
void countAnewWith(Db& db, const SchemaObject& o)
{
    for (const QString& kept : KeptTablesCarriedBy(db, o))
        SetSchemaState(db, KeptStateName(kept), QString());
}

// Triggers keep the buckets of the release's tables: made anew from schema.sql.
void remakeTriggers(Db& db)
{
    for (const SchemaObject& o : objectsOf(db, QStringLiteral("trigger"))) {
        if (!keptTableThere(db, o))
            continue;
        DropSchemaObject(db, o);
        MakeSchemaObject(db, o);
        countAnewWith(db, o);
    }
}

void createTable(Db& db, const TableStep& s)
{
    db.exec(QString::fromLatin1(s.create));
    if (s.indexes)
        db.execScript(QString::fromUtf8(s.indexes));
}

}  // namespace

void EnsureVersionColumn(Db& db)
{
    if (!db.hasColumn(QStringLiteral("t_jbsz"), QStringLiteral("BBH")))
        db.exec(QStringLiteral("alter table t_jbsz add BBH varchar(10)"));
}

QString SchemaVersion(Db& db)
{
    // An old file's settings table may have been made without its key.
    return db.scalar(QStringLiteral("select BBH from t_jbsz order by %1 limit 1").arg(RowKey(db, QStringLiteral("ID"))))
        .toString()
        .trimmed();
}

bool SchemaNeedsUpgrade(const QString& version)
{
    const QString v = version.trimmed();
    if (v.isEmpty())
        return true;
    bool ok = false;
    const int n = v.toInt(&ok);
    if (!ok)
        throw DbError(QStringLiteral("数据库版本号不是整数: %1").arg(v));
    return n < CurrentSchemaVersion;
}

void UpgradeSchema(Db& db)
{
    Transaction t(db);
    const QStringList existing = db.tableNames();
    for (const TableStep& s : kTables) {
        if (!existing.contains(QLatin1String(s.table), Qt::CaseInsensitive))
            createTable(db, s);
    }
    // Each test reads the table as the previous step left it.
    for (const ColumnStep& c : kColumns) {
        const QString table = QString::fromLatin1(c.table);
        const QString column = QString::fromLatin1(c.column);
        if (db.columnNames(table).contains(column, Qt::CaseInsensitive))
            continue;
        db.exec(QStringLiteral("alter table %1 add %2 %3").arg(table, column, QString::fromLatin1(c.definition)));
    }
    for (const char* statement : kIndexes)
        db.execScript(QString::fromLatin1(statement));
    // Holds made before each had its own key get one per bill they listed as.
    db.execScript(QStringLiteral("create index if not exists ix_sale_gdqd_gdid on t_sale_gdqd(gdid)"));
    pos::NumberOldHolds(db);
    EnsureWorkstationColumns(db);
    EnsureKeyViews(db);
    // Views name the columns above and change with the release: made anew from schema.sql.
    const QVector<SchemaObject> views = objectsOf(db, QStringLiteral("view"));
    for (const SchemaObject& o : views)
        DropSchemaObject(db, o);
    for (const SchemaObject& o : views)
        MakeSchemaObject(db, o);
    remakeTriggers(db);
    // Recorded last, so that a failed step is tried again at the next login.
    db.exec(QStringLiteral("update t_jbsz set BBH=:a"), {{QStringLiteral(":a"), QString::number(CurrentSchemaVersion)}});
    t.commit();
}

namespace {

// The objects of the types (all when empty) that db holds in another form or lacks, but for
// the triggers of a kept table it lacks.
QVector<SchemaObject> staleObjects(Db& db, const QStringList& types)
{
    QVector<SchemaObject> stale;
    for (const SchemaObject& o : StaleSchemaObjects(db))
        if ((types.isEmpty() || types.contains(o.type)) && keptTableThere(db, o))
            stale.append(o);
    return stale;
}

// Makes anew, in one transaction under the write lock, each object of the types that the
// database holds in another form or lacks; writes nothing when all are current.
bool remakeStale(Db& db, const QStringList& types)
{
    if (staleObjects(db, types).isEmpty())
        return false;
    std::optional<Transaction> t;
    if (!db.inTransaction())
        t.emplace(db);
    // Read again under the write lock: another program's login may have made them meanwhile.
    const QVector<SchemaObject> stale = staleObjects(db, types);
    for (const SchemaObject& o : stale)
        DropSchemaObject(db, o);
    // A server's view went with the views built on it: they are made again too, in order.
    for (const SchemaObject& o : SchemaObjects(db)) {
        const bool due = std::any_of(stale.begin(), stale.end(), [&o](const SchemaObject& s) {
            return s.type == o.type && s.name == o.name;
        });
        const bool gone = o.type == QLatin1String("view") && (types.isEmpty() || types.contains(o.type)) && !db.isView(o.name);
        if (!due && !gone)
            continue;
        MakeSchemaObject(db, o);
        if (due)
            countAnewWith(db, o);
    }
    if (t)
        t->commit();
    return !stale.isEmpty();
}

}  // namespace

bool EnsureSchemaObjects(Db& db)
{
    return remakeStale(db, {});
}

namespace {

// The named migration that first builds a kept table; none for another table.
QString keptTableMigration(const QString& table)
{
    if (KeptTotalsTables().contains(table, Qt::CaseInsensitive))
        return migration::kKeptTotals;
    if (table.compare(QLatin1String("t_ledger_sums"), Qt::CaseInsensitive) == 0)
        return migration::kLedgerSums;
    return {};
}

// Whether the upgrade makes the table, empty, on a file below 235 (the schedule, the
// attendance, the import's staging...).
bool upgradeMakes(const QString& table)
{
    return std::any_of(std::begin(kTables), std::end(kTables),
                       [&table](const TableStep& s) { return table.compare(QLatin1String(s.table), Qt::CaseInsensitive) == 0; });
}

// Whether the login makes the table where the database lacks it: its rows are counted again
// from the documents (a kept table), or the shop can do without them (the lines of documents
// not yet posted, the till's held bills), or the upgrade makes it empty on a file that
// predates it. Any other holds the shop's records (documents, goods, partners, stock, money,
// users, the log): an empty one would let the shop post on as if they had never been, and
// the login refuses.
bool madeWhenMissing(const QString& table)
{
    return !keptTableMigration(table).isEmpty() || UnpostedLineTables().contains(table, Qt::CaseInsensitive) || upgradeMakes(table);
}

// The tables of this build the database lacks that are the login's to put right: not those
// a named migration is still to make (MissingShopTables), but a kept table once its migration
// has built it; none on a file whose upgrade is still to run (it failed: the next login tries
// again, and this one ends at the first step that needs what it did not make).
QStringList tablesDue(Db& db)
{
    const QStringList missing = MissingTables(db);
    if (missing.isEmpty() || SchemaUpgradeDue(db))
        return {};
    QStringList present;
    for (const QString& table : SchemaTables())
        if (!missing.contains(table))
            present << table;
    QStringList due = MissingShopTables(present, false);
    for (const QString& table : missing)
        if (const QString built = keptTableMigration(table); !built.isEmpty() && MigrationApplied(db, built))
            due << table;
    return due;
}

// The refusal of a table of the shop's records that the database lacks, naming what holds its
// name, if anything.
MissingTableRefused missingTableRefusal(Db& db, const QString& table)
{
    for (const MisplacedObject& o : MisplacedObjects(db))
        if (o.name.compare(table, Qt::CaseInsensitive) == 0)
            return MissingTableRefused(table, o.held);
    return MissingTableRefused(table, QString());
}

}  // namespace

QStringList HoldSchemaObjects(Db& db, const std::function<void()>& working)
{
    if (MisplacedObjects(db).isEmpty() && tablesDue(db).isEmpty() && staleObjects(db, {}).isEmpty() &&
        ForeignSchemaObjects(db).isEmpty() && TriggersNotAlwaysFiring(db).isEmpty()) {
        EnsureKeyViews(db);  // the index of the partners' money records, where an earlier build lacks it
        return {};
    }
    if (working)
        working();
    std::optional<Transaction> t;
    if (!db.inTransaction())
        t.emplace(db);
    // Read again under the write lock. A table of the shop's records that is gone refuses
    // before anything is written.
    const QStringList due = tablesDue(db);
    for (const QString& table : due)
        if (!madeWhenMissing(table))
            throw missingTableRefusal(db, table);
    QStringList notes = PutObjectsInTheirPlaces(db);
    for (const QString& table : due) {
        const QString made = MakeMissingTable(db, table);
        // One the upgrade makes is made as the upgrade makes it, without a word: a file at 235
        // may predate it.
        if (!upgradeMakes(table))
            notes << made;
    }
    // An earlier release's triggers and functions go first: of one name, the one this build
    // makes is then the one its statement is recorded with.
    DropForeignSchemaObjects(db, ForeignKinds::TriggersAndFunctions);
    EnsureKeyViews(db);
    remakeStale(db, {});
    // This build's triggers fire whatever a session's session_replication_role says, and one
    // switched off is switched on.
    notes += KeepSchemaTriggersFiring(db);
    DropForeignSchemaObjects(db, ForeignKinds::All, &notes);
    if (t)
        t->commit();
    return notes;
}

ShopTaken TakeShopForThisBuild(Db& db)
{
    ShopTaken out;
    if (SchemaGenerationOf(db) == kSchemaGeneration && TablesOutsideWriterGuard(db).isEmpty())
        return out;
    Transaction t(db);
    if (SchemaGenerationOf(db) > kSchemaGeneration) {
        out.refused = true;
        return out;
    }
    out.notes = HoldSchemaObjects(db);
    out.guarded = HoldWriterGuard(db);
    if (SchemaGenerationOf(db) < kSchemaGeneration)
        WriteSchemaGeneration(db);
    t.commit();
    return out;
}

bool EnsureSchemaViews(Db& db)
{
    return remakeStale(db, {QStringLiteral("view")});
}

bool EnsureSchemaTriggers(Db& db)
{
    return remakeStale(db, {QStringLiteral("trigger")});
}

bool EnsureServerFunctions(Db& db)
{
    return remakeStale(db, {QStringLiteral("function")});
}

bool EnsureMemberFiguresIndex(Db& db)
{
    static const QString name = QStringLiteral("ix_detail_member_sums");
    if (db.hasIndex(name))
        return false;
    const QString sql = SchemaIndexSql(name);
    db.exec(QStringLiteral("drop index if exists ix_detail_member"));
    db.exec(SchemaStatementFor(db, sql));
    return true;
}

bool EnsureBillSumsKindsPlain(Db& db)
{
    // Only a server's column can be caseless text: a file's never is.
    if (!db.hasTable(QStringLiteral("t_bill_sums"))
        || ColumnType(db, QStringLiteral("t_bill_sums"), QStringLiteral("ywlx")) != QLatin1String("citext"))
        return false;
    db.exec(QStringLiteral("alter table t_bill_sums alter column ywlx type text"));
    return true;
}

bool EnsureSummaryBuckets(Db& db)
{
    if (!KeptTotalsDue(db))
        return false;
    bool changed = false;
    for (;;) {
        std::optional<Transaction> t;
        if (!db.inTransaction())
            t.emplace(db);
        const KeptTotalsStep s = KeptTotalsSlice(db);
        if (t)
            t->commit();
        changed = changed || s.changed;
        if (s.finished)
            return changed;
    }
}

bool SchemaUpgradeDue(Db& db)
{
    if (!db.hasColumn(QStringLiteral("t_jbsz"), QStringLiteral("BBH")))
        return true;
    try {
        return SchemaNeedsUpgrade(SchemaVersion(db));
    } catch (const DbError&) {
        return false;  // a version that is no number stops the login anyway
    }
}

QStringList MigrationTables()
{
    return KeptTotalsTables() + QStringList{QStringLiteral("t_ledger_sums"), QStringLiteral("t_migration"), QStringLiteral("t_schema_state")};
}

QStringList MissingShopTables(Db& db)
{
    // A view where a table goes stands for it here: putting it in its place is another step's.
    return MissingShopTables(db.tableNames() + db.viewNames(), SchemaUpgradeDue(db));
}

QStringList MissingShopTables(const QStringList& present, bool upgrade)
{
    QStringList missing;
    for (const QString& table : SchemaTables()) {
        if (present.contains(table, Qt::CaseInsensitive))
            continue;
        // Named migrations make theirs after the login, on a file of any version.
        if (MigrationTables().contains(table, Qt::CaseInsensitive))
            continue;
        if (upgrade && upgradeMakes(table))
            continue;
        missing << table;
    }
    return missing;
}

int HashPlainPasswords(Db& db)
{
    struct Plain {
        qint64 rowid;
        QString pass;
        QString hash;
    };
    QVector<Plain> plain;
    // An old file's users may lack a key of their own: its rows are told apart by rowid.
    const QString row = RowKey(db, QStringLiteral("userid"));
    try {
        Query q(db, QStringLiteral("select %1, pass from t_user_info where pass is not null").arg(row));
        q.exec();
        while (q.next()) {
            const QString pass = q.str(QStringLiteral("pass"));
            if (!IsPasswordHash(pass))
                plain.push_back({q.value(0).toLongLong(), pass, {}});
        }
    } catch (const DbError&) {
        // The users' table gone: said as such, not as the database's failure.
        if (MissingTables(db).contains(QStringLiteral("t_user_info")))
            throw missingTableRefusal(db, QStringLiteral("t_user_info"));
        throw;
    }
    if (plain.isEmpty())
        return 0;
    // Hashing is slow on purpose: done before the write lock is taken.
    for (Plain& p : plain)
        p.hash = HashPassword(p.pass);
    const QString update = QStringLiteral("update t_user_info set pass=:h where %1=:r and pass=:p").arg(row);
    {
        // The plain texts are overwritten in the file's pages, not only left as free space.
        OverwrittenDeletes overwritten(db);
        Transaction t(db);
        for (const Plain& p : plain)
            db.exec(update, {{QStringLiteral(":h"), p.hash}, {QStringLiteral(":r"), p.rowid}, {QStringLiteral(":p"), p.pass}});
        t.commit();
    }
    // The hashed pages are in the -wal; until a checkpoint the file itself keeps the plain
    // ones, for as long as the program runs. One that another program's reading holds up is
    // finished by a later checkpoint.
    Checkpoint(db);
    return int(plain.size());
}

bool EnsureWorkstationColumns(Db& db)
{
    QStringList tables;
    for (const WorkTableInfo& w : AllWorkTables())
        if (w.perWorkstation)
            tables << w.name;
    const QString column = QStringLiteral("workstation");
    QStringList missing, unowned;
    for (const QString& table : tables) {
        if (!db.hasColumn(table, column))
            missing << table;
        else if (db.scalar(QStringLiteral("select 1 from %1 where workstation is null limit 1").arg(table)).isValid())
            unowned << table;
    }
    if (missing.isEmpty() && unowned.isEmpty())
        return false;
    std::optional<Transaction> t;
    if (!db.inTransaction())
        t.emplace(db);
    for (const QString& table : missing)
        db.exec(QStringLiteral("alter table %1 add workstation varchar(40)").arg(table));
    for (const QString& table : tables)
        db.exec(QStringLiteral("update %1 set workstation=:ws where workstation is null").arg(table),
                {{QStringLiteral(":ws"), db.workstation()}});
    if (t)
        t->commit();
    return true;
}

QString UpgradeWaitText()
{
    return QStringLiteral("正在升级数据库，请稍候...");
}

QString UpgradeFailureText()
{
    return QStringLiteral("数据库连接失败");
}

}  // namespace syt
