// The cash-box handover: the figures of the waiting documents, 结款 with its record, marks and
// carry-over, a sale posted while the screen is open (left for the next handover), a
// handover that raced another, the history's statements; and a hand-computed day of sales,
// returns and two handovers.
#include "core/pos/cashbox.h"
#include "core/pos/retail_return.h"
#include "core/reports/finance_reports.h"
#include "till_fixture.h"

using namespace syt;
using namespace syt::pos;
using namespace syt::test;

class CashBoxTest : public TillTest {
protected:
    void SetUp() override
    {
        TillTest::SetUp();
        tile = goods(QStringLiteral("抛光砖"), 100);
        stock(tile, QStringLiteral("一号仓"), 100, 40);
    }
    // A sale of quantity x price, paid as given (cash: the due when not given).
    qint64 sale(double quantity, double price, std::optional<double> cash = std::nullopt, double bankCard = 0,
                double writeOff = 0, double discount = 100, const QString& card = QString(), double storedValue = 0)
    {
        add(tile, QStringLiteral("一号仓"), quantity, price);
        return settle(card, discount, storedValue, bankCard, cash, writeOff).bseqid;
    }
    qint64 giveBack(double quantity, double price, const QString& card = QString())
    {
        AddReturnLine(db(), tile, QString(), FloatToStr(price), FloatToStr(quantity));
        RetailReturnEntry e;
        e.warehouse = QStringLiteral("一号仓");
        e.card = card;
        return PostRetailReturn(db(), e).bseqid;
    }
    QDateTime handOver(const CashBoxFigures& f, double out, double in = 0, const QString& note = QString())
    {
        const QDateTime t = HandOverCashBox(db(), {f, out, in, note});
        now = now.addSecs(60);
        return t;
    }
    int tile = 0;
};

TEST_F(CashBoxTest, NothingWaitingKeepsTheBalance)
{
    settings(QStringLiteral("QIANXIANGYUE=50, JZBSEQID=7"));
    const CashBoxFigures f = ReadCashBox(db());
    EXPECT_EQ(f.documents, 0);
    EXPECT_EQ(f.cash, 0);
    EXPECT_EQ(f.boxAmount(), 50);
    EXPECT_EQ(f.cutoff, 7);  // the last handover's
    const QDateTime t = handOver(f, 0);
    const QVector<TillRow> rec = Rows(db(), QStringLiteral("select * from t_qxjb"));
    ASSERT_EQ(rec.size(), 1);
    EXPECT_EQ(rec[0].s("fsrq"), t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    EXPECT_EQ(rec[0].d("bcjy"), 50);
    EXPECT_EQ(rec[0].d("scjy"), 50);
    EXPECT_EQ(rec[0].d("amountck"), 0);
    EXPECT_EQ(rec[0].i("jzbseqid"), 7);
    EXPECT_EQ(rec[0].i("userid"), 1);
    EXPECT_EQ(value(QStringLiteral("select QIANXIANGYUE from t_jbsz")), 50);
    EXPECT_EQ(count(QStringLiteral("select JZBSEQID from t_jbsz")), 7);
}

TEST_F(CashBoxTest, ASaleAndAReturnAreCountedAndMarked)
{
    settings(QStringLiteral("QIANXIANGYUE=20"));
    const qint64 s = sale(1, 100);
    const qint64 r = giveBack(1, 30);
    const CashBoxFigures f = ReadCashBox(db());
    EXPECT_EQ(f.documents, 2);
    EXPECT_EQ(f.cash, 70);
    EXPECT_EQ(f.carried, 20);
    EXPECT_EQ(f.boxAmount(), 90);
    EXPECT_EQ(f.cutoff, r);
    EXPECT_EQ(f.customers, 1);  // the return counts no customer
    EXPECT_EQ(f.received, 70);
    // The balance as the boxes change: all taken out; 10 put in and 80 out.
    EXPECT_EQ(CashBoxBalance(f.boxAmount(), 90, 0), 0);
    EXPECT_EQ(CashBoxBalance(f.boxAmount(), 80, 10), 20);
    const QDateTime t = handOver(f, 90, 0, QStringLiteral(" 早班 "));
    const TillRow rec = Rows(db(), QStringLiteral("select * from t_qxjb")).value(0);
    EXPECT_EQ(rec.d("amountsy"), 70);
    EXPECT_EQ(rec.d("scjy"), 20);
    EXPECT_EQ(rec.d("amountck"), -90);
    EXPECT_EQ(rec.d("bcjy"), 0);
    EXPECT_EQ(rec.d("ssje"), 70);
    EXPECT_EQ(rec.i("kdl"), 1);
    EXPECT_EQ(rec.i("jzbseqid"), r);
    EXPECT_EQ(rec.s("bz"), QStringLiteral("早班"));
    const QString fsrq = t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_bill_header where qxjb=1 and qxfsrq=:t and bseqid in (:s, :r)"),
                    {{QStringLiteral(":t"), fsrq}, {QStringLiteral(":s"), s}, {QStringLiteral(":r"), r}}),
              2);
    // Purchase receipts take no part.
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_bill_header where qxjb=1 and ywlx='购进入库'")), 0);
    EXPECT_EQ(value(QStringLiteral("select QIANXIANGYUE from t_jbsz")), 0);
    EXPECT_EQ(count(QStringLiteral("select JZBSEQID from t_jbsz")), r);

    // The next opening shows only what came since, on the balance left.
    const CashBoxFigures next = ReadCashBox(db());
    EXPECT_EQ(next.documents, 0);
    EXPECT_EQ(next.carried, rec.d("bcjy"));
    EXPECT_EQ(next.cutoff, r);
}

