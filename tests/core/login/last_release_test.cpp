// A shop of the last release, in a file and on a server, reaches this build's schema by a
// login alone: afterwards it has every table, column, index, view, trigger and function a
// database made new by this build has (and on a server the statement recorded with each, so
// that the next login finds them current), and its documents' figures are those it had.
//
// The shops are stored as dumps of what the last release's build made
// (tests/fixtures/last_release/: shop.sql from sqlite3's .dump, shop_pg.sql from pg_dump).
// At each release they are made anew on the release's commit, by the disabled test at the
// end of this file:
//     SYT_RELEASE_FIXTURE=$PWD/tests/fixtures/last_release ./build/tests/test_core_login
//         --gtest_also_run_disabled_tests --gtest_filter='LastRelease*WriteTheShops*'
// So a change of schema.sql that an older database needs and no migration brings (a column,
// a table, an index) fails here by name, and so does a view, trigger or function the login
// leaves as the last release made it.
#include "core/data/db.h"
#include "core/documents/purchase_receipt.h"
#include "core/documents/purchase_return.h"
#include "core/documents/sales_delivery.h"
#include "core/login/login.h"
#include "core/login/upgrade.h"
#include "core/pos/cart.h"
#include "core/pos/retail_sale.h"
#include "core/pos/settlement.h"
#include "core/util/clock.h"
#include "core/util/numbers.h"
#include "core/util/scopedhook.h"
#include "support/fixtures.h"
#include "support/pg_server.h"
#include "support/trading.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace syt;
using namespace syt::test;

