// A file carries its tables' statements: a copy whose lines table was made "on conflict
// replace", whose stock table took a check of its own or whose headers a default of their
// own, loses lines, refuses sales or books the till's takings as handed over. After a restore
// or a login each table of the shop is as this build makes it, with its rows and keys; a copy
// whose rows break a rule of ours is refused and the shop left as it was. About the file's own
// tables: a file shop on every run.
#include "core/admin/backup.h"
#include "crafted_copy.h"
#include "core/data/db.h"
#include "core/data/failurelog.h"
#include "core/data/tabledefinitions.h"
#include "core/documents/purchase_receipt.h"
#include "core/login/login.h"
#include "core/pos/cart.h"
#include "core/pos/retail_sale.h"
#include "core/posting/worktable.h"
#include "support/books.h"
#include "support/fixtures.h"
#include "support/trading.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace syt;
using namespace syt::admin;

namespace {

const QString kStore = QStringLiteral("一号仓");

// The statement SQLite keeps for a table or index of a database, as stored.
QString StoredStatement(Db& db, const QString& name)
{
    return db.scalar(QStringLiteral("select sql from sqlite_master where name=:n"), {{QStringLiteral(":n"), name}}).toString();
}

// The statements that make table anew as whoever rewrites a file would: its statement as the
// file has it changed by edit, its rows carried across.
QString Redefined(Db& db, const QString& table, const std::function<QString(QString)>& edit)
{
    const QString create = edit(StoredStatement(db, table));
    return QStringLiteral("pragma legacy_alter_table=on; alter table %1 rename to old_%1; %2; insert into %1 select * from old_%1; "
                          "drop table old_%1; pragma legacy_alter_table=off;")
        .arg(table, create);
}

// The statement with a constraint added after its last column.
std::function<QString(QString)> WithConstraint(const QString& constraint)
{
    return [constraint](QString create) { return create.insert(create.lastIndexOf(u')'), u',' + constraint); };
}

std::function<QString(QString)> Replacing(const QString& from, const QString& to)
{
    return [from, to](QString create) {
        EXPECT_TRUE(create.contains(from)) << from.toStdString();
        return create.replace(from, to);
    };
}

class TableDefinitionsTest : public test::FileShopTest {
protected:
    void SetUp() override
    {
        test::FileShopTest::SetUp();
        backups = shop->file(QStringLiteral("backups"));
        QDir().mkpath(backups);
        fresh = shop->file(QStringLiteral("fresh.db"));
        test::CopyFreshShop(fresh);
        test::LogInAs(1);
        test::AddWarehouse(db(), kStore);
        tile = test::AddGoods(db(), QStringLiteral("抛光砖"));
        glaze = test::AddGoods(db(), QStringLiteral("釉面砖"));
        test::AddPartner(db(), QStringLiteral("华南陶瓷厂"));
        test::AddEmployee(db(), QStringLiteral("张三"));
        // 20 of each in, then one sale of one of each: four lines, IDs 1 to 4.
        test::AddLine(db(), posting::WorkTable::BuyRk, tile, 20, 9, kStore);
        test::AddLine(db(), posting::WorkTable::BuyRk, glaze, 20, 12, kStore);
        posting::DocumentEntry e;
        e.partner = QStringLiteral("华南陶瓷厂");
        e.handler = QStringLiteral("张三");
        e.warehouse = kStore;
        e.date = QDate(2026, 3, 2);
        ASSERT_GT(documents::PostPurchaseReceipt(db(), e), 0);
        ASSERT_NO_FATAL_FAILURE(sell());
    }