TEST_F(CashBoxTest, HandoverCountsWhatItMarks)
{
    sale(1, 100);
    const CashBoxFigures shown = ReadCashBox(db());
    // Another till sells while the screen is open.
    const qint64 late = sale(1, 50);
    handOver(shown, shown.boxAmount());
    EXPECT_EQ(value(QStringLiteral("select amountsy from t_qxjb")), 100);
    EXPECT_EQ(count(QStringLiteral("select qxjb from t_bill_header where bseqid=:b"), {{QStringLiteral(":b"), late}}), 0);
    const CashBoxFigures next = ReadCashBox(db());
    EXPECT_EQ(next.documents, 1);
    EXPECT_EQ(next.cash, 50);

    // Two screens open on the same documents: the second 结款 is refused and writes nothing.
    const CashBoxFigures a = ReadCashBox(db());
    const CashBoxFigures b = ReadCashBox(db());
    handOver(a, 20);
    const int records = count(QStringLiteral("select count(*) from t_qxjb"));
    EXPECT_THROW(handOver(b, 50), Error);
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_qxjb")), records);
    EXPECT_EQ(value(QStringLiteral("select QIANXIANGYUE from t_jbsz")), 30);
}

TEST_F(CashBoxTest, HistoryStatements)
{
    using namespace reports;
    const ReportDef& def = CashBoxHistoryDef();
    ReportRequest r;
    r.open.mode = int(CashBoxHistoryMode::Handover);
    r.period = {QDateTime(now.date(), QTime(0, 0)), QDateTime(now.date(), QTime(23, 59, 59))};
    sale(1, 100);
    const QDateTime first = handOver(ReadCashBox(db()), 100);
    sale(1, 60);
    handOver(ReadCashBox(db()), 0, 5);
    const auto rows = [&](const ReportRequest& q) {
        const ReportStatement st = def.statement(q);
        return Rows(db(), st.sql, st.params);
    };
    const QVector<TillRow> today = rows(r);
    ASSERT_EQ(today.size(), 2);
    EXPECT_EQ(today[1].d("scjy"), 0);
    EXPECT_EQ(today[1].d("amountsy"), 60);
    EXPECT_EQ(today[1].d("amountck"), 5);
    EXPECT_EQ(today[1].d("bcjy"), 65);
    r.open.mode = int(CashBoxHistoryMode::CashBook);
    r.open.key = first.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    const QVector<TillRow> one = rows(r);
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one[0].d("amountsy"), 100);
}

