// The shop of every release since the first that ran on a server, in a file and on a server,
// reaches this build's schema by one login: afterwards it has every table, column, index,
// view, trigger and function a shop made new by this build has (and on a server the
// statement recorded with each, so that the next login finds them current), its documents'
// figures are those it had, and the totals the login keeps of them are right.
//
// The shops are dumps of what each release's own build made: a new shop, its first login and
// a few documents (tests/fixtures/releases/<release>/: shop.sql from sqlite3's .dump,
// shop_pg.sql from pg_dump; the README there says which release each is). The file pass
// upgrades every release's file, the server pass (OnPg) every release's server database. The
// next release's shops are made on its commit by scripts/release-fixture.sh, and this test
// takes up every folder there.
// So a change of schema.sql that an older database needs and no migration brings (a column,
// a table, an index) fails here by name for each release that lacks it, and so does a view,
// trigger or function the login leaves as a release made it.
#include "core/data/writerguard.h"
#include "core/data/db.h"
#include "core/data/keptsql.h"
#include "core/data/release.h"
#include "core/data/schemaobjects.h"
#include "core/data/schemastate.h"
#include "core/data/tabledefinitions.h"
#include "core/login/keptcheck.h"
#include "core/login/kepttotals.h"
#include "core/login/login.h"
#include "core/login/upgrade.h"
#include "core/posting/kinds.h"
#include "core/reports/finance_reports.h"
#include "core/util/scopedhook.h"
#include "support/books.h"
#include "support/fixtures.h"
#include "support/old_shop.h"
#include "support/pg_server.h"
#include "support/trading.h"
#include "support/waits.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <string>
#include <vector>

using namespace syt;
using namespace syt::test;

