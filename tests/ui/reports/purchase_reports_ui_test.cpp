// The report window on the purchase reports: opening, period presets, drill-down, search
// modes, class tree, picking for the price adjustment, export and printing.
#include "core/data/apppaths.h"
#include "core/data/inifile.h"
#include "core/printing/layout.h"
#include "core/printing/template.h"
#include "core/reports/purchase_reports.h"
#include "core/shell/helpboxes.h"
#include "core/shell/session.h"
#include "core/util/clock.h"
#include "core/util/scopedhook.h"
#include "support/fixtures.h"
#include "support/widgets.h"
#include "ui/kit/datebox.h"
#include "ui/kit/f_base_1.h"
#include "ui/kit/filedialogs.h"
#include "ui/kit/grid.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"
#include "ui/kit/report_preview.h"
#include "ui/kit/report_print.h"
#include "ui/kit/reportwindow.h"
#include "ui/kit/shellrun.h"
#include "ui/kit/waitwindow.h"
#include "ui/reports/f_buy_detail.h"
#include "ui/reports/screens.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace syt;
using namespace syt::reports;
using namespace syt::test;
using namespace syt::ui;

namespace {

// Sorts a copy taken by value, so a check against an expected list ignores the order the grid gave
// its rows, and the caller's list stays as it was.
QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

// Searches every level of the tree, not only the top, for column-0 text equal to name; it returns
// the first match or nullptr when none, so callers can ASSERT_NE before dereferencing.
QTreeWidgetItem* findNode(QTreeWidget* tv, const QString& name)
{
    const auto items = tv->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    return items.isEmpty() ? nullptr : items.first();
}

}  // namespace

// Today is 2024-03-15 for every window. Goods 1 and 2 (classes 800抛光 < 抛光砖 < 瓷砖, and
// 石材); suppliers 1 (佛山厂家 < 厂家) and 2 (经销商); handlers 张三 (2), 李四 (3).
class ReportWindowTest : public ShopTest {
protected:
    // Seeds what every test reads: two users, a goods-class tree with 800抛光 two levels below 瓷砖
    // plus 石材, a supplier-class tree, two goods, two suppliers and five bill lines, three of them
    // on 2024-03-15, one on 03-14 and one on 02-10.
    void SetUp() override
    {
        ShopTest::SetUp();
        RegisterReportScreens();  // the drill-downs open their detail by class name
        // 张三, who holds no right until a test grants it.
        Session::current().userid = 2;
        Session::current().name = "张三";
        // The summary sums follow from these rows: on 2024-03-15 goods 1 takes 100 at 1000 and
        // goods 2 12.5 at 250, so the footers read 112.50 and 1250.00; the 销售出库 line of that day
        // adds to neither.
        db().execScript(R"(
insert into t_user_info(userid,userbh,name) values(2,'002','张三'),(3,'003','李四');
insert into t_goods_class(class,parentname,IsBase) values('瓷砖','全部',0),('石材','全部',0),('抛光砖','瓷砖',0),('800抛光','抛光砖',0);
insert into t_kh_class(khmc,parentname,IsBase) values('厂家','全部',0),('经销商','全部',0),('佛山厂家','厂家',0);
insert into t_goods_info(goodsid,company,spec,cc,unit,class,tm,zbtm,pym) values
  (1,'马可抛光','佛山','800x800','箱','800抛光','6901','Z1','mkpg'),
  (2,'大理石板','云浮','600x600','件','石材','6902','Z2','dlsb');
insert into t_company_info(companyid,companyinfo,khmc) values(1,'佛山马可','佛山厂家'),(2,'东鹏总代','经销商');
insert into t_bill_detail(bseqid,ywlx,goodsid,companyid,price,total,amount,jbrid,store,fsrq) values
  (1,'购进入库',1,1,10,100,1000,2,'总仓','2024-03-15 00:00:00'),
  (2,'购进入库',2,2,20,12.5,250,3,'二号库','2024-03-15 00:00:00'),
  (3,'购进退货',1,1,10,-5,-50,2,'总仓','2024-03-14 00:00:00'),
  (4,'购进入库',1,2,12,10,120,3,'一号库','2024-02-10 00:00:00'),
  (5,'销售出库',1,2,30,1,30,3,'总仓','2024-03-15 00:00:00');
)");
    }
    void grant(const QString& right)
    {
        // Rights are rows keyed by user 2, the session user set in SetUp; without one the
        // drill-down is refused with a message, as DrillDownNeedsTheDetailRight shows.
        db().exec("insert into t_user_qx(userid,qxmc) values(2,:a)", {{":a", right}});
    }

