// The till's takings in the cash book (收支一览表): a cash-box handover shows as its cash into
// 现金, grouped with the money in, and a double click opens the handover in its history.
#include "core/finance/vouchers.h"
#include "core/pos/cashbox.h"
#include "core/posting/kinds.h"
#include "core/reports/finance_reports.h"
#include "core/shell/session.h"
#include "core/util/clock.h"
#include "core/util/scopedhook.h"
#include "support/fixtures.h"
#include "support/trading.h"
#include "ui/finance/f_sz_detail.h"
#include "ui/kit/grid.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"
#include "ui/kit/reportwindow.h"
#include "ui/pos/f_qxjb.h"
#include "ui/shell/screens.h"
#include "support/widgets.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

using namespace syt;
using namespace syt::reports;
using namespace syt::ui;

namespace {

int RowOf(const Grid* g, const QString& field, const QString& value)
{
    for (int r = 0; r < g->rowCount(); ++r)
        if (g->rows()->value(r, field).toString() == value)
            return r;
    return -1;
}

using TillTakingsTest = test::ShopTest;

}  // namespace

TEST_F(TillTakingsTest, CashBookShowsTheTillsTakingsAndOpensTheHandover)
{
    RegisterBuiltinScreens();
    Session::current().userid = 1;
    Session::current().name = QStringLiteral("系统管理员");
    const ScopedHook clock(&SetClock, [] { return QDateTime(QDate(2025, 3, 2), QTime(20, 0)); });
    test::AddPartner(db(), QStringLiteral("散客"), QStringLiteral("销售商"));
    test::AddPartner(db(), QStringLiteral("华南陶瓷厂"));
    test::AddEmployee(db(), QStringLiteral("张三"));
    // Search codes as their editor and the till give them.
    db().exec(QStringLiteral("update t_company_info set pym='hntcc' where companyinfo='华南陶瓷厂'"));
    db().exec(QStringLiteral("update t_company_info set pym='sk' where companyinfo='散客'"));
    // The evening handover: 120 cash from the day's documents; a voucher beside it.
    {
        Transaction t(db());
        db().exec(QStringLiteral("insert into t_qxjb(fsrq, amountsy, scjy, amountck, bcjy, yhje, ssje, userid, bz) "
                                 "values('2025-03-02 18:00:05', 120, 0, -120, 0, 20, 150, 1, '晚班')"));
        pos::BookTillTakings(db(), pos::TillTakings{QStringLiteral("2025-03-02 18:00:05"), 120, 20, 1, QStringLiteral("晚班")});
        t.commit();
    }
    finance::PostVoucher(db(), finance::VoucherEntry{finance::VoucherKind::OtherIncome, QStringLiteral("华南陶瓷厂"),
                                                     QStringLiteral("现金"), QStringLiteral("张三"), QStringLiteral("7"),
                                                     QString(), QDate(2025, 3, 2)});
    const QVariant cashBefore = db().scalar(QStringLiteral("select amount from t_yh_detail where yhname='现金'"));

    MsgCapture msgs;
    Tt_sz_detail w(ReportOpen{int(CashBookMode::Menu), std::nullopt, QVariant(), -1});
    w.show();
    w.query();  // 查询 with the search box empty: the day
    Grid* g = w.grid();
    ASSERT_EQ(g->groupCount(), 1);
    EXPECT_EQ(g->groupRowText(0), QStringLiteral("收支类别: 收入  (收入: 127.00  支出: 0.00)"));
    const int till = RowOf(g, QStringLiteral("szxm"), QStringLiteral("POS营业款"));
    ASSERT_GE(till, 0);
    EXPECT_EQ(g->rows()->value(till, QStringLiteral("srzh")).toString(), QStringLiteral("现金"));
    EXPECT_EQ(g->rows()->value(till, QStringLiteral("companyinfo")).toString(), QStringLiteral("散客"));
    EXPECT_EQ(g->rows()->value(till, QStringLiteral("t_jbr.name")).toString(), QStringLiteral("系统管理员"));
    EXPECT_EQ(g->rows()->value(till, QStringLiteral("bz")).toString(), QStringLiteral("晚班"));

    QStringList handovers;
    {
        OpenCapture opened([&](QDialog& d) {
            d.show();
            auto& history = dynamic_cast<ReportWindow&>(d);
            for (int r = 0; r < history.grid()->rowCount(); ++r)
                handovers << history.grid()->rows()->value(r, QStringLiteral("fsrq")).toString() + u'|' +
                                 history.grid()->rows()->value(r, QStringLiteral("amountsy")).toString();
            return 0;
        });
        g->setCurrentRowIndex(till);
        w.gridDoubleClick();
        EXPECT_EQ(opened.opened(), QStringList{QStringLiteral("Tt_qxjb_detail")});
    }
    EXPECT_EQ(handovers, QStringList{QStringLiteral("2025-03-02 18:00:05|120")});
    EXPECT_TRUE(msgs.texts().isEmpty()) << msgs.texts().join(u'|').toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("select amount from t_yh_detail where yhname='现金'")), cashBefore);
}

// Cash an earlier release's documents left adding up to half a cent (0.125 and 2.55: 2.675, a
// hair below the half as a double) is what the screens show it as: 现金收益 and 钱箱金额 as a
// grid of "0.00" shows them (2.68, where "%.2f" gives 2.67), and the handover books that into
// its record, the cash book and 现金.
TEST_F(TillTakingsTest, HalfACentIsShownAndHandedOverAlike)
{
    RegisterBuiltinScreens();
    Session::current().userid = 1;
    Session::current().name = QStringLiteral("系统管理员");
    const ScopedHook clock(&SetClock, [] { return QDateTime(QDate(2025, 3, 2), QTime(20, 0)); });
    db().exec(QStringLiteral("update t_jbsz set QIANXIANGYUE=0"));
    for (const auto& [bseqid, cash] : {std::pair{1, 0.125}, std::pair{2, 2.55}})
        db().exec(QStringLiteral("insert into t_bill_header(bseqid, ywlx, xjje, ssje, qxjb, fsrq) values(:b, :k, :x, :x, 0, "
                                 "'2025-03-02 10:00:00')"),
                  {{QStringLiteral(":b"), bseqid}, {QStringLiteral(":k"), posting::ywlx::RetailSale()}, {QStringLiteral(":x"), cash}});
    {
        Tt_qxjb f;
        f.show();
        QApplication::setActiveWindow(&f);
        EXPECT_EQ(test::text(f, "cxtxtdt3").toStdString(), "2.68");  // 现金收益
        EXPECT_EQ(test::text(f, "cxtxtdt1").toStdString(), "2.68");  // 钱箱金额
        EXPECT_EQ(test::text(f, "cxclcdt1").toStdString(), "2.68");  // all taken out
        EXPECT_EQ(test::text(f, "cxtxtdt13").toStdString(), "0.00");
        MsgCapture msgs;
        QTest::keyClick(test::child<QLineEdit>(f, "cxclcdt1"), Qt::Key_F2);
        EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("结算成功")});
    }
    EXPECT_EQ(db().scalar(QStringLiteral("select amountsy from t_qxjb")).toDouble(), 2.68);
    EXPECT_EQ(db().scalar(QStringLiteral("select sr from t_sz_detail where szxm='POS营业款'")).toDouble(), 2.68);
    EXPECT_EQ(db().scalar(QStringLiteral("select sr from t_yh_detail where yhname='现金'")).toDouble(), 2.68);
    EXPECT_EQ(db().scalar(QStringLiteral("select QIANXIANGYUE from t_jbsz")).toDouble(), 0.0);
}