// A day by hand. The box holds 200 at the start.
//   sale 1: 2 x 100 less 10% = 180, paid 150 cash + 30 bank card          cash 150
//   sale 2: 1 x 100 to VIP001, 50 from the wallet, 60 cash, 10 change       cash 50
//   return: 1 x 90 back from VIP001                                         cash -90
//   handover 1 (opened before sale 3): 200 + 110 = 310, 300 out -> 10 left
//   sale 3 (posted while the screen was open): 1 x 100, 0.5 written off     cash 99.5
//   return: 2 x 100 of a box goods                                          cash -200
//   handover 2: 10 + 99.5 - 200 = -90.5, 20 put in -> -70.5
TEST_F(CashBoxTest, AHandComputedDay)
{
    settings(QStringLiteral("QIANXIANGYUE=200"));
    const int box = goods(QStringLiteral("地砖整箱"), 100, -1, QString(), 4, QStringLiteral("片"));
    stock(box, QStringLiteral("一号仓"), 10, 60);
    level(QStringLiteral("金卡"), 95, false);
    member(QStringLiteral("VIP001"), QStringLiteral("王芳"), QStringLiteral("金卡"), 0, 80);

    sale(2, 100, 150.0, 30, 0, 90);
    sale(1, 100, 60.0, 0, 0, 100, QStringLiteral("VIP001"), 50);
    giveBack(1, 90, QStringLiteral("VIP001"));
    const CashBoxFigures first = ReadCashBox(db());
    EXPECT_EQ(first.documents, 3);
    EXPECT_DOUBLE_EQ(first.cash, 110);
    EXPECT_DOUBLE_EQ(first.bankCard, 30);
    EXPECT_DOUBLE_EQ(first.storedValue, 50);
    EXPECT_DOUBLE_EQ(first.received, 150 + 60 - 90);
    EXPECT_DOUBLE_EQ(first.change, 10);
    EXPECT_EQ(first.customers, 2);
    EXPECT_DOUBLE_EQ(first.boxAmount(), 310);

    const qint64 between = sale(1, 100, 99.5, 0, 0.5);
    handOver(first, 300);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select QIANXIANGYUE from t_jbsz")), 10);

    AddReturnLine(db(), box, QString(), QStringLiteral("100"), QStringLiteral("2"));
    RetailReturnEntry e;
    e.warehouse = QStringLiteral("一号仓");
    const qint64 boxReturn = PostRetailReturn(db(), e).bseqid;
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select total from t_store where goodsid=:g"), {{QStringLiteral(":g"), box}}), 12);

    const CashBoxFigures second = ReadCashBox(db());
    EXPECT_EQ(second.documents, 2);
    EXPECT_DOUBLE_EQ(second.cash, 99.5 - 200);
    EXPECT_DOUBLE_EQ(second.writeOff, 0.5);
    EXPECT_EQ(second.cutoff, boxReturn);
    EXPECT_DOUBLE_EQ(second.boxAmount(), -90.5);
    const QDateTime t2 = handOver(second, 0, 20);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select QIANXIANGYUE from t_jbsz")), -70.5);
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_bill_header where qxfsrq=:t and bseqid in (:a, :b)"),
                    {{QStringLiteral(":t"), t2.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))},
                     {QStringLiteral(":a"), between},
                     {QStringLiteral(":b"), boxReturn}}),
              2);
    // Every retail document handed over once; the records add up to the cash that moved.
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_bill_header where ywlx like '零售%' and qxjb=0")), 0);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select sum(amountsy) from t_qxjb")),
                     value(QStringLiteral("select sum(xjje) from t_bill_header where ywlx like '零售%'")));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select sum(amountck) from t_qxjb")), -280);
    // The member: two visits, the wallet paid once, the points of the sale taken back.
    const TillRow m = Rows(db(), QStringLiteral("select * from t_member where card='VIP001'")).value(0);
    EXPECT_EQ(m.i("xfcs"), 2);
    EXPECT_DOUBLE_EQ(m.d("dzqb"), 30);
    EXPECT_TRUE(BooksBalance(db()));
}