    // Windows read today through this hook, so presets resolve against 2024-03-15 rather than the
    // machine's date, for as long as the fixture lives.
    const ScopedHook<ClockHook> clock{&SetClock, [] { return QDateTime(QDate(2024, 3, 15), QTime(10, 30)); }};
};

TEST_F(ReportWindowTest, SummaryOpensOnTodayAndPresetsWaitForQuery)
{
    ReportWindow w(BuyHzDef(), {});
    w.show();
    EXPECT_EQ(child<QLabel>(w, "cxlbl5")->text(), "采购进货排行");
    EXPECT_EQ(child<QComboBox>(w, "cbb1")->currentText(), "指定时间段");
    EXPECT_EQ(w.period(), WholeDays(QDate(2024, 3, 15), QDate(2024, 3, 15)));
    Grid* g = w.grid();
    EXPECT_EQ(ColumnValues(g, "goodsid"), (QStringList{"1", "2"}));
    EXPECT_EQ(g->footerTextForColumn(g->rows()->columnOf("sl")), "112.50");
    EXPECT_EQ(g->footerTextForColumn(g->rows()->columnOf("je")), "1250.00");
    EXPECT_EQ(g->indicatorCaption(), "序号");
    EXPECT_EQ(w.findChild<QLineEdit*>("cxtxtdt1"), nullptr);  // no search bar on a summary

    // Last month from 2024-03-15 is the whole of February, ending on the 29th since 2024 is a leap
    // year.
    child<QComboBox>(w, "cbb1")->setCurrentIndex(PresetLastMonth);
    EXPECT_EQ(w.period(), WholeDays(QDate(2024, 2, 1), QDate(2024, 2, 29)));
    EXPECT_EQ(g->rowCount(), 2);  // no query yet
    child<QPushButton>(w, "btn8")->click();
    EXPECT_EQ(ColumnValues(g, "je"), QStringList{"120"});

    child<QComboBox>(w, "cbb1")->setCurrentIndex(PresetDays7);
    // Seven days counting today: 03-09 through 03-15.
    EXPECT_EQ(w.period(), WholeDays(QDate(2024, 3, 9), QDate(2024, 3, 15)));
    child<QPushButton>(w, "btn8")->click();
    // Goods 1 nets 100 − 5 = 95 because the return of the 14th now falls inside the period and
    // subtracts; goods 2 keeps 12.5.
    EXPECT_EQ(ColumnValues(g, "sl"), (QStringList{"95", "12.5"}));
}

TEST_F(ReportWindowTest, DrillDownHandsOverThePeriodBarAndTheRowsKey)
{
    grant("采购进货明细");
    ReportWindow w(BuyHzDef(), {});
    w.show();
    // The bar changed but not queried: the detail still takes it.
    w.setPeriod(WholeDays(QDate(2024, 2, 1), QDate(2024, 3, 31)));
    w.grid()->setCurrentRowIndex(0);  // goods 1
    QStringList seqs;
    Period seen;
    QString title;
    // The callback gets each dialog the summary opens; it records the mode, period, title and rows
    // the detail was opened with, closes it and returns Rejected.
    OpenCapture cap([&](QDialog& s) {
        s.show();
        auto& d = dynamic_cast<Tt_buy_detail&>(s);
        EXPECT_EQ(d.mode(), PurchaseDetailMode::FromBuyHz);
        seen = d.period();
        title = s.findChild<QLabel*>("cxlbl5")->text();
        seqs = ColumnValues(d.grid(), "bseqid");
        s.close();
        return int(QDialog::Rejected);
    });
    w.gridDoubleClick();
    EXPECT_EQ(cap.opened(), QStringList{"Tt_buy_detail"});
    EXPECT_EQ(seen, WholeDays(QDate(2024, 2, 1), QDate(2024, 3, 31)));
    EXPECT_EQ(title, "采购明细");
    std::sort(seqs.begin(), seqs.end());
    EXPECT_EQ(seqs, (QStringList{"1", "3", "4"}));
    EXPECT_EQ(w.grid()->rowCount(), 2);  // the summary keeps its rows
}

