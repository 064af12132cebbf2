// The goods and stock report screens: the line query's kind panel and wait texts, the price
// query's strategy list, the purchase-sales-stock summary's margin buttons and drill-down,
// the movement summaries' drill-down, export and printing.
#include "core/data/apppaths.h"
#include "core/data/inifile.h"
#include "core/printing/layout.h"
#include "core/printing/template.h"
#include "core/reports/goods_reports.h"
#include "core/reports/stock_reports.h"
#include "core/shell/helpboxes.h"
#include "core/shell/session.h"
#include "core/util/clock.h"
#include "core/util/scopedhook.h"
#include "support/fixtures.h"
#include "support/widgets.h"
#include "ui/kit/f_base_1.h"
#include "ui/kit/filedialogs.h"
#include "ui/kit/grid.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"
#include "ui/kit/report_preview.h"
#include "ui/kit/report_print.h"
#include "ui/kit/reportwindow.h"
#include "ui/kit/screens.h"
#include "ui/kit/waitwindow.h"
#include "ui/reports/f_bill_detail.h"
#include "ui/reports/f_goods_price_detail.h"
#include "ui/reports/f_jxc.h"
#include "ui/reports/f_kcfb.h"
#include "ui/reports/screens.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace syt;
using namespace syt::reports;
using namespace syt::test;
using namespace syt::ui;

namespace {

// Takes the list by value and sorts the copy, so the tests can compare sets of row values without
// depending on the grid's row order.
QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

}  // namespace

// Today is 2024-03-15. Goods 1 马可抛光 (瓷砖) and 2 大理石板 (石材); lines of several kinds.
class StockReportsUiTest : public ShopTest {
protected:
    void SetUp() override
    {
        ShopTest::SetUp();
        RegisterReportScreens();
        Session::current().userid = 2;
        Session::current().name = "张三";
        db().execScript(R"(
insert into t_user_info(userid,userbh,name) values(2,'002','张三');
insert into t_goods_class(class,parentname,IsBase) values('瓷砖','全部',0),('石材','全部',0);
insert into t_goods_info(goodsid,company,spec,cc,unit,class,tm,zbtm,pym) values
  (1,'马可抛光','佛山','800x800','箱','瓷砖','6901','Z1','mkpg'),
  (2,'大理石板','云浮','600x600','件','石材','6902','Z2','dlsb');
insert into t_company_info(companyid,companyinfo,khmc) values(1,'佛山马可','厂家');
insert into t_bill_detail(bseqid,ywlx,goodsid,companyid,price,total,amount,jbrid,store,fsrq) values
  (1,'购进入库',1,1,10,100,1000,2,'总仓','2024-03-15 00:00:00'),
  (2,'购进入库',2,1,20,12.5,250,2,'二号库','2024-03-15 09:00:00'),
  (3,'零售出库',1,null,30,2,60,null,'总仓','2024-03-15 10:00:00'),
  (4,'异动移出',1,null,10,-3,-30,null,'总仓','2024-03-14 00:00:00'),
  (5,'异动移入',1,null,10,3,30,null,'一号库','2024-03-14 00:00:00'),
  (6,'购进入库',2,1,20,1,20,2,'二号库','2024-01-05 00:00:00'),
  (6,'购进入库',1,1,10,1,10,2,'二号库','2024-01-05 00:00:00');
insert into t_jxc(goodsid,total,amount,totalcg,amountcg,totalls,amountls,lsml,lsmll,totalxs,amountxs,ml,mll) values
  (1,98,980,100,1000,2,60,25,41.6666,0,0,0,0),(2,12.5,250,12.5,250,0,0,0,0,1,40,5,12.5);
insert into t_goods_price(goodsid,jgclid,jgcl,price) values(1,1,'零售价',30),(1,2,'会员价',28),(2,1,'零售价',50);
)");
    }
    // Gives user 2, the session user set in SetUp, a named right. Tests call it before the action
    // that checks that right.
    void grant(const QString& right)
    {
        db().exec("insert into t_user_qx(userid,qxmc) values(2,:a)", {{":a", right}});
    }

    // Held for the fixture's lifetime, so every screen that asks the clock gets 2024-03-15 10:30
    // and defaults its period to that day.
    const ScopedHook<ClockHook> clock{&SetClock, [] { return QDateTime(QDate(2024, 3, 15), QTime(10, 30)); }};
};

