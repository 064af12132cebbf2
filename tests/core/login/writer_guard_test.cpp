// Every table of the shop refuses a writer of an earlier generation once this build has made
// the shop its own: a program of an earlier release already connected before the upgrade, or
// one without this build's rules that connects after it, writes no row; reading stays open.
// The rule comes at the end of the login, in place; a later generation's rule refuses this
// build in the shop's words.
#include "core/data/failurelog.h"
#include "core/data/schemastate.h"
#include "core/data/tabledefinitions.h"
#include "core/data/billsums.h"
#include "core/data/writerguard.h"
#include "core/login/login.h"
#include "support/fixtures.h"
#include "support/old_shop.h"
#include "support/pg_server.h"
#include "support/trading.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <optional>

using namespace syt;
using namespace syt::test;

namespace {

// Another program's connection to the shop, as an earlier release opens it: on a file with the
// functions that release registers (the sums) and no rule, or a rule that gives the generation
// given; on a server a session that says no generation, or the one given.
class OtherProgram {
public:
    explicit OtherProgram(const QString& address, const QString& generation = QString())
    {
        if (const std::optional<ServerAddress> a = ServerAddress::parse(address)) {
            m_server = PgServer::instance().connect(a->database, QStringLiteral("other-program"));
            QSqlQuery q(m_server);
            q.exec(generation.isEmpty() ? QStringLiteral("reset %1").arg(WriterGenerationSetting())
                                        : QStringLiteral("set %1 = '%2'").arg(WriterGenerationSetting(), generation));
            return;
        }
        EXPECT_EQ(sqlite3_open(QFile::encodeName(address).constData(), &m_file), SQLITE_OK);
        RegisterBillSums(m_file);
        if (!generation.isEmpty()) {
            m_generation = generation.toInt();
            sqlite3_create_function_v2(
                m_file, WriterGuardName().toUtf8().constData(), -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, &m_generation,
                [](sqlite3_context* c, int, sqlite3_value**) { sqlite3_result_int(c, *static_cast<int*>(sqlite3_user_data(c))); },
                nullptr, nullptr, nullptr);
        }
    }
    ~OtherProgram()
    {
        if (m_file) {
            sqlite3_close(m_file);
            return;
        }
        m_server.close();
        m_server = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other-program"));
    }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    // The database's words where the statement failed; empty where it ran.
    QString run(const QString& sql)
    {
        if (m_file) {
            char* err = nullptr;
            const int rc = sqlite3_exec(m_file, sql.toUtf8().constData(), nullptr, nullptr, &err);
            const QString words = QString::fromUtf8(err ? err : "");
            sqlite3_free(err);
            return rc == SQLITE_OK ? QString() : words + u' ';
        }
        QSqlQuery q(m_server);
        return q.exec(sql) ? QString() : q.lastError().databaseText() + u' ';
    }
    QString value(const QString& sql)
    {
        if (m_file) {
            sqlite3_stmt* st = nullptr;
            QString v;
            if (sqlite3_prepare_v2(m_file, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
                v = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            sqlite3_finalize(st);
            return v;
        }
        QSqlQuery q(m_server);
        return q.exec(sql) && q.next() ? q.value(0).toString() : QString();
    }

private:
    sqlite3* m_file = nullptr;
    int m_generation = 0;
    QSqlDatabase m_server;
};

// Every table's stored statement on a file rewritten by fn, as an earlier build left it (no
// rule) or another generation wrote it; on a server the rule dropped and the one fn gives added.
void RewriteRules(Db& db, const std::function<QString(const QString&)>& fileStatement, const QString& serverClause)
{
    if (db.engine() == Engine::Postgres) {
        Transaction t(db);
        for (const QString& table : db.tableNames()) {
            if (db.isView(table))
                continue;
            db.execScript(QStringLiteral("alter table %1 drop constraint if exists \"%2\"").arg(table, WriterGuardName()));
            if (!serverClause.isEmpty())
                db.execScript(QStringLiteral("alter table %1 add %2 not valid").arg(table, serverClause));
        }
        t.commit();
        return;
    }
    RewriteTableStatements(db, fileStatement);
}


// A file's statement with its rule of this generation made one of another.
QString OfGeneration(QString sql, int generation)
{
    static const QRegularExpression rule(QStringLiteral("\\) >= %1\\)").arg(kSchemaGeneration));
    return sql.replace(rule, QStringLiteral(") >= %1)").arg(generation));
}

// What the writes below would change.
QString Figures(Db& db)
{
    return db.scalar(QStringLiteral("select (select count(*) from t_bill_header) || '|' || (select count(*) from t_bill_detail) || '|' || "
                                    "(select sum(total) from t_store) || '|' || (select coalesce(sum(yfyjs), 0) from t_company_info) || '|' || "
                                    "(select count(*) from t_log)"))
        .toString();
}

class WriterGuardTest : public ShopTest {
protected:
    QString address() const { return shop->dbPath(); }
    LoginStatus logIn()
    {
        const LoginOutcome r = RunLoginSequence(Db::main(), address(), QStringLiteral("001"), QStringLiteral("666"));
        EXPECT_TRUE(r.refusal.isEmpty()) << r.refusal.toStdString();
        return r.status;
    }
};

// What an earlier release writes when it posts and settles, each refused with nothing
// written, where this build writes the same; the rows stay readable to it.
TEST_F(WriterGuardTest, AnEarlierProgramWritesNothingAndStillReads)
{
    const int goods = AddGoods(db());
    const qint64 partner = AddPartner(db(), QStringLiteral("佛山陶瓷厂"));
    {
        Transaction t(db());
        db().exec(QStringLiteral("insert into t_store(store, goodsid, total, amount, price) values('一号仓', :g, 10, 200, 20)"),
                  {{QStringLiteral(":g"), goods}});
        t.commit();
    }
    ASSERT_TRUE(TablesOutsideWriterGuard(db()).isEmpty());
    const QString before = Figures(db());
    OtherProgram earlier(address());
    const struct {
        const char* what;
        QString sql;
    } writes[] = {
        {"a receipt with a rest of -0.005",
         QStringLiteral("insert into t_bill_header(bseqid, ywlx, companyid, amount, yjs, wjs, fsrq) "
                        "values(90, '购进入库', %1, 3.645, 3.65, -0.005, '2025-03-11 00:00:00')")
             .arg(partner)},
         {"its line", QStringLiteral("insert into t_bill_detail(bseqid, ywlx, goodsid, total, amount, price, fsrq) "
                                     "values(90, '购进入库', %1, 3, 3.645, 1.215, '2025-03-11 00:00:00')")
                          .arg(goods)},
        {"its stock", QStringLiteral("update t_store set total = total + 3, amount = amount + 3.645")},
        {"a settlement by 2.645", QStringLiteral("update t_company_info set yfyjs = coalesce(yfyjs, 0) + 2.645 where companyid = %1").arg(partner)},
        {"the log", QStringLiteral("insert into t_log(czrq, userid, czzy) values('2025-03-11 00:00:00', 1, 'x')")},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.what);
        EXPECT_TRUE(earlier.run(w.sql).contains(WriterGuardName())) << earlier.run(w.sql).toStdString();
    }
    EXPECT_EQ(Figures(db()).toStdString(), before.toStdString());
    EXPECT_EQ(earlier.value(QStringLiteral("select total from t_store")).toDouble(), 10.0);
    // This build writes as before.
    Transaction t(db());
    EXPECT_EQ(db().exec(QStringLiteral("insert into t_log(czrq, userid, czzy) values('2025-03-11 00:00:00', 1, 'x')")), 1);
    t.commit();
}

// A shop an earlier build left without the rule, or with an earlier generation's: the login
// gives every table this build's rule at its end, in place (no table made anew), and a program
// of the earlier generation that was connected before writes nothing from then on.
TEST_F(WriterGuardTest, TheLoginGivesEveryTableTheRuleInPlace)
{
    const int earlier = kSchemaGeneration - 1;
    const struct {
        const char* what;
        std::function<QString(const QString&)> file;
        QString server;
    } cases[] = {
        {"no rule", [](const QString& sql) { return WithoutWriterGuard(sql); }, QString()},
        {"an earlier generation's",
         [earlier](const QString& sql) { return OfGeneration(sql, earlier); },
         WriterGuardClause(Engine::Postgres, earlier)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(RewriteRules(db(), c.file, c.server));
        {
            Transaction t(db());
            SetSchemaState(db(), QStringLiteral("generation"), QString::number(earlier));
            t.commit();
        }
        ASSERT_EQ(TablesOutsideWriterGuard(db()).size(), SchemaTables().size());
        const QMap<QString, QString> pages = TablePages(db());
        OtherProgram program(address(), QString::number(earlier));
        EXPECT_EQ(program.run(QStringLiteral("insert into t_log(czrq, userid, czzy) values('2025-03-11 00:00:00', 1, 'before')")), QString());

        ASSERT_EQ(logIn(), LoginStatus::LoggedIn);
        EXPECT_TRUE(TablesOutsideWriterGuard(db()).isEmpty());
        EXPECT_EQ(SchemaGenerationOf(db()), kSchemaGeneration);
        EXPECT_TRUE(DifferingTables(db()).isEmpty());
        const QMap<QString, QString> after = TablePages(db());
        for (auto it = pages.cbegin(); it != pages.cend(); ++it)
            EXPECT_EQ(after.value(it.key()), it.value()) << "made anew: " << it.key().toStdString();
        EXPECT_TRUE(program.run(QStringLiteral("insert into t_log(czrq, userid, czzy) values('2025-03-11 00:00:00', 1, 'after')"))
                        .contains(WriterGuardName()));
        EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_log where czzy='after'")).toInt(), 0);
        if (db().engine() == Engine::Sqlite) {
            EXPECT_EQ(db().scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        }
    }
}

// A later generation has made the shop its own: this build is refused in the shop's words,
// not as a rule of the database it cannot name.
TEST_F(WriterGuardTest, ALaterGenerationsRuleRefusesThisBuildInTheShopsWords)
{
    const int later = kSchemaGeneration + 1;
    ASSERT_NO_FATAL_FAILURE(RewriteRules(
        db(),
        [later](const QString& sql) { return OfGeneration(sql, later); },
        WriterGuardClause(Engine::Postgres, later)));
    Transaction t(db());
    try {
        db().exec(QStringLiteral("insert into t_log(czrq, userid, czzy) values('2025-03-11 00:00:00', 1, 'x')"));
        ADD_FAILURE() << "written under a later generation's rule";
    } catch (const DbError& e) {
        EXPECT_EQ(FailureReason(e).toStdString(), "此数据库已由较新版本的程序升级，请先升级本机程序");
    }
}

}  // namespace