namespace {

const QString kFixture = QStringLiteral(SYT_SOURCE_DIR "/tests/fixtures/last_release/");
const QString kStore = QStringLiteral("一号仓");
const QString kSupplier = QStringLiteral("佛山陶瓷厂"), kCustomer = QStringLiteral("星河装饰");
const QString kHandler = QStringLiteral("张三");
const QDate kDay(2025, 3, 10);

// What a database holds of its schema, one entry per object ("column t_jxc.totaltj",
// "view t_header", ...) with what it is made of, in the engine's own words.
using Schema = QMap<QString, QString>;

Schema FileSchema(Db& db)
{
    Schema s;
    Query objects(db, QStringLiteral("select type, name, tbl_name, sql from sqlite_master where name not like 'sqlite\\_%' escape '\\' "
                                     "order by type, name"));
    objects.exec();
    QStringList tables, indexes;
    while (objects.next()) {
        const QString type = objects.str(QStringLiteral("type")), name = objects.str(QStringLiteral("name"));
        if (type == QLatin1String("table"))
            tables << name;
        else if (type == QLatin1String("index"))
            indexes << name;
        else
            s.insert(type + u' ' + name, NormalisedSql(objects.str(QStringLiteral("sql"))));
    }
    for (const QString& t : tables) {
        s.insert(QStringLiteral("table ") + t, QString());
        Query c(db, QStringLiteral("select name, lower(type) as type, \"notnull\" as nn, dflt_value, pk, hidden from pragma_table_xinfo(:t)"));
        c.bind(QStringLiteral(":t"), t).exec();
        while (c.next())
            s.insert(QStringLiteral("column %1.%2").arg(t, c.str(QStringLiteral("name"))),
                     QStringLiteral("%1 notnull=%2 default=%3 pk=%4 hidden=%5")
                         .arg(c.str(QStringLiteral("type")), c.str(QStringLiteral("nn")), c.str(QStringLiteral("dflt_value")),
                              c.str(QStringLiteral("pk")), c.str(QStringLiteral("hidden"))));
    }
    // An index by its table, its columns in order and its condition; its text may say "if
    // not exists" where the upgrade made it.
    for (const QString& i : indexes) {
        QStringList columns;
        Query c(db, QStringLiteral("select coalesce(name, '<expr>') as name, \"desc\" as d, coll from pragma_index_xinfo(:i) "
                                   "where key order by seqno"));
        c.bind(QStringLiteral(":i"), i).exec();
        while (c.next())
            columns << QStringLiteral("%1 %2 %3").arg(c.str(QStringLiteral("name")), c.str(QStringLiteral("d")), c.str(QStringLiteral("coll")));
        const QString sql = NormalisedSql(db.scalar(QStringLiteral("select sql from sqlite_master where name=:i"), {{QStringLiteral(":i"), i}})
                                              .toString());
        const QString table = db.scalar(QStringLiteral("select tbl_name from sqlite_master where name=:i"), {{QStringLiteral(":i"), i}})
                                  .toString();
        s.insert(QStringLiteral("index ") + i, QStringLiteral("on %1 (%2)%3%4")
                                                   .arg(table, columns.join(QStringLiteral(", ")),
                                                        sql.startsWith(QLatin1String("create unique")) ? QStringLiteral(" unique")
                                                                                                       : QString(),
                                                        sql.contains(QLatin1String(" where ")) ? u' ' + sql.section(QStringLiteral(" where "), 1)
                                                                                               : QString()));
    }
    return s;
}

Schema ServerSchema(Db& db)
{
    Schema s;
    const auto read = [&](const QString& sql) {
        Query q(db, sql);
        q.exec();
        while (q.next())
            s.insert(q.value(0).toString(), q.value(1).toString());
    };
    read(QStringLiteral("select 'table ' || table_name, '' from information_schema.tables where table_schema=current_schema()"
                        " and table_type='BASE TABLE'"));
    read(QStringLiteral("select 'column ' || table_name || '.' || column_name, udt_name || ' nullable=' || is_nullable || "
                        "' default=' || coalesce(column_default, '') || ' identity=' || is_identity || ' generated=' || "
                        "coalesce(generation_expression, '') from information_schema.columns c where table_schema=current_schema() "
                        "and exists (select 1 from information_schema.tables t where t.table_schema=c.table_schema and "
                        "t.table_name=c.table_name and t.table_type='BASE TABLE')"));
    read(QStringLiteral("select 'index ' || indexname, indexdef from pg_indexes where schemaname=current_schema()"));
    read(QStringLiteral("select 'view ' || c.relname, pg_get_viewdef(c.oid) || ' -- ' || coalesce(obj_description(c.oid, 'pg_class'), '') "
                        "from pg_class c join pg_namespace n on n.oid=c.relnamespace where n.nspname=current_schema() and c.relkind='v'"));
    read(QStringLiteral("select 'trigger ' || t.tgname, pg_get_triggerdef(t.oid) || ' -- ' || coalesce(obj_description(t.oid, 'pg_trigger'), '') "
                        "from pg_trigger t join pg_class c on c.oid=t.tgrelid join pg_namespace n on n.oid=c.relnamespace "
                        "where n.nspname=current_schema() and not t.tgisinternal"));
    // The program's functions, not those of the extension citext.
    read(QStringLiteral("select 'function ' || p.proname || '(' || pg_get_function_identity_arguments(p.oid) || ')', "
                        "pg_get_functiondef(p.oid) || ' -- ' || coalesce(obj_description(p.oid, 'pg_proc'), '') "
                        "from pg_proc p join pg_namespace n on n.oid=p.pronamespace where n.nspname=current_schema() "
                        "and not exists (select 1 from pg_depend d where d.objid=p.oid and d.deptype='e')"));
    return s;
}

Schema SchemaOf(Db& db)
{
    return db.engine() == Engine::Postgres ? ServerSchema(db) : FileSchema(db);
}

// What b holds otherwise than a, one line each.
QStringList Differences(const Schema& a, const Schema& b)
{
    QStringList out;
    for (auto it = a.cbegin(); it != a.cend(); ++it) {
        if (!b.contains(it.key()))
            out << QStringLiteral("only the upgraded shop has %1").arg(it.key());
        else if (b.value(it.key()) != it.value())
            out << QStringLiteral("%1: upgraded %2\n    new %3").arg(it.key(), it.value(), b.value(it.key()));
    }
    for (auto it = b.cbegin(); it != b.cend(); ++it)
        if (!a.contains(it.key()))
            out << QStringLiteral("only a new shop has %1").arg(it.key());
    return out;
}

// Each table's rows and the sums of its number columns ("t_stock: 2 rows, total 8, amount
// 190"), to a millionth.
QMap<QString, QString> Figures(Db& db)
{
    QMap<QString, QString> out;
    for (const QString& table : db.tableNames()) {
        if (db.isView(table))
            continue;
        QStringList names;
        {
            Query probe(db, QStringLiteral("select * from %1 limit 0").arg(table));
            probe.exec();
            names = probe.fieldNames();
        }
        // The number columns, by their declared type.
        QStringList sums{QStringLiteral("count(*)")};
        QStringList summed;
        for (const QString& c : names) {
            const QString type = db.engine() == Engine::Postgres
                                     ? db.scalar(QStringLiteral("select data_type from information_schema.columns where "
                                                                "table_schema=current_schema() and table_name=:t and column_name=:c"),
                                                 {{QStringLiteral(":t"), table.toLower()}, {QStringLiteral(":c"), c.toLower()}})
                                           .toString()
                                     : db.scalar(QStringLiteral("select lower(type) from pragma_table_info(:t) where name=:c"),
                                                 {{QStringLiteral(":t"), table}, {QStringLiteral(":c"), c}})
                                           .toString();
            if (type.contains(QLatin1String("int")) || type.contains(QLatin1String("real")) || type.contains(QLatin1String("double"))
                || type.contains(QLatin1String("numeric"))) {
                sums << QStringLiteral("sum(%1)").arg(c);
                summed << c.toLower();
            }
        }
        Query q(db, QStringLiteral("select %1 from %2").arg(sums.join(QStringLiteral(", ")), table));
        q.exec();
        if (!q.next())
            continue;
        QString text = QStringLiteral("%1 rows").arg(q.value(0).toLongLong());
        for (int i = 0; i < summed.size(); ++i)
            if (!q.value(i + 1).isNull())
                text += QStringLiteral(", %1 %2").arg(summed[i], QString::number(q.value(i + 1).toDouble(), 'f', 6));
        out.insert(table.toLower(), text);
    }
    return out;
}

// The file shop of the fixture at path.
void LoadFileShop(const QString& path)
{
    QFile dump(kFixture + QStringLiteral("shop.sql"));
    ASSERT_TRUE(dump.open(QIODevice::ReadOnly)) << dump.fileName().toStdString();
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &h), SQLITE_OK);
    char* err = nullptr;
    const int rc = sqlite3_exec(h, dump.readAll().constData(), nullptr, nullptr, &err);
    const QString message = QString::fromUtf8(err ? err : "");
    sqlite3_free(err);
    // The program's files keep their journal in WAL, as the build made it.
    sqlite3_exec(h, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_close(h);
    ASSERT_EQ(rc, SQLITE_OK) << message.toStdString();
}

