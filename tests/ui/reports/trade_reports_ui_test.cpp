// The trade report screens: the retail day summaries and their drill-down by day, the
// takings screens, "综合毛利率", the category groupings, the sales screens' template pair.
#include "core/reports/retail_reports.h"
#include "core/reports/sales_reports.h"
#include "core/shell/helpboxes.h"
#include "core/shell/session.h"
#include "core/util/clock.h"
#include "core/util/scopedhook.h"
#include "support/fixtures.h"
#include "support/widgets.h"
#include "ui/kit/f_base_1.h"
#include "ui/kit/grid.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"
#include "ui/kit/reportwindow.h"
#include "ui/kit/screens.h"
#include "ui/reports/category_window.h"
#include "ui/reports/f_sale_detail.h"
#include "ui/reports/f_sale_ls_detail.h"
#include "ui/reports/f_sy_rhz.h"
#include "ui/reports/screens.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

using namespace syt;
using namespace syt::reports;
using namespace syt::test;
using namespace syt::ui;

namespace {

}  // namespace

// Today is 2024-03-15. Retail: 张三 (2) sells on 03-09 (before the seven days), 03-10 and
// 03-15; 李四 (3) sells and takes back on 03-12. Wholesale to 佛山马可 on 03-15.
class TradeReportWindowTest : public ShopTest {
protected:
    void SetUp() override
    {
        ShopTest::SetUp();
        RegisterReportScreens();
        Session::current().userid = 2;
        Session::current().name = "张三";
        db().execScript(R"(
insert into t_user_info(userid,userbh,name) values(2,'002','张三'),(3,'003','李四');
insert into t_goods_info(goodsid,company,spec,cc,unit,jj,color,class,pym) values
  (1,'马可抛光','佛山','800x800','箱','A1','优等品','瓷砖','mkpg'),
  (2,'大理石板','云浮','600x600','件','C3','优等品','石材','dlsb');
insert into t_company_info(companyid,companyinfo,khmc) values(1,'佛山马可','全部');
insert into t_bill_detail(bseqid,ywlx,goodsid,companyid,price,total,amount,cb,ml,mll,jjtc,userid,cxyid,jbrid,fsrq) values
  (1,'零售出库',1,1,50,1,50,30,20,40,1,2,3,null,'2024-03-09 00:00:00'),
  (2,'零售出库',1,1,50,2,100,60,40,40,2,2,3,null,'2024-03-10 00:00:00'),
  (2,'零售出库',2,1,100,1,100,90,10,10,1,2,3,null,'2024-03-10 00:00:00'),
  (3,'零售出库',2,1,100,1,100,90,10,10,0,3,3,null,'2024-03-12 00:00:00'),
  (4,'零售退回',2,1,100,-1,-100,-90,-10,10,0,3,3,null,'2024-03-12 00:00:00'),
  (5,'零售出库',1,1,50,1,50,30,20,40,1,2,null,null,'2024-03-15 00:00:00'),
  (6,'销售出库',1,1,60,10,600,300,300,50,0,1,null,3,'2024-03-15 00:00:00');
insert into t_bill_header(bseqid,ywlx,companyid,userid,amount,xjje,ssje,zlje,kdsl,fsrq) values
  (1,'零售出库',1,2,50,null,null,null,null,'2024-03-09 00:00:00'),
  (2,'零售出库',1,2,200,null,null,null,null,'2024-03-10 00:00:00'),
  (3,'零售出库',1,3,100,null,null,null,null,'2024-03-12 00:00:00'),
  (4,'零售退回',1,3,-100,null,null,null,null,'2024-03-12 00:00:00'),
  (5,'零售出库',1,2,50,50,100,50,1,'2024-03-15 00:00:00'),
  (6,'销售出库',1,1,600,null,null,null,null,'2024-03-15 00:00:00');
)");
    }
    void grant(const QString& right)
    {
        db().exec("insert into t_user_qx(userid,qxmc) values(2,:a)", {{":a", right}});
    }

    const ScopedHook<ClockHook> clock{&SetClock, [] { return QDateTime(QDate(2024, 3, 15), QTime(10, 30)); }};
};