TEST_F(ReportWindowTest, DrillDownNeedsTheDetailRight)
{
    // The session user holds no rights here, so a double-click on the handler summary opens
    // nothing and shows only the message naming the missing detail right.
    MsgCapture msgs;
    OpenCapture cap;
    ReportWindow w(JbCgDetailDef(), {});
    w.show();
    EXPECT_EQ(ColumnValues(w.grid(), "name"), (QStringList{"张三", "李四"}));
    w.gridDoubleClick();
    EXPECT_TRUE(cap.opened().isEmpty());
    EXPECT_EQ(msgs.texts(), QStringList{"您没有[采购进货明细]权限，请联系系统管理赋予权限"});
}

TEST_F(ReportWindowTest, DrillDownFromAnEmptySummaryHandsOverZero)
{
    grant("采购进货明细");
    // With no bill lines the summary is empty, yet a double-click still opens the detail, handing
    // key 0 and showing no rows.
    db().exec("delete from t_bill_detail");
    ReportWindow w(CompanyGzDef(), {});
    w.show();
    ASSERT_EQ(w.grid()->rowCount(), 0);
    int rows = -1;
    QVariant key;
    OpenCapture cap([&](QDialog& s) {
        s.show();
        auto& d = dynamic_cast<Tt_buy_detail&>(s);
        key = d.openArgs().key;
        rows = d.grid()->rowCount();
        return int(QDialog::Rejected);
    });
    w.gridDoubleClick();
    EXPECT_EQ(key, QVariant(0));
    EXPECT_EQ(rows, 0);
}

TEST_F(ReportWindowTest, SupplierClassTreeFiltersAndAllClassesListsEverything)
{
    ReportWindow w(CompanyGzDef(), {});
    w.show();
    QTreeWidget* tv = child<QTreeWidget>(w, "tv1");
    ASSERT_EQ(tv->topLevelItemCount(), 1);
    EXPECT_EQ(tv->topLevelItem(0)->text(0), "全部");
    EXPECT_EQ(ColumnValues(w.grid(), "companyinfo"), (QStringList{"佛山马可", "东鹏总代"}));
    EXPECT_EQ(w.grid()->footerTextForColumn(w.grid()->rows()->columnOf("companyinfo")), "记录:2");

    // A class covers its subclasses: 佛山厂家 lies under 厂家, so supplier 1 stays and supplier 2 of 经销商
    // goes.
    w.classClick("厂家");
    EXPECT_EQ(ColumnValues(w.grid(), "companyinfo"), QStringList{"佛山马可"});
    tv->setCurrentItem(findNode(tv, "全部"));
    // Selecting the root and emitting itemClicked imitates a user's click, which lists every
    // supplier again instead of filtering on the literal class 全部.
    Q_EMIT tv->itemClicked(findNode(tv, "全部"), 0);
    EXPECT_EQ(ColumnValues(w.grid(), "companyinfo"), (QStringList{"佛山马可", "东鹏总代"}));
    w.classClick("经销商");
    EXPECT_EQ(ColumnValues(w.grid(), "cgje"), QStringList{"250"});
    child<QPushButton>(w, "btn8")->click();  // 查询 forgets the class
    EXPECT_EQ(w.grid()->rowCount(), 2);
}