// psql with the test server's socket and user, on database.
QProcess* Psql(const QString& database, const QStringList& args)
{
    auto* p = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGHOST"), PgServer::instance().socketDir());
    env.insert(QStringLiteral("PGPORT"), QStringLiteral("5432"));
    env.insert(QStringLiteral("PGUSER"), PgServer::instance().user());
    env.insert(QStringLiteral("PGDATABASE"), database);
    p->setProcessEnvironment(env);
    p->setProgram(QStringLiteral("/usr/lib/postgresql/15/bin/") + args.first());
    p->setArguments(args.mid(1));
    return p;
}

// The server shop of the fixture as a new database of the test server.
void LoadServerShop(const QString& database)
{
    PgServer::instance().createEmpty(database);
    std::unique_ptr<QProcess> p(Psql(database, {QStringLiteral("psql"), QStringLiteral("-X"), QStringLiteral("-q"),
                                                QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-f"),
                                                kFixture + QStringLiteral("shop_pg.sql")}));
    p->start();
    ASSERT_TRUE(p->waitForFinished(-1));
    ASSERT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
}

class LastReleaseTest : public FileAndServerTest {
protected:
    void TearDown() override
    {
        Db::main().close();
        PgServer::instance().drop(m_release);
        FileAndServerTest::TearDown();
    }
    QString m_release = QStringLiteral("last_release_shop");
};