    // One receipt at the till: one 抛光砖 at 20 and one 釉面砖 at 30.
    void sell()
    {
        ASSERT_EQ(pos::AddPickedLine(db(), tile, kStore, QStringLiteral("20"), QStringLiteral("1"), false).status, pos::AddLineResult::Added);
        ASSERT_EQ(pos::AddPickedLine(db(), glaze, kStore, QStringLiteral("30"), QStringLiteral("1"), false).status, pos::AddLineResult::Added);
        pos::RetailSaleEntry sale;
        sale.businessDate = QDate(2026, 3, 3);
        sale.tender.total = 50;
        sale.tender.discount = 100;
        sale.tender.due = pos::AmountDue(50, 100);
        sale.tender.cash = 50;
        ASSERT_FALSE(pos::CheckTender(db(), sale.tender, sale.card).has_value());
        ASSERT_GT(pos::PostRetailSale(db(), sale).bseqid, 0);
    }

    // A copy of the shop changed by sql, with a record written to match: its digest holds.
    QString changedCopy(const QString& sql)
    {
        const QString copy = backups + QStringLiteral("/copy.db");
        test::CraftCopy(db(), copy, sql);
        return copy;
    }
    void restore(const QString& copy)
    {
        RestoreDatabase(db(), copy, BackupFileIn(backups, BackupTimeStamp(), QStringLiteral("恢复前的备份")));
    }
    LoginStatus logIn()
    {
        const LoginOutcome r = RunLoginSequence(Db::main(), shop->dbPath(), QStringLiteral("001"), QStringLiteral("666"));
        test::LogInAs(1);
        return r.status;
    }

    // The statement a new shop keeps for the table.
    QString built(const QString& table)
    {
        Db d(QStringLiteral("test-fresh"));
        d.ConnectDatabase(fresh);
        return StoredStatement(d, table);
    }
    QStringList rows(const QString& sql)
    {
        QStringList out;
        Query q(db(), sql);
        q.exec();
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.fieldNames().size(); ++i)
                values << q.value(i).toString();
            out << values.join(u' ');
        }
        return out;
    }
    QString errorLog()
    {
        QFile log(FailureLogPath(shop->dbPath()));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

    QString backups, fresh;
    int tile = 0, glaze = 0;
};

const QString kLines = QStringLiteral("select ID, goodsid, ywlx, total, amount from t_bill_detail order by ID");
const QString kStock = QStringLiteral("select goodsid, total, amount from t_stock order by goodsid");

}  // namespace

