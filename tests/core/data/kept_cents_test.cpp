// Goods tracking's kinds (t_kind_sums) keep each line in the whole cents a list of "0.00" shows
// for it, whatever decimals the line holds, by one rule: the file's trigger, the server's, and
// the count a login makes anew from the lines.
#include "core/data/keptsql.h"
#include "core/login/kepttotals.h"
#include "core/login/migrations.h"
#include "core/util/numbers.h"
#include "support/fixtures.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace syt;
using namespace syt::test;

namespace {

// Each line in a month of its own, so that its bucket holds it alone.
QString MonthOf(int i)
{
    return QStringLiteral("%1-%2").arg(2000 + i / 12).arg(i % 12 + 1, 2, 10, QLatin1Char('0'));
}

void InsertLines(Db& db, const QVector<double>& amounts)
{
    Transaction t(db);
    for (int i = 0; i < amounts.size(); ++i)
        db.exec(QStringLiteral("insert into t_bill_detail(ywlx, fsrq, goodsid, total, amount, price) values('销售出库', :f, 1, :q, :a, 1)"),
                {{QStringLiteral(":f"), MonthOf(i) + QStringLiteral("-15 10:00:00")}, {QStringLiteral(":q"), -amounts[i]},
                 {QStringLiteral(":a"), amounts[i]}});
    t.commit();
}

// month -> amount and quantity as kept.
QMap<QString, std::pair<qint64, qint64>> Kept(Db& db)
{
    QMap<QString, std::pair<qint64, qint64>> out;
    Query q(db, QStringLiteral("select yf, amount, total from t_kind_sums where ywlx='销售出库'"));
    q.exec();
    while (q.next())
        out.insert(q.str(QStringLiteral("yf")), {q.toInt64(QStringLiteral("amount")), q.toInt64(QStringLiteral("total"))});
    return out;
}

void CountAnew(Db& db)
{
    db.exec(QStringLiteral("update t_schema_state set value='' where name=:n"), {{QStringLiteral(":n"), KeptStateName(QStringLiteral("t_kind_sums"))}});
    ASSERT_TRUE(RunKeptCounts(db, 1, QDateTime(QDate(2026, 1, 5), QTime(9, 0))).failed.isEmpty());
    ASSERT_TRUE(KeptTablesToCount(db).isEmpty());
}

}  // namespace

// Lines written by SQL with more decimals than a posting keeps, on and beside half cents.
TEST(KeptCents, ALineIsKeptInTheCentsItShows)
{
    TempShop shop;
    Db& db = shop.db();
    const struct {
        double amount;
        qint64 cents;  // as "0.00" shows it
    } cases[] = {
        {1.0049999, 100},       {1.005, 101},          {2.6749999999, 267},       {2.675, 268},  {-0.0050001, -1},
        {-0.0049999, 0},        {-487.645, -48765},    {0.125, 13},               {0.1234567891, 12},
        {12345678.125, 1234567813}, {-12345678.115, -1234567812}, {99.994999999, 9999}, {0.0000001, 0},
    };
    QVector<double> amounts;
    for (const auto& c : cases)
        amounts << c.amount;
    InsertLines(db, amounts);
    const auto check = [&](const char* when) {
        const auto kept = Kept(db);
        for (int i = 0; i < amounts.size(); ++i) {
            EXPECT_EQ(kept.value(MonthOf(i)).first, cases[i].cents) << when << ": " << QString::number(cases[i].amount, 'g', 17).toStdString();
            EXPECT_EQ(kept.value(MonthOf(i)).second, -cases[i].cents) << when << ": quantity " << cases[i].amount;
        }
    };
    check("kept by the trigger");
    ASSERT_NO_FATAL_FAILURE(CountAnew(db));
    check("counted anew");
}

// Many figures of up to nine decimals, a third of them on or a hair beside a half cent: the
// trigger keeps each in the cents the grids show for it.
TEST(KeptCents, EveryFigureAsTheGridsShowIt)
{
    TempShop shop;
    Db& db = shop.db();
    QRandomGenerator random(20261216);
    QVector<double> amounts;
    for (int i = 0; i < 1200; ++i) {
        const double whole = double(random.bounded(2000000)) - 1000000;
        switch (i % 3) {
        case 0:
            amounts << (whole * 10 + 5) / 1000;  // on a half cent
            break;
        case 1:
            amounts << (whole + 0.5) / 100 + double(random.bounded(21) - 10) * 1e-9;  // a hair beside one
            break;
        default:
            amounts << whole / 100 + double(random.bounded(1000000000)) / 1e11;
            break;
        }
    }
    InsertLines(db, amounts);
    const auto kept = Kept(db);
    int wrong = 0;
    for (int i = 0; i < amounts.size(); ++i) {
        const qint64 shown = qRound64(FormatFloat(QStringLiteral("0.00"), amounts[i]).toDouble() * 100);
        if (kept.value(MonthOf(i)).first != shown && ++wrong <= 10)
            ADD_FAILURE() << QString::number(amounts[i], 'g', 17).toStdString() << " shows " << shown << ", kept "
                          << kept.value(MonthOf(i)).first;
    }
    EXPECT_EQ(wrong, 0);
}