// The documents of the fixture, posted by the build that makes it: a purchase of two goods,
// a return of some, a delivery and a till's sale, on one day, nothing settled.
void PostTheDocuments(Db& db)
{
    ScopedHook clock(&SetClock, ClockHook([] { return QDateTime(kDay, QTime(10, 0)); }));
    AddGoods(db, QStringLiteral("抛光砖"));
    AddGoods(db, QStringLiteral("仿古砖"));
    AddWarehouse(db, kStore);
    AddPartner(db, kSupplier, QStringLiteral("厂家"));
    AddPartner(db, kCustomer, QStringLiteral("装饰公司"));
    AddEmployee(db, kHandler);
    posting::DocumentEntry e;
    e.handler = kHandler;
    e.warehouse = kStore;
    e.date = kDay;
    e.settled = QStringLiteral("0");
    e.partner = kSupplier;
    AddLine(db, posting::WorkTable::BuyRk, 1, 10, 20, kStore);
    AddLine(db, posting::WorkTable::BuyRk, 2, 5, 30, kStore);
    ASSERT_GT(documents::PostPurchaseReceipt(db, e), 0);
    AddLine(db, posting::WorkTable::BuyTh, 1, 1, 20, kStore);
    ASSERT_GT(documents::PostPurchaseReturn(db, e), 0);
    e.partner = kCustomer;
    AddLine(db, posting::WorkTable::SaleCk, 1, 4, 35, kStore);
    ASSERT_GT(documents::PostSalesDelivery(db, e), 0);
    ASSERT_EQ(pos::AddPickedLine(db, 2, kStore, QStringLiteral("50"), QStringLiteral("2"), false).status, pos::AddLineResult::Added);
    pos::RetailSaleEntry sale;
    sale.businessDate = kDay;
    sale.tender.total = 100;
    sale.tender.discount = 100;
    sale.tender.due = pos::AmountDue(100, 100);
    sale.tender.cash = 100;
    ASSERT_FALSE(pos::CheckTender(db, sale.tender, sale.card).has_value());
    ASSERT_GT(pos::PostRetailSale(db, sale).bseqid, 0);
}

}  // namespace