// Each handover books the till's takings into 现金 at its time: a cash-book row the drill-down
// finds and the account's own movement, so that the cash book of 现金 adds up to its balance.
//   sale: 2 x 100 less 10% = 180, 150 cash + 30 bank card; return 1 x 30   -> handover 1: 120 in
//   return 1 x 50                                                          -> handover 2: 50 out
//   nothing waiting                                                        -> handover 3: no row
TEST_F(CashBoxTest, EachHandoverIsTheTillsTakingsInTheCashBook)
{
    using namespace reports;
    const auto account = [&] {
        return Rows(db(), QStringLiteral("select coalesce(qcje,0) as qcje, coalesce(sr,0) as sr, coalesce(zc,0) as zc, amount "
                                         "from t_yh_detail where yhname='现金'"))
            .value(0);
    };
    sale(2, 100, 150.0, 30, 0, 90);
    giveBack(1, 30);
    const TillRow before = account();
    const QDateTime first = handOver(ReadCashBox(db()), 0);
    EXPECT_DOUBLE_EQ(account().d("sr"), before.d("sr") + 120);
    EXPECT_DOUBLE_EQ(account().d("amount"), before.d("amount") + 120);
    giveBack(1, 50);
    const QDateTime second = handOver(ReadCashBox(db()), 0);
    handOver(ReadCashBox(db()), 0);
    const TillRow after = account();
    EXPECT_DOUBLE_EQ(after.d("sr"), before.d("sr") + 120);
    EXPECT_DOUBLE_EQ(after.d("zc"), before.d("zc") + 50);
    EXPECT_DOUBLE_EQ(after.d("amount"), before.d("amount") + 70);
    // The cash book of 现金 adds up to what the account moved.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select coalesce(sum(sr),0) - (select coalesce(sum(zc),0) from t_sz_detail where zczh='现金') "
                                          "from t_sz_detail where srzh='现金'")),
                     after.d("amount") - after.d("qcje"));
    EXPECT_EQ(count(QStringLiteral("select count(distinct jsbseqid) from t_sz_detail where szxm='POS营业款' and jsbseqid>0")), 2);

    const ReportDef& def = SzDetailDef();
    const QStringList fields = {"szlb", "szxm", "companyinfo", "amount", "sr", "srzh", "zc", "zczh", "fsrq", "t_jbr.name"};
    const auto rows = [&](const ReportRequest& r) {
        const ReportStatement st = def.statement(r);
        QStringList out;
        for (const TillRow& row : Rows(db(), st.sql, st.params)) {
            QStringList cells;
            for (const QString& f : fields)
                cells << (row.v.value(f).isNull() ? QStringLiteral("-") : row.v.value(f).toString());
            out << cells.join(u'|');
        }
        return out;
    };
    const QString t1 = first.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    const QString t2 = second.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    const QStringList takings = {
        QStringLiteral("收入|POS营业款|散客|120|120|现金|-|-|") + t1 + QStringLiteral("|系统管理员"),
        QStringLiteral("支出|POS营业款|散客|-50|-|-|50|现金|") + t2 + QStringLiteral("|系统管理员"),
    };
    ReportRequest menu;
    menu.trigger = Trigger::Open;
    menu.open.mode = int(CashBookMode::Menu);
    menu.period = {QDateTime(now.date(), QTime(0, 0)), QDateTime(now.date(), QTime(23, 59, 59))};
    EXPECT_EQ(rows(menu), takings);
    ReportRequest cash = menu;
    cash.open.mode = int(CashBookMode::Account);
    cash.open.key = QStringLiteral("现金");
    EXPECT_EQ(rows(cash), takings);
    // 查询 with the search box left empty keeps them; a partner's name finds them.
    ReportRequest query = menu;
    query.trigger = Trigger::Query;
    query.search = {0, MatchMode::Fuzzy, QString()};
    EXPECT_EQ(rows(query), takings);
    query.search = {1, MatchMode::Exact, QStringLiteral("散客")};
    EXPECT_EQ(rows(query), takings);
    query.period = {QDateTime(now.date().addDays(1), QTime(0, 0)), QDateTime(now.date().addDays(1), QTime(23, 59, 59))};
    EXPECT_TRUE(rows(query).isEmpty());

    // The drill-down's history finds the handover by the row's time.
    ReportRequest history;
    history.open.mode = int(CashBoxHistoryMode::CashBook);
    history.open.key = t1;
    const ReportStatement st = CashBoxHistoryDef().statement(history);
    const QVector<TillRow> found = Rows(db(), st.sql, st.params);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].d("amountsy"), 120);
    EXPECT_TRUE(BooksBalance(db()));
}

// Cash of an earlier release's documents at half a cent is handed over as a grid of "0.00"
// shows it (half away from zero on its decimal value), on the record, the cash book and the
// account alike: 0.125 is 0.13 where "%.2f" takes a binary half to the even cent, 2.675 is
// 2.68 where the double lies a hair below the half.
TEST_F(CashBoxTest, HalfACentIsHandedOverAsTheGridsShowIt)
{
    const auto account = [&] { return value(QStringLiteral("select amount from t_yh_detail where yhname='现金'")); };
    const struct {
        double cash;   // the document's xjje, as an earlier release stored it
        double shown;  // FormatFloat("0.00") of it, written out
    } cases[] = {{0.125, 0.13}, {2.675, 2.68}, {1.005, 1.01}, {-0.125, -0.13}, {-2.675, -2.68}, {10.375, 10.38}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cash);
        const qint64 b = sale(1, 100);
        db().exec(QStringLiteral("update t_bill_header set xjje=:x, ssje=:x where bseqid=:b"),
                  {{QStringLiteral(":x"), c.cash}, {QStringLiteral(":b"), b}});
        const double before = account();
        const CashBoxFigures f = ReadCashBox(db());
        EXPECT_EQ(CashBoxBalance(f.boxAmount(), f.boxAmount(), 0), 0);
        const QDateTime t = handOver(f, f.boxAmount());
        const TillRow rec = Rows(db(), QStringLiteral("select * from t_qxjb where fsrq=:t"),
                                 {{QStringLiteral(":t"), t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))}})
                                .value(0);
        EXPECT_EQ(rec.d("amountsy"), c.shown);
        EXPECT_EQ(rec.d("ssje"), c.shown);
        EXPECT_EQ(rec.d("bcjy"), 0);
        const TillRow book = Rows(db(), QStringLiteral("select amount, coalesce(sr,0) as sr, coalesce(zc,0) as zc from t_sz_detail "
                                                       "where szxm='POS营业款' and kprq=:t"),
                                  {{QStringLiteral(":t"), t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))}})
                                 .value(0);
        EXPECT_EQ(book.d("amount"), c.shown);
        EXPECT_EQ(book.d("sr") - book.d("zc"), c.shown);
        EXPECT_DOUBLE_EQ(account() - before, c.shown);
        EXPECT_EQ(value(QStringLiteral("select QIANXIANGYUE from t_jbsz")), 0);
    }
}