// The shop's report: lines lost to "on conflict replace", a sale refused by a check of the
// copy's own, takings booked as handed over by a default of its own.
TEST_F(TableDefinitionsTest, ARestoredCopyAndItsLoginTakeTheBuildsTablesWithTheirRows)
{
    const QStringList lines = rows(kLines), stock = rows(kStock);
    ASSERT_EQ(lines.size(), 4);
    ASSERT_EQ(stock, (QStringList{QStringLiteral("1 19 171"), QStringLiteral("2 19 228")}));
    const QStringList headers = rows(QStringLiteral("select ID, bseqid, ywlx, amount, qxjb from t_bill_header order by ID"));

    // The copy's lines were numbered up to 40 before some went: the counter says so.
    const QString copy = changedCopy(
        Redefined(db(), QStringLiteral("t_bill_detail"), WithConstraint(QStringLiteral("unique(goodsid, ywlx) on conflict replace")))
        + Redefined(db(), QStringLiteral("t_stock"), Replacing(QStringLiteral("total real default 0"),
                                                               QStringLiteral("total real default 0 check (total >= 17)")))
        + Redefined(db(), QStringLiteral("t_bill_header"), Replacing(QStringLiteral("qxjb integer not null default 0"),
                                                                     QStringLiteral("qxjb integer not null default 1")))
        + QStringLiteral("update sqlite_sequence set seq=40 where name='t_bill_detail';")
        // The schedule emptied after its seventh note, with a default of its own.
        + Redefined(db(), QStringLiteral("t_rc"), Replacing(QStringLiteral("mr integer default 0"), QStringLiteral("mr integer default 1")))
        + QStringLiteral("insert or replace into sqlite_sequence(name, seq) values('t_rc', 7);"));
    restore(copy);

    for (const char* table : {"t_bill_detail", "t_stock", "t_bill_header"}) {
        EXPECT_EQ(StoredStatement(db(), QLatin1String(table)).toStdString(), built(QLatin1String(table)).toStdString()) << table;
    }
    EXPECT_EQ(rows(kLines), lines);
    EXPECT_EQ(rows(kStock), stock);
    EXPECT_EQ(rows(QStringLiteral("select ID, bseqid, ywlx, amount, qxjb from t_bill_header order by ID")), headers);
    db().exec(QStringLiteral("insert into t_rc(txtime, bz) values('2026-03-04 09:00:00', '盘点')"));
    EXPECT_EQ(rows(QStringLiteral("select ID, mr from t_rc")), QStringList{QStringLiteral("8 0")});
    // Its indexes and the triggers that keep the totals came with it.
    EXPECT_FALSE(StoredStatement(db(), QStringLiteral("ix_detail_sums")).isEmpty());
    EXPECT_FALSE(StoredStatement(db(), QStringLiteral("ux_header_bseqid")).isEmpty());
    EXPECT_FALSE(StoredStatement(db(), QStringLiteral("tr_sums_d_ins")).isEmpty());

    ASSERT_EQ(logIn(), LoginStatus::LoggedIn);
    for (int i = 0; i < 4; ++i)
        ASSERT_NO_FATAL_FAILURE(sell());
    // Eight lines more, numbered after the copy's counter; 20 - 5 of each left; the till's
    // four takings not yet handed over.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_bill_detail")).toInt(), 12);
    EXPECT_EQ(db().scalar(QStringLiteral("select min(ID) from t_bill_detail where ID > 4")).toInt(), 41);
    EXPECT_EQ(rows(kStock), (QStringList{QStringLiteral("1 15 135"), QStringLiteral("2 15 180")}));
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_bill_header where qxjb=0 and ID > 2")).toInt(), 4);
    EXPECT_TRUE(test::BooksBalance(db()));
}

// A file changed where it lies (by hand, or restored by an earlier release): the login makes
// the table anew, once.
TEST_F(TableDefinitionsTest, TheLoginMakesAFilesOwnTableAsBuilt)
{
    const QStringList lines = rows(kLines);
    db().execScript(Redefined(db(), QStringLiteral("t_bill_detail"), WithConstraint(QStringLiteral("unique(goodsid, ywlx) on conflict replace"))));
    ASSERT_NE(StoredStatement(db(), QStringLiteral("t_bill_detail")), built(QStringLiteral("t_bill_detail")));

    ASSERT_EQ(logIn(), LoginStatus::LoggedIn);
    EXPECT_EQ(StoredStatement(db(), QStringLiteral("t_bill_detail")).toStdString(), built(QStringLiteral("t_bill_detail")).toStdString());
    EXPECT_EQ(rows(kLines), lines);
    EXPECT_TRUE(errorLog().contains(QStringLiteral("t_bill_detail"))) << errorLog().toStdString();
    // The next login finds nothing to do.
    EXPECT_EQ(MakeTablesAsBuilt(db()), QStringList());

    for (int i = 0; i < 4; ++i)
        ASSERT_NO_FATAL_FAILURE(sell());
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_bill_detail")).toInt(), 12);
    EXPECT_TRUE(test::BooksBalance(db()));
}