namespace {

const QString kReleases = QStringLiteral(SYT_SOURCE_DIR "/tests/fixtures/releases/");

// The releases' folders, by name.
std::vector<std::string> ReleaseNames()
{
    std::vector<std::string> names;
    for (const QString& name : QDir(kReleases).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        names.push_back(name.toStdString());
    return names;
}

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
    const auto read = [&](const QString& sql, bool normalised = false) {
        Query q(db, sql);
        q.exec();
        while (q.next())
            s.insert(q.value(0).toString(), normalised ? NormalisedSql(q.value(1).toString()) : q.value(1).toString());
    };
    // A view, trigger or function as the file's are compared: its statement normalised, with
    // the statement recorded beside it (not the digest of the server's own text, which keeps
    // the layout an earlier build wrote).
    const QString recorded = QStringLiteral("split_part(coalesce(obj_description(%1), ''), chr(10), 1)");
    read(QStringLiteral("select 'table ' || table_name, '' from information_schema.tables where table_schema=current_schema()"
                        " and table_type='BASE TABLE'"));
    read(QStringLiteral("select 'column ' || table_name || '.' || column_name, udt_name || ' nullable=' || is_nullable || "
                        "' default=' || coalesce(column_default, '') || ' identity=' || is_identity || ' generated=' || "
                        "coalesce(generation_expression, '') from information_schema.columns c where table_schema=current_schema() "
                        "and exists (select 1 from information_schema.tables t where t.table_schema=c.table_schema and "
                        "t.table_name=c.table_name and t.table_type='BASE TABLE')"));
    read(QStringLiteral("select 'index ' || indexname, indexdef from pg_indexes where schemaname=current_schema()"));
    read(QStringLiteral("select 'view ' || c.relname, pg_get_viewdef(c.oid) || ' -- ' || %1 "
                        "from pg_class c join pg_namespace n on n.oid=c.relnamespace where n.nspname=current_schema() and c.relkind='v'")
             .arg(recorded.arg(QStringLiteral("c.oid, 'pg_class'"))),
         true);
    read(QStringLiteral("select 'trigger ' || t.tgname, pg_get_triggerdef(t.oid) || ' -- ' || %1 "
                        "from pg_trigger t join pg_class c on c.oid=t.tgrelid join pg_namespace n on n.oid=c.relnamespace "
                        "where n.nspname=current_schema() and not t.tgisinternal")
             .arg(recorded.arg(QStringLiteral("t.oid, 'pg_trigger'"))),
         true);
    // The program's functions, not those of the extension citext.
    read(QStringLiteral("select 'function ' || p.proname || '(' || pg_get_function_identity_arguments(p.oid) || ')', "
                        "pg_get_functiondef(p.oid) || ' -- ' || %1 "
                        "from pg_proc p join pg_namespace n on n.oid=p.pronamespace where n.nspname=current_schema() "
                        "and not exists (select 1 from pg_depend d where d.objid=p.oid and d.deptype='e')")
             .arg(recorded.arg(QStringLiteral("p.oid, 'pg_proc'"))),
         true);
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


// The rows of a statement, each as its values joined by ", ", sorted.
QStringList RowsOf(Db& db, const QString& sql)
{
    QStringList rows;
    Query q(db, sql);
    q.exec();
    while (q.next()) {
        QStringList values;
        for (int i = 0; i < q.fieldNames().size(); ++i)
            values << q.value(i).toString();
        rows << values.join(QStringLiteral(", "));
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The release's file shop, from its dump, at path.
void LoadFileShop(const QString& dump, const QString& path)
{
    QFile file(dump);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << dump.toStdString();
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &h), SQLITE_OK);
    // A release that holds its tables to the writers' rule dumps them with it: loaded as that
    // release writes them.
    RegisterShopFunctions(h);
    char* err = nullptr;
    const int rc = sqlite3_exec(h, file.readAll().constData(), nullptr, nullptr, &err);
    const QString message = QString::fromUtf8(err ? err : "");
    sqlite3_free(err);
    // The program's files keep their journal in WAL, as the build made it.
    sqlite3_exec(h, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_close(h);
    ASSERT_EQ(rc, SQLITE_OK) << message.toStdString();
}

// The release's server shop, from its dump, as a new database of the test server.
void LoadServerShop(const QString& dump, const QString& database)
{
    PgServer::instance().createEmpty(database);
    QProcess psql;
    psql.setProgram(QStringLiteral("/usr/lib/postgresql/15/bin/psql"));
    psql.setArguments({QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                       QStringLiteral("--dbname=") + PgServer::instance().address(database), QStringLiteral("-f"), dump});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGOPTIONS"), QStringLiteral("-c %1=%2").arg(WriterGenerationSetting(), WriterGenerationValue()));
    psql.setProcessEnvironment(env);
    psql.start();
    ASSERT_TRUE(psql.waitForFinished(kHangGuardMs));
    ASSERT_EQ(psql.exitCode(), 0) << psql.readAllStandardError().toStdString();
}

// The release git names for a commit of this tree: the date of the commit and the commit
// ("2026-12-16-031ed81"); empty where git does not know it (a tree without git).
QString ReleaseOfCommit(const QString& commit)
{
    QProcess git;
    git.start(QStringLiteral("git"), {QStringLiteral("-C"), QStringLiteral(SYT_SOURCE_DIR), QStringLiteral("log"), QStringLiteral("-1"),
                                      QStringLiteral("--format=%cs-%h"), QStringLiteral("--abbrev=7"), commit});
    if (!git.waitForFinished(kHangGuardMs) || git.exitCode() != 0)
        return {};
    return QString::fromUtf8(git.readAllStandardOutput()).trimmed();
}

// A release's shop on the engine of the pass, beside a new shop of this build.
class ReleaseUpgradeTest : public ::testing::TestWithParam<std::string> {
protected:
    void TearDown() override
    {
        Db::main().close();
        if (OnServer())
            PgServer::instance().drop(kDatabase);
    }
    const QString kDatabase = QStringLiteral("release_shop");
};

// The kept totals of the fixtures' documents (the writer of tests/core/releases posts them
// on 2025-03-10: a purchase of 10 x 20 and 5 x 30 from 佛山陶瓷厂, a return of 1 x 20 to it,
// a delivery of 4 x 35 to 星河装饰 and a till's sale of 2 x 50, nothing settled), as a
// release's own triggers kept them or the login built them where the release had none.
struct KeptCase {
    const char* what;
    QString sql;
    QStringList rows;  // sorted
};

std::vector<KeptCase> KeptCases()
{
    return {
        // The partners' statement buckets in whole millionths: amount, settled, open, discount.
        {"ledger sums",
         QStringLiteral("select l.ywlx, l.grain, l.yf, c.companyinfo, l.n, l.amount, l.yjs, l.wjs, l.yhje "
                        "from t_ledger_sums l join t_company_info c on c.companyid=l.k"),
         {QStringLiteral("购进入库, m, 2025-03, 佛山陶瓷厂, 1, 350000000, 0, 350000000, 0"),
          QStringLiteral("购进入库, y, 2025, 佛山陶瓷厂, 1, 350000000, 0, 350000000, 0"),
          QStringLiteral("购进退货, m, 2025-03, 佛山陶瓷厂, 1, -20000000, 0, -20000000, 0"),  // a return is kept negative
          QStringLiteral("购进退货, y, 2025, 佛山陶瓷厂, 1, -20000000, 0, -20000000, 0"),
          QStringLiteral("销售出库, m, 2025-03, 星河装饰, 1, 140000000, 0, 140000000, 0"),
          QStringLiteral("销售出库, y, 2025, 星河装饰, 1, 140000000, 0, 140000000, 0")}},
        // Each kind's lines in the month: count, quantity and amount in whole cents (counted
        // anew so by the login where the release kept them in yuan).
        {"kind sums",
         QStringLiteral("select ywlx, yf, n, total, amount from t_kind_sums"),
         {QStringLiteral("购进入库, 2025-03, 2, 1500, 35000"), QStringLiteral("购进退货, 2025-03, 1, -100, -2000"),
          QStringLiteral("销售出库, 2025-03, 1, 400, 14000"), QStringLiteral("零售出库, 2025-03, 1, 200, 10000")}},
        // The till's takings of the month by its operator (the administrator): count,
        // amount, cash, customers.
        {"takings",
         QStringLiteral("select ywlx, yf, k, n, amount, xjje, kdsl from t_header_sums where dim='u' and grain='m'"),
         {QStringLiteral("零售出库, 2025-03, 1, 1, 100, 100, 1")}},
        // What each partner is owed or owes: payable and its open part, receivable and its
        // open part.
        {"partner totals",
         QStringLiteral("select companyinfo, amountyf, yfwjs, amountys, yswjs from t_company_info "
                        "where companyinfo in ('佛山陶瓷厂', '星河装饰')"),
         {QStringLiteral("佛山陶瓷厂, 330, 330, 0, 0"), QStringLiteral("星河装饰, 0, 0, 140, 140")}},
        // The goods buckets of the purchases, as bill_sums reads them back: goods, quantity,
        // amount.
        {"goods buckets",
         QStringLiteral("select k, total, amount from bill_sums('购进入库', 'g', '2025-03-01 00:00:00', '2025-03-31 23:59:59')"),
         {QStringLiteral("1, 10, 200"), QStringLiteral("2, 5, 150")}},
    };
}

}  // namespace

TEST_P(ReleaseUpgradeTest, OneLoginBringsItsShopToThisBuildsSchemaWithItsFigures)
{
    const QString folder = kReleases + QString::fromStdString(GetParam()) + u'/';
    // A new shop of this build after its first login (which records the migrations it needs
    // none of), in the program folder the release's shop then logs in from.
    TempShop shop(false);
    Schema fresh;
    {
        const LoginOutcome login = RunLoginSequence(Db::main(), shop.dbPath(), QStringLiteral("001"), QStringLiteral("666"));
        ASSERT_EQ(login.status, LoginStatus::LoggedIn) << login.error.toStdString();
        fresh = SchemaOf(Db::main());
        Db::main().close();
    }
    QString address;
    if (OnServer()) {
        ASSERT_NO_FATAL_FAILURE(LoadServerShop(folder + QStringLiteral("shop_pg.sql"), kDatabase));
        address = PgServer::instance().address(kDatabase);
    } else {
        address = shop.file(QStringLiteral("release.db"));
        ASSERT_NO_FATAL_FAILURE(LoadFileShop(folder + QStringLiteral("shop.sql"), address));
    }
    QMap<QString, QString> before;
    QMap<QString, QString> pagesBefore;
    {
        Db release(QStringLiteral("release-before"));
        release.ConnectDatabase(address);
        before = Figures(release);
        pagesBefore = TablePages(release);
    }
    ASSERT_FALSE(before.isEmpty());

    const LoginOutcome login = RunLoginSequence(Db::main(), address, QStringLiteral("001"), QStringLiteral("666"));
    ASSERT_EQ(login.status, LoginStatus::LoggedIn) << login.error.toStdString();
    EXPECT_TRUE(login.migrationFailed.isEmpty()) << login.migrationFailed.toStdString();
    Db& db = Db::main();

    // Upgraded by this build: its generation recorded, and the release that recorded it, as
    // git names the commit it was built from (a tree without git records none).
    EXPECT_EQ(SchemaGenerationOf(db), kSchemaGeneration);
    const QString release = SchemaReleaseOf(db);
    EXPECT_EQ(release, BuildRelease());
    if (!ReleaseOfCommit(QStringLiteral("HEAD")).isEmpty()) {
        EXPECT_FALSE(release.isEmpty());
        EXPECT_EQ(release.toStdString(), ReleaseOfCommit(release.section(u'-', 3)).toStdString());
    }

    // Nothing an earlier release made and this build does not is left: on a server the bucket
    // helpers its trigger functions called and the functions only a former bill_sums called.
    const QStringList differences = Differences(SchemaOf(db), fresh);
    EXPECT_TRUE(differences.isEmpty()) << differences.join(u'\n').toStdString();

    // No table of the release's shop differs from this build's definition, so the login made
    // none anew: each table the shop had is where it was in the file.
    QStringList differing;
    for (const TableDifference& d : DifferingTables(db))
        differing << d.table + QStringLiteral(": ") + d.what;
    EXPECT_TRUE(differing.isEmpty()) << differing.join(u'\n').toStdString();
    const QMap<QString, QString> pagesAfter = TablePages(db);
    for (auto it = pagesBefore.cbegin(); it != pagesBefore.cend(); ++it)
        if (pagesAfter.contains(it.key())) {
            EXPECT_EQ(pagesAfter.value(it.key()).toStdString(), it.value().toStdString()) << "made anew: " << it.key().toStdString();
        }

    // The documents' figures: as they were, table by table (but the login's own record of
    // its steps, its log and what the database records of itself, and goods tracking's kinds,
    // now kept in cents), and the kept totals as worked out by hand.
    const QMap<QString, QString> after = Figures(db);
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (it.key() != QLatin1String("t_migration") && it.key() != QLatin1String("t_log") &&
            it.key() != QLatin1String("t_schema_state") && it.key() != QLatin1String("t_kind_sums")) {
            EXPECT_EQ(after.value(it.key()).toStdString(), it.value().toStdString()) << it.key().toStdString();
        }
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
    for (const KeptCase& c : KeptCases()) {
        const QStringList rows = RowsOf(db, c.sql);
        EXPECT_TRUE(rows == c.rows) << c.what << ":\n" << rows.join(u'\n').toStdString() << "\nwhere by hand:\n"
                                    << c.rows.join(u'\n').toStdString();
    }

    // The next login finds everything current.
    EXPECT_FALSE(EnsureSchemaObjects(db));
}

namespace {

// The release's shop, loaded on the engine of the pass; its address.
QString LoadRelease(const std::string& release, const TempShop& shop, const QString& database,
                    const QString& name = QStringLiteral("shop"))
{
    const QString folder = kReleases + QString::fromStdString(release) + u'/';
    if (OnServer()) {
        LoadServerShop(folder + name + QStringLiteral("_pg.sql"), database);
        return PgServer::instance().address(database);
    }
    const QString address = shop.file(QStringLiteral("release.db"));
    LoadFileShop(folder + name + QStringLiteral(".sql"), address);
    return address;
}

LoginStatus LogInAt(const QString& address)
{
    const LoginOutcome login = RunLoginSequence(Db::main(), address, QStringLiteral("001"), QStringLiteral("666"));
    EXPECT_TRUE(login.migrationFailed.isEmpty()) << login.migrationFailed.toStdString();
    return login.status;
}

// What the release's own login made of its kept tables' triggers (and, on a server, of their
// functions and the helpers they call), as its dump holds them: its statements, in order.
QStringList ReleaseKeptTriggers(const std::string& release)
{
    const QString folder = kReleases + QString::fromStdString(release) + u'/';
    QFile f(folder + (OnServer() ? QStringLiteral("shop_pg.sql") : QStringLiteral("shop.sql")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString dump = QString::fromUtf8(f.readAll());
    QStringList out;
    if (OnServer()) {
        // pg_dump: each function a statement ending "$$;", each trigger one line.
        static const QRegularExpression function(QStringLiteral("^CREATE FUNCTION public\\.((tr|kept)_\\w+)\\(.*?^\\$\\$;$"),
                                                 QRegularExpression::MultilineOption | QRegularExpression::DotMatchesEverythingOption);
        for (auto it = function.globalMatch(dump); it.hasNext();)
            out << it.next().captured(0).replace(QStringLiteral("CREATE FUNCTION"), QStringLiteral("CREATE OR REPLACE FUNCTION"));
        static const QRegularExpression trigger(QStringLiteral("^CREATE TRIGGER (\\w+) .* ON public\\.(\\w+) .*;$"),
                                                QRegularExpression::MultilineOption);
        for (auto it = trigger.globalMatch(dump); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            if (!KeptTableOfTrigger(m.captured(1)).isEmpty())
                out << QStringLiteral("drop trigger if exists %1 on %2").arg(m.captured(1), m.captured(2)) << m.captured(0);
        }
        return out;
    }
    static const QRegularExpression trigger(QStringLiteral("^CREATE TRIGGER (\\w+) .*?^end;$"),
                                            QRegularExpression::MultilineOption | QRegularExpression::DotMatchesEverythingOption |
                                                QRegularExpression::CaseInsensitiveOption);
    for (auto it = trigger.globalMatch(dump); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (!KeptTableOfTrigger(m.captured(1)).isEmpty())
            out << QStringLiteral("drop trigger if exists %1").arg(m.captured(1)) << m.captured(0);
    }
    return out;
}

// The kept tables of the fixtures' documents and of one more purchase line of 1 x 20.00 of
// goods 1 from 佛山陶瓷厂 on 2025-03-12, open in full.
std::vector<KeptCase> KeptCasesWithOneMorePurchase()
{
    std::vector<KeptCase> cases = KeptCases();
    const auto replace = [](KeptCase& c, const QString& from, const QString& to) {
        c.rows.replaceInStrings(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(from) + u'$'), to);
        std::sort(c.rows.begin(), c.rows.end());
    };
    for (KeptCase& c : cases) {
        const QString what = QString::fromLatin1(c.what);
        if (what == QLatin1String("ledger sums")) {
            replace(c, QStringLiteral("购进入库, m, 2025-03, 佛山陶瓷厂, 1, 350000000, 0, 350000000, 0"),
                    QStringLiteral("购进入库, m, 2025-03, 佛山陶瓷厂, 2, 370000000, 0, 370000000, 0"));
            replace(c, QStringLiteral("购进入库, y, 2025, 佛山陶瓷厂, 1, 350000000, 0, 350000000, 0"),
                    QStringLiteral("购进入库, y, 2025, 佛山陶瓷厂, 2, 370000000, 0, 370000000, 0"));
        } else if (what == QLatin1String("kind sums")) {
            replace(c, QStringLiteral("购进入库, 2025-03, 2, 1500, 35000"), QStringLiteral("购进入库, 2025-03, 3, 1600, 37000"));
        } else if (what == QLatin1String("goods buckets")) {
            replace(c, QStringLiteral("1, 10, 200"), QStringLiteral("1, 11, 220"));
        }
    }
    // The partners' totals are the posting's own, not a trigger's: the line below is no posting.
    cases.erase(std::remove_if(cases.begin(), cases.end(), [](const KeptCase& c) { return QLatin1String(c.what) == QLatin1String("partner totals"); }),
                cases.end());
    return cases;
}

void ExpectKept(Db& db, const std::vector<KeptCase>& cases)
{
    for (const KeptCase& c : cases) {
        const QStringList rows = RowsOf(db, c.sql);
        EXPECT_TRUE(rows == c.rows) << c.what << ":\n" << rows.join(u'\n').toStdString() << "\nwhere by hand:\n"
                                    << c.rows.join(u'\n').toStdString();
    }
}

// A purchase line of 1 x 20.00 as a posting writes it: the line, then its header.
void PostOnePurchaseLine(Db& db)
{
    Transaction t(db);
    const int company = db.scalar(QStringLiteral("select companyid from t_company_info where companyinfo='佛山陶瓷厂'")).toInt();
    const qint64 bseqid = db.scalar(QStringLiteral("select coalesce(max(bseqid), 0) + 1 from t_bill_header")).toLongLong();
    const Params p = {{QStringLiteral(":b"), bseqid}, {QStringLiteral(":c"), company}, {QStringLiteral(":k"), posting::ywlx::PurchaseReceipt()},
                      {QStringLiteral(":f"), QStringLiteral("2025-03-12 00:00:00")}};
    db.exec(QStringLiteral("insert into t_bill_detail(bseqid, ywlx, fsrq, goodsid, companyid, userid, jbrid, total, amount, price, cb, ml, jjtc) "
                           "values(:b, :k, :f, 1, :c, 1, 1, 1, 20, 20, 0, 0, 0)"),
            p);
    db.exec(QStringLiteral("insert into t_bill_header(bseqid, ywlx, fsrq, companyid, userid, jbrid, amount, yjs, wjs, yhje) "
                           "values(:b, :k, :f, :c, 1, 1, 20, 0, 20, 0)"),
            p);
    t.commit();
}

}  // namespace

// A shop that two builds log in to: this build's login, then a release's login (its own
// kept tables' triggers put back over this build's, as its login made them), a purchase kept
// by those, then this build's login again: every kept table counts the lines as this build's
// rules count them (the figures worked out by hand), and nothing is left to count.
TEST_P(ReleaseUpgradeTest, AnEarlierBuildsLoginBetweenTwoOfThisBuildLeavesNoFigureWrong)
{
    TempShop shop(false);
    const QString address = LoadRelease(GetParam(), shop, kDatabase);
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(LogInAt(address), LoginStatus::LoggedIn);
    Db::main().close();

    const QStringList earlier = ReleaseKeptTriggers(GetParam());
    ASSERT_FALSE(earlier.isEmpty());
    {
        Db other(QStringLiteral("earlier-build"));
        other.ConnectDatabase(address);
        for (const QString& sql : earlier) {
            try {
                Transaction t(other);
                other.execScript(sql);
                t.commit();
            } catch (const DbError&) {
                // A helper this build makes otherwise (another result type) stays this build's.
                ASSERT_TRUE(OnServer() && !sql.contains(QLatin1String(" tr_"))) << sql.toStdString();
            }
        }
        PostOnePurchaseLine(other);
    }

    ASSERT_EQ(LogInAt(address), LoginStatus::LoggedIn);
    Db& db = Db::main();
    ExpectKept(db, KeptCasesWithOneMorePurchase());
    EXPECT_TRUE(KeptTablesToCount(db).isEmpty());
    EXPECT_FALSE(EnsureSchemaObjects(db));
}

namespace {

const std::string kPreviousRelease = "2026-12-16-031ed81";

// What the previous release's login makes of the named objects where it finds this build's,
// as its dump holds them: on a server each function with the statement and digest it records
// as its comment (its triggers are this build's, which it leaves); on a file each trigger.
QStringList PreviousReleaseObjects(const QStringList& names, const std::string& release = kPreviousRelease)
{
    QFile f(kReleases + QString::fromStdString(release) + (OnServer() ? QStringLiteral("/shop_pg.sql") : QStringLiteral("/shop.sql")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString dump = QString::fromUtf8(f.readAll());
    QStringList out;
    for (const QString& name : names) {
        if (OnServer()) {
            const QRegularExpression function(QStringLiteral("^CREATE FUNCTION public\\.%1\\(.*?\\$_?\\$;$").arg(name),
                                              QRegularExpression::MultilineOption | QRegularExpression::DotMatchesEverythingOption);
            const QRegularExpression comment(QStringLiteral("^COMMENT ON FUNCTION public\\.%1\\([^)]*\\) IS '(?:[^']|'')*';$").arg(name),
                                             QRegularExpression::MultilineOption);
            out << function.match(dump).captured(0).replace(QStringLiteral("CREATE FUNCTION"), QStringLiteral("CREATE OR REPLACE FUNCTION"))
                << comment.match(dump).captured(0);
        } else {
            const QRegularExpression trigger(QStringLiteral("^CREATE TRIGGER %1 .*?^end;$").arg(name),
                                             QRegularExpression::MultilineOption | QRegularExpression::DotMatchesEverythingOption |
                                                 QRegularExpression::CaseInsensitiveOption);
            out << QStringLiteral("drop trigger if exists %1").arg(name) << trigger.match(dump).captured(0);
        }
    }
    return out;
}

// The previous release's shop after one login of this build, the named objects then put back
// as that release's login puts them back, and a purchase it posts meanwhile: 1 x 3.644
// (抛光砖 from 佛山陶瓷厂 on 2025-03-12), paid as its footer showed it (3.64) and the 0.004
// under it left open, as that release left it.
class PreviousReleaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        address = LoadRelease(kPreviousRelease, shop, kDatabase);
        ASSERT_FALSE(HasFailure());
        ASSERT_EQ(LogInAt(address), LoginStatus::LoggedIn);
        Db::main().close();
    }
    void TearDown() override
    {
        Db::main().close();
        if (OnServer())
            PgServer::instance().drop(kDatabase);
    }
    // The objects put back (as the release made them) and the purchase posted by the previous
    // release's program.
    void previousReleaseLogsInAndPosts(const QStringList& objects, const std::string& release = kPreviousRelease)
    {
        const QStringList statements = PreviousReleaseObjects(objects, release);
        ASSERT_EQ(statements.size(), 2 * objects.size());
        Db other(QStringLiteral("previous-release"));
        other.ConnectDatabase(address);
        for (const QString& sql : statements) {
            ASSERT_FALSE(sql.isEmpty());
            Transaction t(other);
            other.execScript(sql);
            t.commit();
        }
        // Of what it put back, what it makes otherwise than this build (the first named among them).
        QStringList stale;
        for (const SchemaObject& o : StaleSchemaObjects(other))
            stale << o.name;
        ASSERT_TRUE(stale.contains(objects.first())) << stale.join(u' ').toStdString();
        for (const QString& name : stale)
            ASSERT_TRUE(objects.contains(name)) << name.toStdString();
        Transaction t(other);
        const int company = other.scalar(QStringLiteral("select companyid from t_company_info where companyinfo='佛山陶瓷厂'")).toInt();
        const qint64 bseqid = other.scalar(QStringLiteral("select coalesce(max(bseqid), 0) + 1 from t_bill_header")).toLongLong();
        const Params p = {{QStringLiteral(":b"), bseqid}, {QStringLiteral(":c"), company},
                          {QStringLiteral(":k"), posting::ywlx::PurchaseReceipt()}, {QStringLiteral(":f"), QStringLiteral("2025-03-12 00:00:00")}};
        other.exec(QStringLiteral("insert into t_bill_detail(bseqid, ywlx, fsrq, goodsid, companyid, userid, jbrid, total, amount, price, cb, ml, jjtc) "
                                  "values(:b, :k, :f, 1, :c, 1, 1, 1, 3.644, 3.644, 0, 0, 0)"),
                   p);
        other.exec(QStringLiteral("insert into t_bill_header(bseqid, ywlx, fsrq, companyid, userid, jbrid, amount, yjs, wjs, yhje) "
                                  "values(:b, :k, :f, :c, 1, 1, 3.644, 3.64, 0.004, 0)"),
                   p);
        t.commit();
    }
    QStringList ledger()
    {
        return RowsOf(Db::main(), QStringLiteral("select l.ywlx, l.grain, l.yf, c.companyinfo, l.n, l.amount, l.yjs, l.wjs, l.yhje "
                                                 "from t_ledger_sums l join t_company_info c on c.companyid=l.k where l.ywlx='购进入库'"));
    }

    TempShop shop{false};
    QString address;
    const QString kDatabase = QStringLiteral("previous_release_shop");
};

}  // namespace

// The release before this build logs in between (2026-12-16, whose statement buckets read a
// rest under half a cent as settled): its login makes their rules its own again (on a server
// their trigger functions, on a file their triggers) and counts its purchase by them; this
// build's next login counts the buckets anew, says so, and every kept table is its lines and
// headers counted by this build.
TEST_F(PreviousReleaseTest, ItsStatementRulesPutBackAreCountedAnewAtTheNextLogin)
{
    ASSERT_NO_FATAL_FAILURE(previousReleaseLogsInAndPosts(
        OnServer() ? QStringList{QStringLiteral("tr_lsums_ins"), QStringLiteral("tr_lsums_del")}
                   : QStringList{QStringLiteral("tr_lsums_ins"), QStringLiteral("tr_lsums_del"), QStringLiteral("tr_lsums_upd_old"),
                                 QStringLiteral("tr_lsums_upd_new")},
        "2026-12-16-6a4a103"));
    // Its rule read the rest of 0.004 as settled: 350.00 open, the earlier 350.00 receipt's.
    Db::main().ConnectDatabase(address);
    ASSERT_TRUE(ledger().contains(QStringLiteral("购进入库, m, 2025-03, 佛山陶瓷厂, 2, 353644000, 3640000, 350000000, 0"))) << ledger().join(u'\n').toStdString();
    Db::main().close();

    const LoginOutcome login = RunLoginSequence(Db::main(), address, QStringLiteral("001"), QStringLiteral("666"));
    ASSERT_EQ(login.status, LoginStatus::LoggedIn) << login.refusal.toStdString();
    EXPECT_TRUE(login.migrationNotes.join(u'\n').contains(QStringLiteral("应收应付汇总"))) << login.migrationNotes.join(u'\n').toStdString();
    // Its purchase, off the cent, is brought to whole cents (3.644 owes 3.64, paid in full),
    // and the buckets are the headers as they then stand.
    EXPECT_TRUE(login.migrationNotes.join(u'\n').contains(QStringLiteral("1张往来单据的金额不是整分")))
        << login.migrationNotes.join(u'\n').toStdString();
    EXPECT_EQ(ledger(), (QStringList{QStringLiteral("购进入库, m, 2025-03, 佛山陶瓷厂, 2, 353640000, 3640000, 350000000, 0"),
                                     QStringLiteral("购进入库, y, 2025, 佛山陶瓷厂, 2, 353640000, 3640000, 350000000, 0")}))
        << ledger().join(u'\n').toStdString();
    EXPECT_TRUE(KeptTablesOffTheirRows(Db::main()).isEmpty());
    EXPECT_TRUE(KeptTablesToCount(Db::main()).isEmpty());
    EXPECT_FALSE(EnsureSchemaObjects(Db::main()));
}

// A function that keeps nothing put back by an earlier release's login (the summaries' bill_sums
// as the release before the previous one wrote it; the previous release's are this build's):
// this build's login makes it its own, counts nothing anew, and the kept tables are their rows
// counted by this build.
TEST_F(PreviousReleaseTest, AFunctionThatKeepsNothingPutBackIsMadeAnewAndNothingCounted)
{
    if (!OnServer())
        GTEST_SKIP() << "functions are a server's";
    ASSERT_NO_FATAL_FAILURE(previousReleaseLogsInAndPosts({QStringLiteral("bill_sums")}, "2026-12-16-095cd32"));
    const LoginOutcome login = RunLoginSequence(Db::main(), address, QStringLiteral("001"), QStringLiteral("666"));
    ASSERT_EQ(login.status, LoginStatus::LoggedIn) << login.refusal.toStdString();
    EXPECT_FALSE(login.migrationNotes.join(u'\n').contains(QStringLiteral("重算"))) << login.migrationNotes.join(u'\n').toStdString();
    // Its purchase off the cent brought to whole cents, as in the test before.
    EXPECT_EQ(ledger(), (QStringList{QStringLiteral("购进入库, m, 2025-03, 佛山陶瓷厂, 2, 353640000, 3640000, 350000000, 0"),
                                     QStringLiteral("购进入库, y, 2025, 佛山陶瓷厂, 2, 353640000, 3640000, 350000000, 0")}))
        << ledger().join(u'\n').toStdString();
    EXPECT_TRUE(KeptTablesOffTheirRows(Db::main()).isEmpty());
    EXPECT_FALSE(EnsureSchemaObjects(Db::main()));
}

// A database a newer build has upgraded (a higher generation) is refused by this build's
// login in one line, and left exactly as it was: no object made, dropped or recorded, no row
// written.
TEST(NewerGeneration, IsRefusedAndLeftAsItWas)
{
    TempShop shop(false);
    ASSERT_EQ(LogInAt(shop.dbPath()), LoginStatus::LoggedIn);
    {
        Transaction t(Db::main());
        SetSchemaState(Db::main(), QStringLiteral("generation"), QString::number(kSchemaGeneration + 1));
        SetSchemaState(Db::main(), QStringLiteral("release"), QStringLiteral("2099-01-02-abcdef1"));
        t.commit();
    }
    // What a newer build may have done that this build's login would undo: a view of its own,
    // a trigger of this build's taken away.
    Db::main().execScript(QStringLiteral("create view t_newer_view as select 1 as x"));
    Db::main().execScript(QStringLiteral("drop trigger %1").arg(OnServer() ? QStringLiteral("tr_ksums_ins on t_bill_detail") : QStringLiteral("tr_ksums_ins")));
    const Schema schemaBefore = SchemaOf(Db::main());
    const QMap<QString, QString> rowsBefore = Figures(Db::main());
    Db::main().close();

    const LoginOutcome login = RunLoginSequence(Db::main(), shop.dbPath(), QStringLiteral("001"), QStringLiteral("666"));
    EXPECT_EQ(login.status, LoginStatus::Refused);
    EXPECT_EQ(login.refusal, QStringLiteral("此数据库已由较新版本的程序（2099-01-02-abcdef1）升级，请先把本机程序升级到这一版或更新的版本"));
    EXPECT_FALSE(Db::main().connected());

    Db after(QStringLiteral("newer-after"));
    after.ConnectDatabase(shop.dbPath());
    EXPECT_TRUE(Differences(SchemaOf(after), schemaBefore).isEmpty()) << Differences(SchemaOf(after), schemaBefore).join(u'\n').toStdString();
    EXPECT_EQ(Figures(after), rowsBefore);
}

// A rule of a later build (quarters for the partners' buckets) and a page index of another
// definition (one more column) reach every release's shop at one login: the new buckets count
// the release's documents as worked out by hand, the figures it had stay, and the index is made
// anew under its name.
TEST_P(ReleaseUpgradeTest, ALaterRuleAndPageIndexReachItsShopAtOneLogin)
{
    const ScopedHook rules(&SetKeptRulesHook, KeptRulesHook([](QVector<KeptTable>& tables) {
                               for (KeptTable& t : tables)
                                   for (KeptTriggers& tr : t.triggers)
                                       if (tr.name == QLatin1String("sums_c"))
                                           tr.buckets.append({u'c', u'q', QStringLiteral("companyid")});
                           }));
    const ScopedHook indexes(&SetPageIndexHook, PageIndexHook([](QVector<PageIndex>& all, Engine) {
                                 for (PageIndex& i : all)
                                     if (i.name == QLatin1String("ix_page_kind_amount"))
                                         i.create.replace(QRegularExpression(QStringLiteral("fsrq\\)$")), QStringLiteral("fsrq, goodsid)"));
                             }));
    TempShop shop(false);
    const QString address = LoadRelease(GetParam(), shop, kDatabase);
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(LogInAt(address), LoginStatus::LoggedIn);
    Db& db = Db::main();

    ExpectKept(db, KeptCases());
    const QStringList quarters = RowsOf(db, QStringLiteral("select s.ywlx, s.yf, c.companyinfo, s.n, s.total, s.amount from t_bill_sums s "
                                                           "join t_company_info c on c.companyid=s.k where s.dim='c' and s.grain='q'"));
    const QStringList byHand = {QStringLiteral("购进入库, 2025-Q1, 佛山陶瓷厂, 2, 15, 350"), QStringLiteral("购进退货, 2025-Q1, 佛山陶瓷厂, 1, -1, -20"),
                                QStringLiteral("销售出库, 2025-Q1, 星河装饰, 1, 4, 140")};
    EXPECT_EQ(quarters, byHand) << quarters.join(u'\n').toStdString();
    EXPECT_TRUE(KeptTablesToCount(db).isEmpty());

    const QString index = db.scalar(OnServer() ? QStringLiteral("select indexdef from pg_indexes where indexname='ix_page_kind_amount'")
                                               : QStringLiteral("select sql from sqlite_master where name='ix_page_kind_amount'"))
                              .toString();
    EXPECT_TRUE(index.contains(QLatin1String("goodsid"))) << index.toStdString();
    EXPECT_TRUE(MissingPageIndexes(db).isEmpty());
    EXPECT_FALSE(EnsureSchemaObjects(db));
}

// The shop of documents paid and settled to within a fraction of a cent (the writer's, where
// the release has one: 2 x 400 and 3 x 1.215 paid 3.64 then a cent, from 佛山陶瓷厂; 100.015
// settled 100.01, from 金地建材; 3 x 1.215 paid 1 and 2.645, to 星河装饰; 487.645 returned paid
// 487.65) comes to whole cents at one login: each document owes its total as shown, a bill is
// open where a cent is, and 客户结算汇总 says what 应付汇总 and 应收汇总 say of every partner. The
// money the cash account moved stays as it was paid.
class ReleaseRestsTest : public ReleaseUpgradeTest {};

TEST_P(ReleaseRestsTest, RestsOfAFractionOfACentComeToWholeCentsAtOneLogin)
{
    TempShop shop(false);
    const QString address = LoadRelease(GetParam(), shop, kDatabase, QStringLiteral("rests"));
    ASSERT_FALSE(HasFailure());
    const QString cash = QStringLiteral("select amount from t_yh_detail where yhname='现金'");
    double before = 0;
    {
        Db release(QStringLiteral("release-before"));
        release.ConnectDatabase(address);
        before = release.scalar(cash).toDouble();
    }
    ASSERT_EQ(LogInAt(address), LoginStatus::LoggedIn);
    Db& db = Db::main();

    reports::ReportRequest march;
    march.trigger = reports::Trigger::Open;
    march.open.mode = 1;
    march.period = reports::WholeDays(QDate(2025, 3, 1), QDate(2025, 3, 31));
    const auto summary = [&](const reports::ReportDef& def) {
        const reports::ReportStatement st = def.statement(march);
        Query q(db, st.sql);
        q.bind(st.params).exec();
        QStringList rows;
        while (q.next())
            rows << QStringList{q.str(QStringLiteral("companyinfo")), q.value(QStringLiteral("amounthj")).toString(),
                                q.value(QStringLiteral("yjshj")).toString(), q.value(QStringLiteral("wjshj")).toString()}
                        .join(QStringLiteral(", "));
        rows.sort();
        return rows;
    };
    const QStringList payable = {QStringLiteral("佛山陶瓷厂, 316, 316, 0"), QStringLiteral("金地建材, 100.02, 100.01, 0.01")};
    const QStringList receivable = {QStringLiteral("星河装饰, 3.65, 3.65, 0")};
    EXPECT_EQ(summary(reports::YfHzDef()), payable);
    EXPECT_EQ(summary(reports::YsHzDef()), receivable);
    EXPECT_EQ(RowsOf(db, QStringLiteral("select companyinfo, amountyf, yfyjs, yfwjs from t_company_info where amountyf <> 0 order by companyid")),
              payable);
    EXPECT_EQ(RowsOf(db, QStringLiteral("select companyinfo, amountys, ysyjs, yswjs from t_company_info where amountys <> 0 order by companyid")),
              receivable);
    EXPECT_EQ(RowsOf(db, QStringLiteral("select companyinfo, amount, yjs, wjs from t_yfjs_detail")),
              QStringList{QStringLiteral("金地建材, 100.02, 100.01, 0.01")});
    EXPECT_TRUE(RowsOf(db, QStringLiteral("select ID from t_ysjs_detail")).isEmpty());
    // 现金 in whole cents, its balance as its movements make it: 1.00 + 2.65 (2.645 received,
    // as the cash book shows it) + 487.65 in, 800.00 + 3.64 + 0.01 + 100.01 out.
    EXPECT_EQ(before, -412.365);
    EXPECT_EQ(db.scalar(cash).toDouble(), -412.36);
    EXPECT_EQ(db.scalar(QStringLiteral("select sr from t_yh_detail where yhname='现金'")).toDouble(), 491.3);
    EXPECT_TRUE(BooksBalance(db));
}

std::string ReleaseTestName(const ::testing::TestParamInfo<std::string>& p)
{
    std::string name = p.param;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

// The releases whose folder holds a shop with rests (the writer's since 2026-12-16-6a4a103).
std::vector<std::string> ReleasesWithRests()
{
    std::vector<std::string> names;
    for (const std::string& name : ReleaseNames())
        if (QFile::exists(kReleases + QString::fromStdString(name) + QStringLiteral("/rests.sql")))
            names.push_back(name);
    return names;
}

INSTANTIATE_TEST_SUITE_P(Releases, ReleaseUpgradeTest, ::testing::ValuesIn(ReleaseNames()), ReleaseTestName);
INSTANTIATE_TEST_SUITE_P(Releases, ReleaseRestsTest, ::testing::ValuesIn(ReleasesWithRests()), ReleaseTestName);