TEST_F(LastReleaseTest, AShopOfTheLastReleaseReachesThisBuildsSchemaByALogin)
{
    const QString file = QDir(m_dir.path()).filePath(QStringLiteral("release.db"));
    ASSERT_NO_FATAL_FAILURE(LoadFileShop(file));
    ASSERT_NO_FATAL_FAILURE(LoadServerShop(m_release));
    const QString freshFile = m_file.path();
    m_file.close();
    m_pg.close();
    const struct {
        const char* engine;
        QString address;
        QString fresh;
    } shops[] = {{"file", file, freshFile}, {"server", PgServer::instance().address(m_release), PgServer::instance().address(m_server)}};
    for (const auto& shop : shops) {
        SCOPED_TRACE(shop.engine);
        // A new shop after its first login (which records the migrations it needs none of).
        Schema fresh;
        {
            const LoginOutcome login = RunLoginSequence(Db::main(), shop.fresh, QStringLiteral("001"), QStringLiteral("666"));
            ASSERT_EQ(login.status, LoginStatus::LoggedIn) << login.error.toStdString();
            fresh = SchemaOf(Db::main());
            Db::main().close();
        }
        QMap<QString, QString> before;
        {
            Db release(QStringLiteral("last-release-before"));
            release.ConnectDatabase(shop.address);
            before = Figures(release);
        }
        ASSERT_FALSE(before.isEmpty());
        const LoginOutcome login = RunLoginSequence(Db::main(), shop.address, QStringLiteral("001"), QStringLiteral("666"));
        ASSERT_EQ(login.status, LoginStatus::LoggedIn) << login.error.toStdString();
        EXPECT_TRUE(login.migrationFailed.isEmpty()) << login.migrationFailed.toStdString();
        Db& db = Db::main();

        EXPECT_EQ(Differences(SchemaOf(db), fresh).join(u'\n').toStdString(), "");

        // The documents' figures: as they were, table by table (but the login's own record of
        // its steps and its log), and as worked out by hand.
        // Goods tracking's kinds are counted anew in whole cents (kind-sums-in-cents): 15 - 1 + 4 + 2
        // pieces and 350 - 20 + 140 + 100 yuan, in four kinds of one month.
        const QMap<QString, QString> after = Figures(db);
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            if (it.key() != QLatin1String("t_migration") && it.key() != QLatin1String("t_log") &&
                it.key() != QLatin1String("t_kind_sums")) {
                EXPECT_EQ(after.value(it.key()).toStdString(), it.value().toStdString()) << it.key().toStdString();
            }
        EXPECT_EQ(after.value(QStringLiteral("t_kind_sums")).toStdString(),
                  "4 rows, n 5.000000, total 2000.000000, amount 57000.000000");
        const auto amountOf = [&db](const QString& ywlx) {
            return db.scalar(QStringLiteral("select sum(amount) from t_bill_header where ywlx=:k"), {{QStringLiteral(":k"), ywlx}})
                .toDouble();
        };
        EXPECT_EQ(amountOf(posting::ywlx::PurchaseReceipt()), 350.0);  // 10 x 20 + 5 x 30
        EXPECT_EQ(amountOf(posting::ywlx::PurchaseReturn()), -20.0);   // 1 x 20, kept as a negative amount
        EXPECT_EQ(amountOf(posting::ywlx::SalesDelivery()), 140.0);    // 4 x 35
        EXPECT_EQ(amountOf(posting::ywlx::RetailSale()), 100.0);       // 2 x 50
        EXPECT_EQ(StockRowOf(db, 1).total, 5.0);                        // 10 - 1 - 4
        EXPECT_EQ(StockRowOf(db, 2).total, 3.0);                        // 5 - 2
        // The kept buckets of the purchases, as bill_sums reads them back.
        Query sums(db, QStringLiteral("select k, total, amount from bill_sums(:k, 'g', '2025-03-01 00:00:00', '2025-03-31 23:59:59') "
                                      "order by k"));
        sums.bind(QStringLiteral(":k"), posting::ywlx::PurchaseReceipt()).exec();
        QStringList rows;
        while (sums.next())
            rows << QStringLiteral("%1: %2, %3").arg(sums.value(0).toLongLong()).arg(sums.value(1).toDouble()).arg(sums.value(2).toDouble());
        EXPECT_EQ(rows.join(QStringLiteral("; ")).toStdString(), "1: 10, 200; 2: 5, 150");

        // The next login finds everything current.
        EXPECT_FALSE(EnsureSchemaObjects(db));
        db.close();
    }
}

// Writes the fixture of this build (see the top of the file) into $SYT_RELEASE_FIXTURE.
TEST_F(LastReleaseTest, DISABLED_WriteTheShopsOfThisBuild)
{
    const QString dir = qEnvironmentVariable("SYT_RELEASE_FIXTURE");
    ASSERT_FALSE(dir.isEmpty()) << "SYT_RELEASE_FIXTURE names the folder to write";
    for (Db* db : {&m_file, &m_pg}) {
        ASSERT_NO_FATAL_FAILURE(PostTheDocuments(*db));
    }
    const QString file = m_file.path();
    m_file.close();
    m_pg.close();
    QProcess dump;
    dump.setProgram(QStringLiteral("sqlite3"));
    dump.setArguments({file, QStringLiteral(".dump")});
    dump.setStandardOutputFile(QDir(dir).filePath(QStringLiteral("shop.sql")));
    dump.start();
    ASSERT_TRUE(dump.waitForFinished(-1));
    ASSERT_EQ(dump.exitCode(), 0);
    std::unique_ptr<QProcess> p(Psql(m_server, {QStringLiteral("pg_dump"), QStringLiteral("--no-owner"), QStringLiteral("--no-privileges"),
                                                 QStringLiteral("--file"), QDir(dir).filePath(QStringLiteral("shop_pg.sql"))}));
    p->start();
    ASSERT_TRUE(p->waitForFinished(-1));
    ASSERT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
}