// 零售日汇总 opens on the seven days up to today, with its help box; a day row lists that
// day's lines with both dates on the day.
TEST_F(TradeReportWindowTest, RetailDaySummaryOpensOnSevenDaysAndDrillsIntoTheDay)
{
    QStringList boxes;
    // The main window's help boxes as the screens' keys find them.
    const ScopedHook helpBoxes(&Tt_base_1::SetHelpHook, Tt_base_1::HelpHook([&](const QString& key, bool visible) {
        if (const std::optional<HelpBoxText> b = FindHelpBox(key))
            boxes << QString("%1 %2").arg(b->caption).arg(visible);
    }));
    grant("零售出库明细");
    {
        ReportWindow w(RxsLsDetailDef(), {});
        w.show();
        EXPECT_EQ(w.period(), WholeDays(QDate(2024, 3, 9), QDate(2024, 3, 15)));
        EXPECT_EQ(child<QComboBox>(w, "cbb1")->currentText(), "指定时间段");
        // 03-12 nets to zero.
        EXPECT_EQ(ColumnValues(w.grid(), "fsrq"),
                  (QStringList{"2024-03-09 00:00:00", "2024-03-10 00:00:00", "2024-03-15 00:00:00"}));
        EXPECT_EQ(w.grid()->rows()->text(1, 4), "25.00%");  // 50 margin on 200
        w.grid()->setCurrentRowIndex(1);
        QStringList seqs;
        Period seen;
        QString title, printed;
        OpenCapture cap([&](QDialog& s) {
            s.show();
            auto& d = dynamic_cast<Tt_sale_ls_detail&>(s);
            EXPECT_EQ(d.mode(), RetailDetailMode::FromRxsLs);
            seen = d.period();
            title = s.findChild<QLabel*>("cxlbl5")->text();
            seqs = ColumnValues(d.grid(), "bseqid");
            printed = d.reportValues().value("period").toString();
            return int(QDialog::Rejected);
        });
        w.gridDoubleClick();
        EXPECT_EQ(seen, WholeDays(QDate(2024, 3, 10), QDate(2024, 3, 10)));
        EXPECT_EQ(seqs, (QStringList{"2", "2"}));
        EXPECT_EQ(title, "零售出库明细");
        EXPECT_EQ(printed, "2024-03-10 至 2024-03-10");  // the day, not every date
        w.close();
    }
    EXPECT_EQ(boxes, (QStringList{"POS零售日统计 1", "POS零售日统计 0"}));
}

// 收银日汇总: today's takings, the focus on 查询, the print menu's own entry names; a
// refused drill-down names the detail's right with the "管理员" wording.
TEST_F(TradeReportWindowTest, TakingsPerDayAndRefusedDrillDown)
{
    Tt_sy_rhz w;
    w.show();
    QApplication::setActiveWindow(&w);
    EXPECT_EQ(ColumnValues(w.grid(), "xsje"), QStringList{"50"});
    EXPECT_EQ(w.grid()->footerTextForColumn(w.grid()->rows()->columnOf("kdhj")), "1");
    EXPECT_EQ(w.grid()->footerTextForColumn(w.grid()->rows()->columnOf("fsrq")), "1");
    EXPECT_EQ(w.focusWidget(), child<QPushButton>(w, "btn8"));
    QMenu* pm1 = child<QMenu>(w, "pm1");
    ASSERT_NE(pm1->findChild<QAction*>("mniN1"), nullptr);
    EXPECT_EQ(pm1->findChild<QAction*>("mniN3")->text(), "<收银日汇总>打印");

    MsgCapture msgs;
    OpenCapture cap;
    w.gridDoubleClick();
    EXPECT_TRUE(cap.opened().isEmpty());
    EXPECT_EQ(msgs.texts(), QStringList{"您没有[零售出库明细]权限，请联系系统管理员赋予权限"});
}

// 收银员汇总 hands the cashier and the period bar to the detail, whose "综合毛利率" tells
// the rate of the lines listed and the dates of the bar.
TEST_F(TradeReportWindowTest, CashierDrillDownAndOverallMargin)
{
    grant("零售出库明细");
    ReportWindow w(SyDetailDef(), {});
    w.show();
    w.setPeriod(WholeDays(QDate(2024, 3, 1), QDate(2024, 3, 31)));
    child<QPushButton>(w, "btn8")->click();
    EXPECT_EQ(ColumnValues(w.grid(), "name"), QStringList{"张三"});  // 李四's sale and return cancel
    QStringList texts;
    OpenCapture cap([&](QDialog& s) {
        s.show();
        auto& d = dynamic_cast<Tt_sale_ls_detail&>(s);
        EXPECT_EQ(ColumnValues(d.grid(), "bseqid"), (QStringList{"1", "2", "2", "5"}));
        MsgCapture msgs;
        child<QPushButton>(d, "btn1")->click();
        texts = msgs.texts();
        return int(QDialog::Rejected);
    });
    w.gridDoubleClick();
    // 300 at a margin of 90.
    EXPECT_EQ(texts, QStringList{"从2024-03-01至2024-03-31:\n\n零售总金额:300.00\n\n零售总毛利:90.00\n\n当前毛利率统计：30.00%"});

    // An empty list: nothing is shown.
    Tt_sale_ls_detail empty(ReportOpen{int(RetailDetailMode::FromSyDetail), w.period(), 9, -1});
    empty.show();
    MsgCapture msgs;
    child<QPushButton>(empty, "btn1")->click();
    EXPECT_TRUE(msgs.texts().isEmpty());
}