TEST_F(StockReportsUiTest, LineQueryKindPanelAndSearch)
{
    // Precondition: no config yet, so the key read back later can only have been written by the
    // screen.
    ASSERT_FALSE(Config().exists());
    std::unique_ptr<QDialog> s = CreateScreen("Tt_bill_detail", nullptr, ScreenArgs{1});
    ASSERT_TRUE(s);
    auto& w = dynamic_cast<Tt_bill_detail&>(*s);
    w.show();
    EXPECT_EQ(child<QLabel>(w, "cxlbl5")->text(), "单据明细");
    // The kind panel lies between the toolbar and the period bar.
    QFrame* pnl4 = child<QFrame>(w, "pnl4");
    auto* root = static_cast<QVBoxLayout*>(w.layout());
    EXPECT_EQ(root->indexOf(pnl4), 1);
    EXPECT_EQ(root->indexOf(child<QFrame>(w, "pnl3")), 2);
    EXPECT_EQ(pnl4->findChildren<QCheckBox*>().size(), 16);
    EXPECT_EQ(child<QCheckBox>(w, "cxchckbx12")->text(), "移库移入");
    // Today's lines of every kind; the first key is written back.
    EXPECT_EQ(sorted(ColumnValues(w.grid(), "bseqid")), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(Config().ReadString("CHAXUN", "BILLDETAILCHAXUN"), "按[拼音码]");
    // Sum of today's amounts: 1000 + 250 + 60 = 1310.00.
    EXPECT_EQ(w.grid()->footerTextForColumn(w.grid()->rows()->columnOf("amount")), "1310.00");

    child<QCheckBox>(w, "cxchckbx1")->setChecked(true);  // 购进入库
    w.setPeriod(WholeDays(QDate(2024, 1, 1), QDate(2024, 3, 31)));
    w.query();
    EXPECT_EQ(sorted(ColumnValues(w.grid(), "bseqid")), (QStringList{"1", "2", "6", "6"}));
    EXPECT_TRUE(TFrmWait::history().contains("正在模糊查询,请稍候..."));
    child<QCheckBox>(w, "cxchckbx12")->setChecked(true);  // 移库移入: 异动移入
    QComboBox* cbb2 = child<QComboBox>(w, "cbb2");
    cbb2->setCurrentIndex(1);  // 按[代号]
    // setCurrentIndex alone does not emit activated in Qt, so the signal is raised by hand to run
    // the screen's handler that stores the key.
    Q_EMIT cbb2->activated(1);
    EXPECT_EQ(Config().ReadString("CHAXUN", "BILLDETAILCHAXUN"), "按[代号]");
    child<QRadioButton>(w, "rb2")->setChecked(true);
    QLineEdit* text = child<QLineEdit>(w, "cxtxtdt1");
    // The window must be active and the edit focused for the simulated key events to reach it.
    QApplication::setActiveWindow(&w);
    text->setFocus();
    QTest::keyClicks(text, "a1b");  // the code takes digits only
    EXPECT_EQ(text->text(), "1");
    QTest::keyClick(text, Qt::Key_Return);
    // Exact key 1 keeps goods 1's lines of the two checked kinds in the period: purchases 1 and
    // the goods-1 line of 6, and transfer-in 5. Goods 2's lines and kinds 3 and 4 drop out.
    EXPECT_EQ(sorted(ColumnValues(w.grid(), "bseqid")), (QStringList{"1", "5", "6"}));
    EXPECT_TRUE(TFrmWait::history().contains("正在精确查询,请稍候..."));
    // The wait window is hidden again once the query finishes.
    EXPECT_FALSE(TFrmWait::instance() && TFrmWait::instance()->isVisible());

    // From the register: every line of the one document, whatever the dates.
    Tt_bill_detail doc(ReportOpen{int(BillDetailMode::FromRegister),
                                  WholeDays(QDate(2024, 3, 1), QDate(2024, 3, 15)), 6});
    doc.show();
    // Both lines of document 6 are listed although they are dated January and the passed period is
    // March; the period is still kept as given.
    EXPECT_EQ(ColumnValues(doc.grid(), "goodsid"), (QStringList{"2", "1"}));
    EXPECT_EQ(doc.period(), WholeDays(QDate(2024, 3, 1), QDate(2024, 3, 15)));
}

TEST_F(StockReportsUiTest, PriceQueryStrategyList)
{
    Tt_goods_price_detail w;
    w.show();
    // No period bar on this screen.
    EXPECT_FALSE(child<QFrame>(w, "pnl3")->isVisible());
    QComboBox* keys = child<QComboBox>(w, "cbb1");
    EXPECT_EQ(keys->currentText(), "按[条码]");
    EXPECT_EQ(w.grid()->rowCount(), 3);
    EXPECT_EQ(w.grid()->footerTextForColumn(0), "记录:3");
    // Unlike the line query, opening with its default key stores nothing.
    EXPECT_FALSE(Config().exists());  // nothing written back
    EXPECT_EQ(child<QPushButton>(w, "btn2")->text(), "退出(Esc)");
    EXPECT_NE(w.findChild<QPushButton*>("btn1"), nullptr);

    QComboBox* strategies = child<QComboBox>(w, "cbb2");
    EXPECT_EQ(strategies->count(), 0);
    db().exec("insert into t_price_cl(jgclid,jgcl) values(3,'批发价')");
    w.refillStrategies();
    EXPECT_EQ(strategies->count(), 3);
    EXPECT_EQ(strategies->itemText(2), "批发价");
    EXPECT_EQ(strategies->currentIndex(), -1);  // opening the list chooses nothing
    strategies->setCurrentIndex(1);             // 会员价
    // With 会员价 chosen, only goods 1's member price row matches.
    w.query();
    EXPECT_EQ(ColumnValues(w.grid(), "price"), QStringList{"28"});
    keys->setCurrentIndex(4);  // 按[代号]
    Q_EMIT keys->activated(4);
    EXPECT_EQ(Config().ReadString("CHAXUN", "GOODSPRICEDETAILCHAXUN"), "按[代号]");
    w.refillStrategies();
    child<QRadioButton>(w, "rb2")->setChecked(true);
    // An exact search with an empty code returns no rows rather than every row.
    w.query();  // exact, empty code: nothing
    EXPECT_EQ(w.grid()->rowCount(), 0);
    child<QLineEdit>(w, "cxtxtdt1")->setText("2");
    w.query();
    EXPECT_EQ(ColumnValues(w.grid(), "jgcl"), QStringList{"零售价"});
}

TEST_F(StockReportsUiTest, PurchaseSalesStockSummaryMarginsAndDrillDown)
{
    Tt_jxc w;
    w.show();
    EXPECT_FALSE(child<QFrame>(w, "pnl3")->isVisible());
    EXPECT_EQ(ColumnValues(w.grid(), "goodsid"), (QStringList{"1", "2"}));
    const int rate = w.grid()->rows()->columnOf("mll");
    // The sales margin rate is shown with a percent sign (12.5 → 12.50%), while the retail rate
    // column is only rounded (41.6666 → 41.67).
    EXPECT_EQ(w.grid()->rows()->text(1, rate), "12.50%");
    EXPECT_EQ(w.grid()->rows()->text(0, w.grid()->rows()->columnOf("lsmll")), "41.67");
    {
        MsgCapture msgs;
        child<QPushButton>(w, "btn3")->click();
        child<QPushButton>(w, "btn2")->click();
        // Each button totals its margin and amount columns over the rows shown: retail 25 / 60 =
        // 41.67%, sales 5 / 40 = 12.50%.
        EXPECT_EQ(msgs.texts(),
                  (QStringList{"当前零售总毛利统计：25.00\n\n当前零售总金额统计：60.00\n\n当前零售总毛利率统计：41.67%",
                               "当前销售总毛利统计：5.00\n\n当前销售总金额统计：40.00\n\n当前销售总毛利率统计：12.50%"}));
        w.classClick("瓷砖");
        msgs.clear();
        // The only goods in 瓷砖 has a sales amount of 0.
        child<QPushButton>(w, "btn2")->click();  // no sales amount in the class: no message
        EXPECT_EQ(msgs.count(), 0);
    }
    // Drill-down into goods tracking, after the right check.
    {
        MsgCapture msgs;
        w.gridDoubleClick();
        // Without the right, only the refusal message appears and no screen is opened.
        EXPECT_EQ(msgs.texts(), QStringList{"您没有[商品跟踪]权限，请联系系统管理赋予权限"});
    }
    grant("商品跟踪");
    // Querying again drops the class filter set by classClick.
    w.query();  // every goods again
    w.grid()->setCurrentRowIndex(0);
    int mode = 0;
    QStringList goods;
    // The capture receives the screen instead of running it modally; its return value stands in
    // for the dialog result.
    OpenCapture cap([&](QDialog& s) {
        s.show();
        auto& t = dynamic_cast<Tt_kcfb&>(s);
        mode = t.openArgs().mode;
        goods = ColumnValues(t.grid(), "goodsid");
        return int(QDialog::Rejected);
    });
    w.gridDoubleClick();
    EXPECT_EQ(cap.opened(), QStringList{"Tt_kcfb"});
    EXPECT_EQ(mode, int(GoodsTrackingMode::Jxc));
    EXPECT_EQ(goods, (QStringList{"1", "1", "1", "1", "1"}));  // every line of goods 1
}

TEST_F(StockReportsUiTest, TransferSummaryDrillsDownAndExports)
{
    grant("移库调拨明细");
    ReportWindow w(MovementSummaryDef(Movement::Transfer), {});
    w.show();
    EXPECT_EQ(w.grid()->rowCount(), 0);  // nothing moved today
    w.setPeriod(WholeDays(QDate(2024, 3, 14), QDate(2024, 3, 14)));
    w.query();
    // On 2024-03-14 the transfer lines hold -3 and +3, which net to 0.
    EXPECT_EQ(ColumnValues(w.grid(), "sl"), QStringList{"0"});
    QStringList rows;
    OpenCapture cap([&](QDialog& s) {
        s.show();
        auto& d = dynamic_cast<ReportWindow&>(s);
        rows = ColumnValues(d.grid(), "store");
        return int(QDialog::Rejected);
    });
    w.gridDoubleClick();
    // The drill-down lists both transfer lines, one for each store.
    EXPECT_EQ(sorted(rows), sorted({"总仓", "一号库"}));

    // 导出 exports on the transfer screens too.
    const QString file = shop->file("移库.xlsx");
    // The capture answers the save dialog with this path, so the export writes straight to it.
    FileDialogCapture files({file});
    child<QPushButton>(w, "btn14")->click();
    EXPECT_TRUE(QFile::exists(file));
}

TEST_F(StockReportsUiTest, OtherStockOutDetailLeavesNoConfigBehind)
{
    // With ReportOpen{1} the screen opens on its default key but, as the check below shows, writes
    // no config.
    ReportWindow w(MovementDetailDef(Movement::OtherStockOut), ReportOpen{1});
    w.show();
    EXPECT_EQ(child<QComboBox>(w, "cbb2")->currentText(), "按[拼音码]");
    EXPECT_FALSE(Config().exists());
    EXPECT_EQ(child<QLabel>(w, "lbl5")->text(), "查询方式:");
}

TEST_F(StockReportsUiTest, LineQueryPrints)
{
    QDir().mkpath(AppPaths::printsDir());
    // The preview only has text to check once a template file sits at the path printing looks up.
    ASSERT_TRUE(QFile::copy(SYT_SOURCE_DIR "/resources/prints/单据明细.frf", printing::TemplatePath("单据明细")));
    Config().WriteBool("PRINTS", "PRINTS", false);  // the preview shows what would print
    Tt_bill_detail w(ReportOpen{1});
    w.show();
    QStringList texts;
    // Page 0 of the laid-out preview is captured; accepting closes the preview.
    OpenCapture preview([&](QDialog& d) {
        if (auto* p = qobject_cast<ReportPreview*>(&d))
            texts = printing::PageTexts(p->laidOut(), 0);
        return int(QDialog::Accepted);
    });
    child<QMenu>(w, "pm1")->findChild<QAction*>("N3")->trigger();
    EXPECT_TRUE(texts.contains("单据明细")) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains("起止时间：2024-03-15 至 2024-03-15"));
    // The company name comes from the company joined to today's purchase lines.
    EXPECT_TRUE(texts.contains("佛山马可"));
}