// Rows that break a rule of this build's tables: a header without its number (not null), a
// second price of one goods in one strategy (a unique index the copy dropped). The restore
// refuses the copy naming the table, and the shop is as it was. At a login the file keeps its
// own table, and the login ends saying why.
TEST_F(TableDefinitionsTest, ACopyWhoseRowsBreakTheBuildsRulesIsRefusedAndTheShopLeftAsItWas)
{
    struct Case {
        const char* table;
        QString change;
    };
    const std::vector<Case> cases = {
        {"t_bill_header",
         Redefined(db(), QStringLiteral("t_bill_header"), Replacing(QStringLiteral("bseqid integer not null"), QStringLiteral("bseqid integer")))
             + QStringLiteral("insert into t_bill_header(ywlx, amount) values('零售出库', 5);")},
        {"t_goods_price", QStringLiteral("drop index ux_goods_price; insert into t_goods_price(goodsid, jgclid, jgcl, price) "
                                         "values(1, 1, '零售价', 21), (1, 1, '零售价', 22);")},
    };
    const QString everything = QStringLiteral(
        "select (select group_concat(ID || ' ' || bseqid, ',') from t_bill_header) || ' / ' || "
        "(select group_concat(goodsid || ' ' || jgclid || ' ' || price, ',') from t_goods_price) || ' / ' || "
        "(select count(*) from t_bill_detail)");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const QString before = db().scalar(everything).toString();
        const QString statement = StoredStatement(db(), QLatin1String(c.table));
        const QString copy = changedCopy(c.change);
        try {
            restore(copy);
            ADD_FAILURE() << "restored";
        } catch (const RestoreRefused& e) {
            EXPECT_EQ(e.message().toStdString(),
                      QStringLiteral("所选文件的数据表 %1 中有数据不符合本软件的表结构，不能用来恢复").arg(QLatin1String(c.table)).toStdString());
        }
        EXPECT_EQ(db().scalar(everything).toString().toStdString(), before.toStdString());
        EXPECT_EQ(StoredStatement(db(), QLatin1String(c.table)), statement);
    }

    // The same rows in the shop's own file: the login ends in words naming the table, and the
    // file keeps its own.
    db().execScript(cases[0].change);
    const QString changed = StoredStatement(db(), QStringLiteral("t_bill_header"));
    const LoginOutcome login = RunLoginSequence(Db::main(), shop->dbPath(), QStringLiteral("001"), QStringLiteral("666"));
    EXPECT_EQ(login.status, LoginStatus::Refused);
    EXPECT_EQ(login.refusal.toStdString(),
              ("登录没有完成：整理数据（数据表结构）时出错：数据表 t_bill_header 中有数据不符合本软件的表结构（bseqid 列有空值）。"
               "请先改正该表中的这些数据，再登录。详情已记入错误日志 " + FailureLogPath(shop->dbPath())).toStdString());
    Db::main().ConnectDatabase(shop->dbPath());
    EXPECT_EQ(StoredStatement(db(), QStringLiteral("t_bill_header")), changed);
    EXPECT_TRUE(errorLog().contains(QStringLiteral("数据维护(数据表结构)失败"))) << errorLog().toStdString();
}