TEST_F(ReportWindowTest, DetailSearchModesAndTheRememberedKey)
{
    {
        Tt_buy_detail w(PurchaseDetailMode::Menu);
        w.show();
        QApplication::setActiveWindow(&w);  // the window sees the keys first
        EXPECT_EQ(child<QLabel>(w, "lbl5")->text(), "汇总方式:");
        // The opening query ran behind the wait window, whose history keeps its message.
        EXPECT_TRUE(TFrmWait::history().contains("正在查询数据！请稍候..."));
        EXPECT_EQ(sorted(ColumnValues(w.grid(), "bseqid")), (QStringList{"1", "2"}));
        QComboBox* cbb2 = child<QComboBox>(w, "cbb2");
        QLineEdit* text = child<QLineEdit>(w, "cxtxtdt1");
        EXPECT_EQ(cbb2->currentText(), "按[拼音码]");
        EXPECT_TRUE(child<QRadioButton>(w, "rb1")->isChecked());

        w.setPeriod(WholeDays(QDate(2024, 2, 1), QDate(2024, 3, 31)));
        text->setFocus();
        QTest::keyClicks(text, "mk");
        QTest::keyClick(text, Qt::Key_Return);
        // Fuzzy pinyin "mk" matches goods 1 (pym mkpg), so its three purchase lines from February
        // to March appear.
        EXPECT_EQ(sorted(ColumnValues(w.grid(), "bseqid")), (QStringList{"1", "3", "4"}));
        child<QRadioButton>(w, "rb2")->setChecked(true);
        w.query();
        EXPECT_EQ(w.grid()->rowCount(), 0);  // exact "mk" is no pinyin code

        // Choosing the goods code empties the text, runs nothing and is remembered.
        text->setText("abc");
        cbb2->setCurrentIndex(1);
        // setCurrentIndex emits no activated signal, since QComboBox sends it only for user
        // choices, so the test emits it as a user's pick would; that is what clears the text and
        // stores the key in the config.
        Q_EMIT cbb2->activated(1);
        EXPECT_EQ(text->text(), "");
        EXPECT_EQ(w.grid()->rowCount(), 0);
        EXPECT_EQ(Config().ReadString("CHAXUN", "BUYDETAILCHAXUN"), "按[代号]");
        // Letters are not taken while the key is the goods code.
        text->setFocus();
        QTest::keyClicks(text, "a2x");
        // With the code key only digits get into the box, so of "a2x" just 2 remains.
        EXPECT_EQ(text->text(), "2");
        QTest::keyClick(text, Qt::Key_Return);
        EXPECT_EQ(ColumnValues(w.grid(), "bseqid"), QStringList{"2"});
        text->clear();
        w.query();  // exact with no code: nothing
        EXPECT_EQ(w.grid()->rowCount(), 0);
        child<QRadioButton>(w, "rb1")->setChecked(true);
        w.query();  // fuzzy with no code: the whole period
        EXPECT_EQ(w.grid()->rowCount(), 4);

        // Pasted text that is no code: the error, and an empty grid.
        MsgCapture msgs;
        // setText goes around the key filter, so the query itself must reject the non-integer,
        // show one message and empty the grid.
        text->setText("12ab");
        w.query();
        EXPECT_EQ(w.grid()->rowCount(), 0);
        ASSERT_EQ(msgs.count(), 1);
        EXPECT_TRUE(msgs.last().text.contains("不是有效的整数"));
    }
    // A new window opens on the key the first one stored when it was chosen.
    Tt_buy_detail again(PurchaseDetailMode::Menu);
    again.show();
    EXPECT_EQ(child<QComboBox>(again, "cbb2")->currentText(), "按[代号]");
}

TEST_F(ReportWindowTest, TypedSearchKeyRunsNoQuery)
{
    // A stored key the combo shows but that no shown search handles: the opening query ignores it,
    // and a later query runs nothing, so the grid keeps its two rows though the period now holds
    // four lines.
    Config().WriteString("CHAXUN", "BUYDETAILCHAXUN", "按[颜色]");
    Tt_buy_detail w(PurchaseDetailMode::Menu);
    w.show();
    EXPECT_EQ(child<QComboBox>(w, "cbb2")->currentText(), "按[颜色]");
    EXPECT_EQ(w.grid()->rowCount(), 2);  // the first query does not search
    w.setPeriod(WholeDays(QDate(2024, 2, 1), QDate(2024, 3, 31)));
    w.query();
    EXPECT_EQ(w.grid()->rowCount(), 2);  // nothing ran
}