// A grouping click retitles the first column and regroups; a click on the selected one
// takes a new period.
TEST_F(TradeReportWindowTest, CategoryGroupings)
{
    const std::unique_ptr<QDialog> retail = CreateScreen("Tt_sale_ls_class", nullptr);
    auto& w = dynamic_cast<CategoryReportWindow&>(*retail);
    w.show();
    EXPECT_FALSE(child<QPushButton>(w, "btn8")->isVisible());
    EXPECT_EQ(ColumnValues(w.grid(), "saleclass"), QStringList{"马可抛光"});
    EXPECT_EQ(w.grid()->columns().first().caption, "品牌/品名");
    w.setPeriod(WholeDays(QDate(2024, 3, 1), QDate(2024, 3, 31)));
    EXPECT_EQ(w.grid()->rowCount(), 1);  // no query yet
    child<QRadioButton>(w, "rb3")->click();
    EXPECT_EQ(w.grid()->columns().first().caption, "等级");
    EXPECT_EQ(ColumnValues(w.grid(), "saleclass"), QStringList{"优等品"});
    EXPECT_EQ(ColumnValues(w.grid(), "je"), QStringList{"300"});
    w.setPeriod(WholeDays(QDate(2024, 3, 15), QDate(2024, 3, 15)));
    child<QRadioButton>(w, "rb3")->click();
    EXPECT_EQ(ColumnValues(w.grid(), "je"), QStringList{"50"});
    child<QRadioButton>(w, "rb6")->click();
    EXPECT_EQ(w.grid()->columns().first().caption, "分类");
    EXPECT_EQ(ColumnValues(w.grid(), "unit"), QStringList{"箱"});

    const std::unique_ptr<QDialog> sales = CreateScreen("Tt_sale_class", nullptr);
    auto& s = dynamic_cast<CategoryReportWindow&>(*sales);
    s.show();
    EXPECT_EQ(child<QRadioButton>(s, "rb2")->text(), "规格型号");
    EXPECT_EQ(ColumnValues(s.grid(), "je"), QStringList{"600"});
}

// The sales day summary prints 日统计汇总.frf under its own menu caption; the customer
// summary's drill-down opens goods tracking for the customer.
TEST_F(TradeReportWindowTest, SalesScreens)
{
    ReportWindow days(RxsDetailDef(), {});
    days.show();
    EXPECT_EQ(days.period(), WholeDays(QDate(2024, 3, 9), QDate(2024, 3, 15)));
    EXPECT_EQ(child<QMenu>(days, "pm1")->findChild<QAction*>("N1")->text(), "<日销售统计汇总>设计");

    grant("商品跟踪");
    ReportWindow customers(CompanyXsDef(), {});
    customers.show();
    customers.setPeriod(WholeDays(QDate(2024, 3, 10), QDate(2024, 3, 15)));
    customers.query();
    EXPECT_EQ(ColumnValues(customers.grid(), "companyinfo"), QStringList{"佛山马可"});
    // Goods tracking of the customer: its retail and sales lines of the summary's period
    // (03-10 to 03-15: retail 2, 2, 3 and 5, the return 4, the wholesale 6; not 1 of
    // 03-09), grouped by kind, each kind's lines by day.
    QStringList lines, groups;
    Period tracked;
    OpenCapture cap([&](QDialog& d) {
        d.show();
        auto* w = dynamic_cast<ReportWindow*>(&d);
        EXPECT_NE(w, nullptr);
        if (!w)
            return 0;
        tracked = w->period();
        lines = ColumnValues(w->grid(), "bseqid");
        for (int g = 0; g < w->grid()->groupCount(); ++g)
            groups << w->grid()->groupRowText(g);
        return 0;
    });
    customers.gridDoubleClick();
    EXPECT_EQ(cap.opened(), QStringList{"Tt_kcfb"});
    EXPECT_EQ(tracked, WholeDays(QDate(2024, 3, 10), QDate(2024, 3, 15)));
    EXPECT_EQ(lines, (QStringList{"2", "2", "3", "5", "4", "6"}));
    EXPECT_EQ(groups, (QStringList{"业务类型: 零售出库  (数量:5.00  金额:350.00)",
                                   "业务类型: 零售退回  (数量:-1.00  金额:-100.00)",
                                   "业务类型: 销售出库  (数量:10.00  金额:600.00)"}));

    Tt_sale_detail detail(ReportOpen{int(SalesDetailMode::FromSaleCk), std::nullopt, QStringLiteral("佛山马可"), -1});
    detail.show();
    EXPECT_EQ(ColumnValues(detail.grid(), "bseqid"), QStringList{"6"});
    MsgCapture msgs;
    child<QPushButton>(detail, "btn1")->click();
    EXPECT_EQ(msgs.texts().size(), 1);
    EXPECT_TRUE(msgs.texts().value(0).endsWith("销售总毛利:300.00\n\n当前毛利率统计：50.00%"));
}