// What the comparison takes for a difference, on a new shop changed one way at a time, and
// what it leaves alone; whatever it finds, the tables are as built afterwards.
TEST_F(TableDefinitionsTest, EachWayATableCanDifferIsFoundAndMadeAsBuilt)
{
    struct Case {
        const char* what;
        QString change;  // run on a new shop
        QString found;   // "table (table)" for a table made anew, "table (indexes)" for its indexes alone, "" for none
    };
    Db d(QStringLiteral("test-fresh-statements"));
    d.ConnectDatabase(fresh);
    const auto redefined = [&d](const char* table, const std::function<QString(QString)>& edit) {
        return Redefined(d, QLatin1String(table), edit);
    };
    const std::vector<Case> cases = {
        {"layout, letter case and comments",
         QStringLiteral("drop table t_rc; create table T_RC(\n  \"ID\" INTEGER PRIMARY KEY AUTOINCREMENT, -- its key\n"
                        "  txtime TEXT, /* when */ bz TEXT,\n  mr INTEGER DEFAULT 0\n); create index ix_rc_txtime on t_rc(txtime);"),
         QString()},
        {"a column added by alter table, as earlier releases did",
         QStringLiteral("drop table t_rc; create table t_rc(ID integer primary key autoincrement, txtime text, bz text); "
                        "alter table t_rc add mr integer default 0; create index if not exists ix_rc_txtime on t_rc(txtime);"),
         QString()},
        {"a table the build does not make, and one it makes that the file lacks",
         QStringLiteral("create table t_stock_rule(x text unique); drop table t_ddzr;"), QString()},
        {"a page index the file lacks", QStringLiteral("drop index ix_page_kind_amount;"), QString()},
        {"collation", redefined("t_goods_class", Replacing(QStringLiteral("class varchar(50) collate nocase"), QStringLiteral("class varchar(50)"))),
         QStringLiteral("t_goods_class (table)")},
        {"not null", redefined("t_bill_header", Replacing(QStringLiteral("bseqid integer not null"), QStringLiteral("bseqid integer"))),
         QStringLiteral("t_bill_header (table)")},
        {"default", redefined("t_rc", Replacing(QStringLiteral("mr integer default 0"), QStringLiteral("mr integer default 1"))),
         QStringLiteral("t_rc (table)")},
        {"check", redefined("t_stock", WithConstraint(QStringLiteral("check (total >= 0)"))), QStringLiteral("t_stock (table)")},
        {"conflict clause", redefined("t_migration", Replacing(QStringLiteral("primary key"), QStringLiteral("primary key on conflict replace"))),
         QStringLiteral("t_migration (table)")},
        {"without rowid", redefined("t_ledger_sums", Replacing(QStringLiteral(") without rowid"), QStringLiteral(")"))),
         QStringLiteral("t_ledger_sums (table)")},
        {"a generated column made plain",
         redefined("t_goods_info", Replacing(QStringLiteral("goods text generated always as (company) virtual"), QStringLiteral("goods text"))),
         QStringLiteral("t_goods_info (table)")},
        {"autoincrement", redefined("t_log", Replacing(QStringLiteral("autoincrement"), QString())), QStringLiteral("t_log (table)")},
        {"a column of its own", QStringLiteral("alter table t_rc add x text;"), QStringLiteral("t_rc (table)")},
        {"a column missing",
         QStringLiteral("drop table t_rc; create table t_rc(ID integer primary key autoincrement, txtime text, bz text); "
                        "create index ix_rc_txtime on t_rc(txtime);"),
         QStringLiteral("t_rc (table)")},
        {"a unique index of its own", QStringLiteral("create unique index ux_line on t_bill_detail(goodsid, ywlx);"),
         QStringLiteral("t_bill_detail (indexes)")},
        {"an index made otherwise", QStringLiteral("drop index ix_log_czrq; create index ix_log_czrq on t_log(czrq, userid);"),
         QStringLiteral("t_log (indexes)")},
        {"an index missing", QStringLiteral("drop index ux_goods_price;"), QStringLiteral("t_goods_price (indexes)")},
    };
    d.close();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = shop->file(QStringLiteral("case.db"));
        QFile::remove(path);
        test::CopyFreshShop(path);
        ASSERT_NO_FATAL_FAILURE(test::RunOnFile(path, c.change));
        Db file(QStringLiteral("test-case"));
        file.ConnectDatabase(path);
        QStringList found;
        for (const TableDifference& t : DifferingTables(file))
            found << QStringLiteral("%1 (%2)").arg(t.table, t.rebuild ? QStringLiteral("table") : QStringLiteral("indexes"));
        EXPECT_EQ(found.join(QStringLiteral(", ")).toStdString(), c.found.toStdString());
        MakeTablesAsBuilt(file);
        EXPECT_TRUE(DifferingTables(file).isEmpty());
        const QString table = c.found.section(u' ', 0, 0);
        if (c.found.endsWith(QLatin1String("(table)"))) {
            EXPECT_EQ(StoredStatement(file, table).toStdString(), built(table).toStdString());
        }
    }
}