TEST_F(ReportWindowTest, DetailClassTreeCoversEveryLevel)
{
    Tt_buy_detail w(PurchaseDetailMode::Menu);
    w.show();
    w.setPeriod(WholeDays(QDate(2024, 2, 1), QDate(2024, 3, 31)));
    QTreeWidget* tv = child<QTreeWidget>(w, "tv1");
    ASSERT_NE(findNode(tv, "800抛光"), nullptr);
    EXPECT_EQ(findNode(tv, "800抛光")->parent()->text(0), "抛光砖");
    // Clicking 瓷砖 takes in 800抛光 two levels below it, so all three of goods 1's lines in the
    // period show.
    w.classClick("瓷砖");
    EXPECT_EQ(ColumnValues(w.grid(), "goodsid"), (QStringList{"1", "1", "1"}));
    w.classClick("石材");
    EXPECT_EQ(ColumnValues(w.grid(), "bseqid"), QStringList{"2"});
}

TEST_F(ReportWindowTest, SupplierHistoryOfADocumentScreen)
{
    Tt_buy_detail w(ReportOpen{int(PurchaseDetailMode::FromBuyRk), std::nullopt, QString("佛山马可"), -1});
    w.show();
    EXPECT_EQ(child<QLabel>(w, "cxlbl5")->text(), "采购明细");
    EXPECT_EQ(w.period(), WholeDays(QDate(2024, 3, 15), QDate(2024, 3, 15)));
    QStringList seqs = ColumnValues(w.grid(), "bseqid");
    std::sort(seqs.begin(), seqs.end());
    EXPECT_EQ(seqs, (QStringList{"1", "3"}));  // every date
    w.query();  // 查询: today's lines of every supplier
    EXPECT_EQ(sorted(ColumnValues(w.grid(), "bseqid")), (QStringList{"1", "2"}));
    // Picking is for the price adjustment only.
    EXPECT_FALSE(child<QPushButton>(w, "btn1")->isVisibleTo(&w));
    // Outside price-adjust mode a double-click neither closes the window nor leaves a pick.
    w.gridDoubleClick();
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.pick().has_value());
}

TEST_F(ReportWindowTest, PriceAdjustPicker)
{
    {
        // 按[商品代号]精确查询 with code 2: the receipt line of goods 2.
        Tt_buy_detail w(ReportOpen{int(PurchaseDetailMode::PriceAdjustPick), std::nullopt, QString(" 2 "), 4});
        w.show();
        EXPECT_EQ(child<QLabel>(w, "cxlbl5")->text(), "调价商品");
        EXPECT_TRUE(child<QPushButton>(w, "btn1")->isVisibleTo(&w));
        ASSERT_EQ(w.grid()->rowCount(), 1);
        EXPECT_TRUE(w.grid()->hasFocus() || !QApplication::focusWidget());
        w.gridDoubleClick();
        EXPECT_EQ(w.result(), QDialog::Accepted);
        ASSERT_TRUE(w.pick().has_value());
        EXPECT_EQ(w.pick()->goodsidText(), "2");
        EXPECT_EQ(w.pick()->store, "二号库");
        EXPECT_EQ(w.pick()->quantityText(), "12.50");
        EXPECT_EQ(w.pick()->statusText(), "正在调整仓库[二号库]的商品：大理石板...");
    }
    {
        MsgCapture msgs;
        Tt_buy_detail w(ReportOpen{int(PurchaseDetailMode::PriceAdjustPick), std::nullopt, QString("999"), 4});
        w.show();
        // Code 999 matches no line, so btn1 has no row to take: it shows the message, keeps the
        // window open and sets no pick.
        child<QPushButton>(w, "btn1")->click();
        EXPECT_EQ(msgs.texts(), QStringList{"请选择有效调价商品！"});
        EXPECT_TRUE(w.isVisible());
        EXPECT_FALSE(w.pick().has_value());
    }
    {
        // No current entry in the caller's combo: nothing runs.
        Tt_buy_detail w(ReportOpen{int(PurchaseDetailMode::PriceAdjustPick), std::nullopt, QString("2"), -1});
        // With -1 as the caller's combo entry the window runs no query and stays empty.
        w.show();
        EXPECT_EQ(w.grid()->rowCount(), 0);
    }
}