TEST_F(StockReportsUiTest, GoodsTrackingModes)
{
    QStringList boxes;
    // The main window's help boxes as the screens' keys find them.
    const ScopedHook helpBoxes(&Tt_base_1::SetHelpHook, Tt_base_1::HelpHook([&](const QString& key, bool visible) {
        if (const std::optional<HelpBoxText> b = FindHelpBox(key))
            boxes << QString("%1 %2").arg(b->caption).arg(visible);
    }));
    {
        // From the stock list: every line of the goods, whatever the dates.
        std::unique_ptr<QDialog> s = CreateScreen("Tt_kcfb", nullptr, ScreenArgs{1, std::nullopt, 1});
        ASSERT_TRUE(s);
        auto& w = dynamic_cast<Tt_kcfb&>(*s);
        w.show();
        // Opening the screen shows its help box once.
        EXPECT_EQ(boxes, QStringList{"商品跟踪 1"});
        // In this mode the period does not filter: every line of goods 1 is listed, including the
        // January one.
        EXPECT_EQ(sorted(ColumnValues(w.grid(), "bseqid")), (QStringList{"1", "3", "4", "5", "6"}));
        EXPECT_EQ(child<QLabel>(w, "lbl1")->text(), StockFormulaText());
        EXPECT_EQ(child<QPushButton>(w, "btn2")->text(), "退出(Esc)");
        EXPECT_NE(w.findChild<QFrame*>("pnl1"), nullptr);
        EXPECT_NE(w.findChild<QFrame*>("pnl4"), nullptr);
        EXPECT_EQ(Config().ReadString("CHAXUN", "KCFBCHAXUN"), "按[拼音码]");
        EXPECT_EQ(w.grid()->footerTextForColumn(0), "记录:5");
        // Grouped by kind, with the sums of each kind; returns show their negative sums.
        ASSERT_EQ(w.grid()->groupCount(), 4);
        QStringList groups;
        for (int g = 0; g < w.grid()->groupCount(); ++g)
            groups << w.grid()->groupRowText(g);
        EXPECT_TRUE(groups.contains("业务类型: 购进入库  (数量:101.00  金额:1010.00)")) << groups.join('|').toStdString();
        EXPECT_TRUE(groups.contains("业务类型: 异动移出  (数量:-3.00  金额:-30.00)")) << groups.join('|').toStdString();
        // Each group's footer shows the sums under their columns.
        const int returns = int(groups.indexOf("业务类型: 异动移出  (数量:-3.00  金额:-30.00)"));
        const int amount = w.grid()->rows()->columnOf("amount");
        EXPECT_EQ(w.grid()->groupSumTextForColumn(returns, amount), "金额:-30.00");
        // 查询 replaces the goods by the period, the kinds and the key.
        child<QCheckBox>(w, "cxchckbx8")->setChecked(true);  // 零售出库
        w.query();
        EXPECT_EQ(ColumnValues(w.grid(), "bseqid"), QStringList{"3"});
        EXPECT_TRUE(TFrmWait::history().contains("正在模糊查询,请稍候..."));
        // Closing is what hides the help box again, as the next check shows.
        w.close();
    }
    EXPECT_EQ(boxes, (QStringList{"商品跟踪 1", "商品跟踪 0"}));
    // From the menu: every line of the shop, whatever day the period bar shows, grouped by
    // kind (in pinyin order) a page at a time: 购进入库 (both lines of 6, 1, 2), 零售出库 3,
    // 异动移出 4, 异动移入 5, each kind's lines in the order of their business time.
    Tt_kcfb menu(ReportOpen{int(GoodsTrackingMode::Menu)});
    menu.show();
    EXPECT_EQ(menu.period(), WholeDays(QDate(2024, 3, 15), QDate(2024, 3, 15)));
    // Rows are read a page at a time rather than all at once.
    EXPECT_TRUE(menu.grid()->rows()->readsOnDemand());
    EXPECT_EQ(ColumnValues(menu.grid(), "bseqid"), (QStringList{"6", "6", "1", "2", "3", "4", "5"}));
    QStringList kinds;
    for (int g = 0; g < menu.grid()->groupCount(); ++g)
        kinds << menu.grid()->groupRowText(g);
    // Purchases total 100 + 12.5 + 1 + 1 = 114.50 and 1000 + 250 + 20 + 10 = 1280.00.
    EXPECT_EQ(kinds, (QStringList{"业务类型: 购进入库  (数量:114.50  金额:1280.00)", "业务类型: 零售出库  (数量:2.00  金额:60.00)",
                                  "业务类型: 异动移出  (数量:-3.00  金额:-30.00)", "业务类型: 异动移入  (数量:3.00  金额:30.00)"}));
    EXPECT_EQ(menu.grid()->footerTextForColumn(0), "记录:7");
    // Grand amount: 1280 + 60 − 30 + 30 = 1340.00.
    EXPECT_EQ(menu.grid()->footerTextForColumn(menu.grid()->rows()->columnOf("amount")), "1340.00");
    // A group row, a footer and the rows between them on screen.
    EXPECT_EQ(menu.grid()->screenRowCount(), 7 + 2 * 4);
    EXPECT_EQ(menu.grid()->screenRow(0).kind, GridScreenRow::GroupRow);
    // The first group takes screen rows 0 to 5: its group row, the four purchase lines in rows 1
    // to 4, and its footer in row 5.
    EXPECT_EQ(menu.grid()->screenRow(5).kind, GridScreenRow::GroupFooter);
    EXPECT_EQ(menu.grid()->screenRow(7).kind, GridScreenRow::Data);
    EXPECT_EQ(menu.grid()->screenRow(7).index, 4);
}