TEST_F(ReportWindowTest, ExportPrintCalculatorHelpAndHelpBox)
{
    QStringList boxes;
    // The main window's help boxes as the screens' keys find them.
    const ScopedHook helpBoxes(&Tt_base_1::SetHelpHook, Tt_base_1::HelpHook([&](const QString& key, bool visible) {
                                   if (const std::optional<HelpBoxText> b = FindHelpBox(key))
                                       boxes << QString("%1 %2 %3").arg(b->caption).arg(b->tips.size()).arg(visible);
                               }));
    QStringList started;
    // Records each program a button would start and reports it as started, so nothing is launched.
    const ScopedHook starter(&SetProgramStarter, [&](const QString& program, const QStringList&) {
        started << program;
        return true;
    });
    {
        ReportWindow w(CompanyGzDef(), {});
        w.show();
        EXPECT_EQ(boxes, QStringList{"供应商采购汇总 3 1"});

        // Export: every row to the chosen file; an unknown extension is refused.
        const QString file = shop->file("供应商.xlsx");
        {
            // The dialogs are answered with these paths in turn: the first export writes the xlsx,
            // the second gets the .htm path and is refused with the format message.
            FileDialogCapture files({file, shop->file("x.htm")});
            MsgCapture msgs;
            child<QPushButton>(w, "btn14")->click();
            EXPECT_TRUE(QFile::exists(file));
            EXPECT_EQ(files.requests().first().title, "导出为");
            child<QPushButton>(w, "btn14")->click();
            EXPECT_EQ(msgs.texts(), QStringList{"不支持的导出格式"});
        }

        // The template pair.
        QMenu* pm1 = child<QMenu>(w, "pm1");
        QAction* n1 = pm1->findChild<QAction*>("N1");
        QAction* n3 = pm1->findChild<QAction*>("N3");
        ASSERT_TRUE(n1 && n3);
        EXPECT_EQ(n1->text(), "<供应商采购汇总>设计");
        EXPECT_EQ(n3->text(), "<供应商采购汇总>打印");
        // With PRINTS on, the print action goes straight to the print dialog; the hook counts it
        // and returns false so nothing prints.
        Config().WriteBool("PRINTS", "PRINTS", true);
        int dialogs = 0;
        {
            const ScopedHook dialog(&SetPrintDialogHook, [&](QPrinter&) {
                ++dialogs;
                return false;  // cancelled
            });
            n3->trigger();
        }
        EXPECT_EQ(dialogs, 1);

        Config().WriteString("CONFIG", "JISUANQI", "calc-stand-in");
        Config().WriteString("CONFIG", "LIULANQI", "viewer-stand-in");
        // Each button starts the program configured for it under CONFIG, in the order clicked.
        child<QPushButton>(w, "btn12")->click();
        child<QPushButton>(w, "btn10")->click();
        EXPECT_EQ(started, (QStringList{"calc-stand-in", "viewer-stand-in"}));

        // The Escape key reaches the window only once it is the active window.
        QApplication::setActiveWindow(&w);
        QTest::keyClick(&w, Qt::Key_Escape);
        EXPECT_FALSE(w.isVisible());
    }
    EXPECT_EQ(boxes, (QStringList{"供应商采购汇总 3 1", "供应商采购汇总 3 0"}));
}

// A printed report says what it covers: the shipped templates print the period of the rows
// shown under the title, and the window hands the search text and the class as well.
TEST_F(ReportWindowTest, PrintedReportsSayWhatTheyCover)
{
    QDir().mkpath(AppPaths::printsDir());
    for (const QString name : {"供应商采购汇总", "采购明细"})
        ASSERT_TRUE(QFile::copy(QString(SYT_SOURCE_DIR "/resources/prints/%1.frf").arg(name), printing::TemplatePath(name)));
    Config().WriteBool("PRINTS", "PRINTS", false);  // the preview shows what would print
    // Runs the print action with the preview on and keeps the texts of page 0 from the preview
    // dialog, accepting it; any other dialog is accepted unread.
    auto printed = [](ReportWindow& w) {
        QStringList texts;
        OpenCapture preview([&](QDialog& d) {
            if (auto* p = qobject_cast<ReportPreview*>(&d))
                texts = printing::PageTexts(p->laidOut(), 0);
            return int(QDialog::Accepted);
        });
        child<QMenu>(w, "pm1")->findChild<QAction*>("N3")->trigger();
        return texts;
    };
    auto covered = [](const ReportWindow& w) {
        // The three values the window hands to templates and to the designer.
        const printing::ReportValues v = w.reportValues();
        return QStringList{v.value("period").toString(), v.value("search").toString(), v.value("classname").toString()};
    };
    {
        ReportWindow w(CompanyGzDef(), {});
        w.show();
        EXPECT_EQ(covered(w), (QStringList{"2024-03-15 至 2024-03-15", "", ""}));
        w.setPeriod(WholeDays(QDate(2024, 2, 1), QDate(2024, 3, 31)));
        w.query();
        // Dates changed but not queried are not what the rows cover.
        w.setPeriod(WholeDays(QDate(2023, 1, 1), QDate(2023, 1, 31)));
        const QStringList texts = printed(w);
        // The title must come before the period line, and that line shows the last query's dates,
        // not the bar's.
        const qsizetype title = texts.indexOf("供应商采购汇总"), period = texts.indexOf("起止时间：2024-02-01 至 2024-03-31");
        EXPECT_GE(title, 0) << texts.join('|').toStdString();
        EXPECT_GT(period, title) << texts.join('|').toStdString();
        // Unfiltered rows print no search and no class.
        for (const QString& t : texts)
            EXPECT_FALSE(t.startsWith("查询：") || t.startsWith("分类：")) << t.toStdString();
        // A class click queries again with the bar's dates, so from here the covered period is
        // January 2023 along with the class.
        w.classClick("厂家");
        EXPECT_EQ(covered(w), (QStringList{"2023-01-01 至 2023-01-31", "", "厂家"}));
        const QStringList byClass = printed(w);
        EXPECT_GT(byClass.indexOf("分类：厂家"), byClass.indexOf("起止时间：2023-01-01 至 2023-01-31"))
            << byClass.join('|').toStdString();
        EXPECT_FALSE(byClass.contains("查询："));
        // Clicking the root clears the class again.
        w.classClick("全部");
        EXPECT_EQ(covered(w), (QStringList{"2023-01-01 至 2023-01-31", "", ""}));
    }
    {
        // The supplier's whole purchase history, opened from the purchase receipt: every date.
        Tt_buy_detail w(ReportOpen{int(PurchaseDetailMode::FromBuyRk), std::nullopt, QString("佛山马可")});
        w.show();
        // The supplier history opened from the receipt covers every date, and the printed period
        // says so.
        EXPECT_EQ(covered(w), (QStringList{"全部日期", "", ""}));
        EXPECT_TRUE(printed(w).contains("起止时间：全部日期"));
        child<QComboBox>(w, "cbb2")->setCurrentIndex(2);  // 按[品牌品名]
        child<QLineEdit>(w, "cxtxtdt1")->setText(" 马可 ");
        // The query returns to the bar's period, today, and the search text comes back trimmed of
        // its spaces.
        w.query();
        EXPECT_EQ(covered(w), (QStringList{"2024-03-15 至 2024-03-15", "马可", ""}));
        w.classClick("瓷砖");
        EXPECT_EQ(covered(w), (QStringList{"2024-03-15 至 2024-03-15", "马可", "瓷砖"}));
        const QStringList filtered = printed(w);
        const qsizetype period = filtered.indexOf("起止时间：2024-03-15 至 2024-03-15");
        EXPECT_GE(period, 0) << filtered.join('|').toStdString();
        EXPECT_GT(filtered.indexOf("查询：马可"), period) << filtered.join('|').toStdString();
        EXPECT_GT(filtered.indexOf("分类：瓷砖"), period) << filtered.join('|').toStdString();
        // The designer offers the same values.
        QStringList fields;
        // The designer's field list must offer the same three values, each prefixed 值：.
        OpenCapture designer([&](QDialog& d) {
            if (auto* list = d.findChild<QListWidget*>("lstFields"))
                for (int i = 0; i < list->count(); ++i)
                    fields << list->item(i)->text();
            return int(QDialog::Rejected);
        });
        child<QMenu>(w, "pm1")->findChild<QAction*>("N1")->trigger();
        for (const QString name : {"值：period", "值：search", "值：classname"})
            EXPECT_TRUE(fields.contains(name)) << name.toStdString();
    }
}
