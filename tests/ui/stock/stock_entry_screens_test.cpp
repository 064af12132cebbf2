// The stock document screens as a clerk drives them: stock-taking, other stock-out and the
// transfer pick their goods out of a warehouse's stock, keep the picked row's warehouse on the
// line, post through their core postings and print their slips after the commit.
#include "core/data/inifile.h"
#include "core/documents/purchase_receipt.h"
#include "core/posting/worktable.h"
#include "core/shell/session.h"
#include "core/util/scopedhook.h"
#include "support/books.h"
#include "support/fixtures.h"
#include "support/trading.h"
#include "support/widgets.h"
#include "ui/kit/grid.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"
#include "ui/documents/f_buy_rk.h"
#include "ui/documents/f_sale_ck.h"
#include "ui/kit/report_print.h"
#include "ui/masterdata/f_goods_info.h"
#include "ui/masterdata/f_store_fb.h"
#include "ui/stock/f_check_ck.h"
#include "ui/stock/f_check_rk.h"
#include "ui/stock/f_store_yd.h"
#include "ui/stock/f_yd_ck.h"
#include "ui/stock/f_yd_rk.h"
#include "ui/stock/stock_entry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QTest>

#include <functional>

using namespace syt;
using namespace syt::test;
using namespace syt::ui;

namespace {

class StockEntryScreensTest : public ShopTest {
protected:
    void SetUp() override
    {
        ShopTest::SetUp();
        AddWarehouse(db(), QStringLiteral("一号仓"));
        AddWarehouse(db(), QStringLiteral("二号仓"));
        goodsA = AddGoods(db(), QStringLiteral("抛光砖"));
        goodsB = AddGoods(db(), QStringLiteral("釉面砖"));
        AddPartner(db(), QStringLiteral("华南陶瓷厂"));
        AddEmployee(db(), QStringLiteral("张三"));
        Session::current().userid = 1;
        Session::current().name = QStringLiteral("系统管理员");
        QDir().mkpath(shop->file(QStringLiteral("prints")));
        for (const char* t : {"库存盈亏", "库存报溢", "异动入库", "异动出库", "异动移出"})
            QFile::copy(QStringLiteral(SYT_SOURCE_DIR "/resources/prints/%1.frf").arg(QString::fromUtf8(t)),
                        shop->file(QStringLiteral("prints/%1.frf").arg(QString::fromUtf8(t))));
        receive(goodsA, QStringLiteral("一号仓"), 10, 5);
        receive(goodsA, QStringLiteral("二号仓"), 6, 8);
        receive(goodsB, QStringLiteral("一号仓"), 4, 20);
    }

    void receive(int goodsid, const QString& store, double qty, double price)
    {
        posting::NewWorkLine l;
        l.goodsid = goodsid;
        l.store = store;
        l.quantity = qty;
        l.price = price;
        ASSERT_GT(posting::AddWorkLine(db(), posting::WorkTable::BuyRk, l), 0);
        posting::DocumentEntry e;
        e.partner = QStringLiteral("华南陶瓷厂");
        e.handler = QStringLiteral("张三");
        e.warehouse = store;
        e.settled = QStringLiteral("0");
        ASSERT_GT(documents::PostPurchaseReceipt(db(), e), 0);
    }

    // The slips print to this PDF.
    QString pdf() const { return shop->file(QStringLiteral("slip.pdf")); }
    ScopedHook<PrintDialogHook> printToPdf()
    {
        const QString file = pdf();
        QFile::remove(file);
        return ScopedHook(&SetPrintDialogHook, PrintDialogHook([file](QPrinter& p) {
                              p.setOutputFileName(file);
                              return true;
                          }));
    }

    // Looks the goods up by its id (search mode 按[代号]) and picks its row of the warehouse
    // in the stock picker.
    static void pick(QWidget& screen, int goodsid, const QString& store, QStringList* opened = nullptr)
    {
        child<QComboBox>(screen, "cbb3")->setCurrentIndex(4);
        setText(screen, "cxtxtdt4", QString::number(goodsid));
        OpenCapture capture([&](QDialog& d) {
            auto& f = dynamic_cast<Tt_store_fb&>(d);
            f.show();
            Grid* g = f.grid();
            for (int r = 0; r < g->rowCount(); ++r)
                if (g->rows()->value(r, QStringLiteral("store")).toString() == store) {
                    g->setCurrentRowIndex(r);
                    f.pick();
                }
            return f.result();
        });
        click(screen, "btn4");
        if (opened)
            *opened = capture.opened();
    }
    static void add(QWidget& screen, const QString& qty)
    {
        setText(screen, "cxclcdt1", qty);
        click(screen, "btn11");
    }
    // Ticks 打印票据 (which writes config.ini, so the slip prints).
    static void printSlips(QWidget& screen) { child<QCheckBox>(screen, "cxchckbx1")->click(); }

    int goodsA = 0;
    int goodsB = 0;
};

}  // namespace

// A count of 一号仓 and a line picked from 二号仓: the lines keep the picked row's warehouse,
// a typed count of 0 stays 0, and the gains and losses are booked at the average cost.
TEST_F(StockEntryScreensTest, StockTakingCountsThePickedRowsWarehouses)
{
    auto printer = printToPdf();
    MsgCapture msgs;
    Tt_check_ck s;
    s.show();
    // Without config.ini there is no cost rule: the pick is refused.
    pick(s, goodsA, QStringLiteral("一号仓"));
    ASSERT_EQ(msgs.count(), 1);
    EXPECT_EQ(msgs.last().text, QStringLiteral("请选择一种盘点成本价格策略"));
    child<QComboBox>(s, "cbb2")->setCurrentIndex(0);  // 平均成本价
    printSlips(s);

    pick(s, goodsA, QStringLiteral("一号仓"));
    EXPECT_EQ(text(s, "cxclcdt1"), QStringLiteral("1"));
    add(s, QStringLiteral("8"));
    pick(s, goodsB, QStringLiteral("一号仓"));
    add(s, QStringLiteral("0"));
    pick(s, goodsA, QStringLiteral("二号仓"));
    add(s, QStringLiteral("7"));
    auto* grid = child<Grid>(s, "cxgrd1");
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_DOUBLE_EQ(grid->rows()->value(1, QStringLiteral("total")).toDouble(), 0);
    EXPECT_EQ(grid->rows()->value(2, QStringLiteral("store")).toString(), QStringLiteral("二号仓"));
    EXPECT_EQ(grid->footerText(2), QStringLiteral("记录:3"));

    // Warehouse and handler are checked before anything is written.
    click(s, "btn8");
    EXPECT_EQ(msgs.last().text, QStringLiteral("请选择有效【盈亏仓库】"));
    EXPECT_EQ(s.focusWidget(), child<QLineEdit>(s, "cxtxtdt1"));
    setText(s, "cxtxtdt1", QStringLiteral("一号仓"));
    setText(s, "cxtxtdt3", QStringLiteral("张三"));
    setText(s, "cxtxtdt2", QStringLiteral("月底盘点"));
    const int before = msgs.count();
    QTest::keyClick(child<QLineEdit>(s, "cxtxtdt4"), Qt::Key_F8);
    EXPECT_EQ(msgs.count(), before) << msgs.texts().join(u'|').toStdString();
    EXPECT_EQ(grid->rowCount(), 0);

    EXPECT_DOUBLE_EQ(StoreRow(db(), QStringLiteral("一号仓"), goodsA).total, 8);
    EXPECT_DOUBLE_EQ(StoreRow(db(), QStringLiteral("一号仓"), goodsB).total, 0);
    EXPECT_DOUBLE_EQ(StoreRow(db(), QStringLiteral("二号仓"), goodsA).total, 7);
    // A: 10 + 6 = 16 at 98.00, -2 x 5 + 1 x 8 = -2.00
    EXPECT_DOUBLE_EQ(StockRowOf(db(), goodsA).total, 15);
    EXPECT_NEAR(StockRowOf(db(), goodsA).amount, 96, 1e-9);
    EXPECT_NEAR(db().scalar(QStringLiteral("select amount from t_bill_header where ywlx='盘点盈亏'")).toDouble(), -2 - 80, 1e-9);
    EXPECT_TRUE(BooksBalance(db()));

    const QString slip = PdfText(pdf());
    for (const char* want : {"库存盘点盈亏单", "经办人：张三", "摘要：月底盘点", "抛光砖", "釉面砖"})
        EXPECT_TRUE(slip.contains(QString::fromUtf8(want))) << want << "\n" << slip.toStdString();
}

// A count of 四号仓 by keys: the stock picker lists the goods in every warehouse but opens on
// 四号仓's row, so that Enter there counts 四号仓 and leaves 一号仓 as it was.
TEST_F(StockEntryScreensTest, AStocktakeByKeysCountsTheChosenWarehouse)
{
    AddWarehouse(db(), QStringLiteral("四号仓"));
    receive(goodsA, QStringLiteral("四号仓"), 4, 6);
    MsgCapture msgs;
    Tt_check_ck s;
    s.show();
    QApplication::setActiveWindow(&s);
    child<QComboBox>(s, "cbb2")->setCurrentIndex(0);  // 平均成本价
    setText(s, "cxtxtdt1", QStringLiteral("四号仓"));  // as the warehouse picker leaves it
    setText(s, "cxtxtdt3", QStringLiteral("张三"));
    child<QComboBox>(s, "cbb3")->setCurrentIndex(4);  // 按[代号]
    auto* code = child<QLineEdit>(s, "cxtxtdt4");
    code->setFocus();
    QTest::keyClicks(code, QString::number(goodsA));
    QString openedOn;
    int rows = 0;
    OpenCapture picker([&](QDialog& d) {
        auto& f = dynamic_cast<Tt_store_fb&>(d);
        f.show();
        QApplication::setActiveWindow(&f);
        rows = f.grid()->rowCount();
        openedOn = f.grid()->currentValue(QStringLiteral("store")).toString();
        QTest::keyClick(f.grid(), Qt::Key_Return);
        return f.result();
    });
    QTest::keyClick(code, Qt::Key_Return);
    EXPECT_EQ(rows, 3);  // 一号仓, 二号仓, 四号仓
    EXPECT_EQ(openedOn, QStringLiteral("四号仓"));
    auto* quantity = child<QLineEdit>(s, "cxclcdt1");
    ASSERT_EQ(s.focusWidget(), quantity) << msgs.texts().join(u'|').toStdString();
    QTest::keyClicks(quantity, QStringLiteral("3"));
    QTest::keyClick(quantity, Qt::Key_Return);
    QTest::keyClick(s.focusWidget(), Qt::Key_Return);  // 加入盈亏单
    auto* grid = child<Grid>(s, "cxgrd1");
    ASSERT_EQ(grid->rowCount(), 1) << msgs.texts().join(u'|').toStdString();
    EXPECT_EQ(grid->rows()->value(0, QStringLiteral("store")).toString(), QStringLiteral("四号仓"));
    QTest::keyClick(code, Qt::Key_F8);
    EXPECT_EQ(grid->rowCount(), 0) << msgs.texts().join(u'|').toStdString();
    EXPECT_DOUBLE_EQ(StoreRow(db(), QStringLiteral("四号仓"), goodsA).total, 3);
    EXPECT_DOUBLE_EQ(StoreRow(db(), QStringLiteral("一号仓"), goodsA).total, 10);
    EXPECT_DOUBLE_EQ(StoreRow(db(), QStringLiteral("二号仓"), goodsA).total, 6);
    EXPECT_TRUE(BooksBalance(db()));
}

// A stocktaking whose posting fails: the box names the document and what went wrong in one
// line of Chinese, never the statement; the whole error goes to the log beside data.db, the
// lines stay and nothing is booked.
TEST_F(StockEntryScreensTest, AFailedPostingSaysWhatWentWrongAndLogsTheRest)
{
    MsgCapture msgs;
    Tt_check_ck s;
    s.show();
    child<QComboBox>(s, "cbb2")->setCurrentIndex(0);
    pick(s, goodsA, QStringLiteral("一号仓"));
    add(s, QStringLiteral("8"));
    setText(s, "cxtxtdt1", QStringLiteral("一号仓"));
    setText(s, "cxtxtdt3", QStringLiteral("张三"));
    db().exec(QStringLiteral("create temp trigger no_header before insert on t_bill_header "
                             "begin select raise(abort, 'disk I/O error'); end"));
    const int before = msgs.count();
    click(s, "btn8");
    db().exec(QStringLiteral("drop trigger temp.no_header"));
    ASSERT_EQ(msgs.count(), before + 1);
    EXPECT_EQ(msgs.last().text, QStringLiteral("库存盘点失败\n数据库拒绝了不合规则的数据"));
    EXPECT_EQ(child<Grid>(s, "cxgrd1")->rowCount(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_bill_header where ywlx='盘点盈亏'")).toInt(), 0);
    QFile log(shop->dbPath() + QStringLiteral(".error.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(logged.contains(QStringLiteral("库存盘点失败"))) << logged.toStdString();
    EXPECT_TRUE(logged.contains(QStringLiteral("disk I/O error"))) << logged.toStdString();
    EXPECT_TRUE(logged.contains(QStringLiteral("insert into t_bill_header"), Qt::CaseInsensitive)) << logged.toStdString();
}

// Breakage taken out of 二号仓 at the average cost there (8, while the warehouse box names
// 一号仓 at 5), with nothing paid.
TEST_F(StockEntryScreensTest, OtherStockOutTakesThePickedRowOut)
{
    auto printer = printToPdf();
    MsgCapture msgs;
    Tt_yd_ck s;
    s.show();
    EXPECT_EQ(child<QComboBox>(s, "cbb2")->currentText(), QStringLiteral("平均成本价"));
    printSlips(s);
    setText(s, "cxtxtdt1", QStringLiteral("华南陶瓷厂"));
    setText(s, "cxtxtdt3", QStringLiteral("张三"));
    child<QComboBox>(s, "cbb1")->setEditText(QStringLiteral("一号仓"));
    setText(s, "cxtxtdt2", QStringLiteral("破损"));
    pick(s, goodsA, QStringLiteral("二号仓"));
    EXPECT_EQ(text(s, "cxclcdt2"), QStringLiteral("8.00"));
    EXPECT_TRUE(text(s, "lbl1").contains(QStringLiteral("二号仓")));
    add(s, QStringLiteral("2"));
    ASSERT_EQ(child<Grid>(s, "cxgrd1")->rowCount(), 1);
    EXPECT_EQ(text(s, "cxclcdt3"), QStringLiteral("16.00"));
    setText(s, "cxclcdt3", QStringLiteral("0"));
    click(s, "btn8");
    EXPECT_EQ(msgs.count(), 0) << msgs.texts().join(u'|').toStdString();

    EXPECT_DOUBLE_EQ(StoreRow(db(), QStringLiteral("二号仓"), goodsA).total, 4);
    EXPECT_DOUBLE_EQ(StoreRow(db(), QStringLiteral("二号仓"), goodsA).amount, 32);
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("select amount from t_bill_header where ywlx='异动出库'")).toDouble(), -16);
    EXPECT_TRUE(BooksBalance(db()));
    const QString slip = PdfText(pdf());
    for (const char* want : {"华南陶瓷厂", "经办人：张三", "破损", "抛光砖"})
        EXPECT_TRUE(slip.contains(QString::fromUtf8(want))) << want << "\n" << slip.toStdString();
}

// A transfer refuses the same warehouse on both sides, then moves the picked row to 二号仓
// at its cost; the slip is the move-out document.
TEST_F(StockEntryScreensTest, TransferMovesThePickedRowAndPrintsTheMoveOut)
{
    auto printer = printToPdf();
    MsgCapture msgs;
    Tt_store_yd s;
    s.show();
    EXPECT_EQ(text(s, "cxlbl2"), QStringLiteral("调入仓库"));
    EXPECT_EQ(child<QComboBox>(s, "cbb3")->currentIndex(), 0);
    printSlips(s);
    pick(s, goodsA, QStringLiteral("一号仓"));
    add(s, QStringLiteral("4"));
    auto* grid = child<Grid>(s, "cxgrd1");
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->rows()->value(0, QStringLiteral("store")).toString(), QStringLiteral("一号仓"));

    setText(s, "cxtxtdt1", QStringLiteral("一号仓"));
    setText(s, "cxtxtdt2", QStringLiteral("一号仓"));
    setText(s, "cxtxtdt3", QStringLiteral("张三"));
    click(s, "btn8");
    EXPECT_EQ(msgs.last().text, QStringLiteral("【调出仓库】与【调入仓库】相同仓库,无需做移库调拨"));
    EXPECT_EQ(s.focusWidget(), child<QLineEdit>(s, "cxtxtdt2"));
    setText(s, "cxtxtdt2", QStringLiteral("二号仓"));
    const int before = msgs.count();
    click(s, "btn8");
    EXPECT_EQ(msgs.count(), before) << msgs.texts().join(u'|').toStdString();
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_DOUBLE_EQ(StoreRow(db(), QStringLiteral("一号仓"), goodsA).total, 6);
    EXPECT_DOUBLE_EQ(StoreRow(db(), QStringLiteral("二号仓"), goodsA).total, 10);
    EXPECT_DOUBLE_EQ(StoreRow(db(), QStringLiteral("二号仓"), goodsA).amount, 68);
    EXPECT_EQ(s.lastPosted(), db().scalar(QStringLiteral("select bseqid from t_bill_header where ywlx='异动移出'")).toLongLong());
    EXPECT_TRUE(BooksBalance(db()));
    const QString slip = PdfText(pdf());
    for (const char* want : {"移库调拨单（移出）", "单号：4", "经办人：张三", "抛光砖", "-4.00"})
        EXPECT_TRUE(slip.contains(QString::fromUtf8(want))) << want << "\n" << slip.toStdString();
}

// 调入仓库 is only picked: Enter in it empty opens the warehouse picker, typed letters are
// dropped, Enter with a warehouse moves on to the handler.
TEST_F(StockEntryScreensTest, TransferTargetIsOnlyPicked)
{
    Tt_store_yd s;
    s.show();
    auto* target = child<QLineEdit>(s, "cxtxtdt2");
    target->setFocus();
    QTest::keyClicks(target, QStringLiteral("abc"));
    EXPECT_EQ(target->text(), QString());
    {
        OpenCapture capture;
        QTest::keyClick(target, Qt::Key_Return);
        EXPECT_EQ(capture.opened(), QStringList{QStringLiteral("Tt_flwh")});
    }
    target->setText(QStringLiteral("二号仓"));
    target->setFocus();
    QTest::keyClick(target, Qt::Key_Return);
    EXPECT_EQ(s.focusWidget(), child<QLineEdit>(s, "cxtxtdt3"));
}

// Stock-taking and the transfer post what their grids show: a line another program adds
// meanwhile is refused with the reason and nothing is written; shown again, the lines post.
TEST_F(StockEntryScreensTest, LinesAddedByAnotherProgramAreRefusedAtPosting)
{
    Db other(QStringLiteral("second-program"));
    other.ConnectDatabase(shop->dbPath());
    for (const posting::WorkTable table : {posting::WorkTable::CheckCk, posting::WorkTable::StoreYd}) {
        SCOPED_TRACE(posting::WorkTableName(table).toStdString());
        posting::NewWorkLine l;
        l.goodsid = goodsA;
        l.store = QStringLiteral("一号仓");
        l.quantity = 2;
        ASSERT_GT(posting::AddWorkLine(db(), table, l), 0);
        MsgCapture msgs;
        std::unique_ptr<StockEntryScreen> s;
        if (table == posting::WorkTable::CheckCk)
            s = std::make_unique<Tt_check_ck>();
        else
            s = std::make_unique<Tt_store_yd>();
        s->show();
        setText(*s, "cxtxtdt1", QStringLiteral("一号仓"));
        if (table == posting::WorkTable::CheckCk)
            child<QComboBox>(*s, "cbb2")->setCurrentIndex(0);  // 平均成本价
        else
            setText(*s, "cxtxtdt2", QStringLiteral("二号仓"));
        setText(*s, "cxtxtdt3", QStringLiteral("张三"));
        auto* grid = child<Grid>(*s, "cxgrd1");
        ASSERT_EQ(grid->rowCount(), 1);

        l.goodsid = goodsB;
        ASSERT_GT(posting::AddWorkLine(other, table, l), 0);
        const int before = db().scalar(QStringLiteral("select count(*) from t_bill_header")).toInt();
        click(*s, "btn8");
        ASSERT_EQ(msgs.count(), 1);
        EXPECT_TRUE(msgs.last().text.startsWith(QStringLiteral("单据内容已变动，请核对后重新过账"))) << msgs.last().text.toStdString();
        EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_bill_header")).toInt(), before);
        EXPECT_EQ(grid->rowCount(), 2);

        click(*s, "btn8");
        EXPECT_EQ(msgs.count(), 1) << msgs.texts().join(u'|').toStdString();
        EXPECT_EQ(grid->rowCount(), 0);
        EXPECT_GT(db().scalar(QStringLiteral("select count(*) from t_bill_header")).toInt(), before);
    }
    other.close();
    EXPECT_TRUE(BooksBalance(db()));
}

// After each line the code box holds the last code selected, in the receipt, the delivery and
// the transfer alike: Enter searches it again, and the next scan replaces it instead of
// running on from it.
TEST_F(StockEntryScreensTest, TheCodeBoxIsSelectedAfterEachLine)
{
    MsgCapture msgs;
    // Each screen opened, and its header boxes a line needs filled once it shows.
    const struct {
        const char* name;
        std::function<std::unique_ptr<DocumentScreen>()> open;
        const char* box;
        const char* text;
    } screens[] = {
        {"采购入库", [] { return std::unique_ptr<DocumentScreen>(std::make_unique<Tt_buy_rk>()); }, "cbb1", "一号仓"},
        {"销售出库", [] { return std::unique_ptr<DocumentScreen>(std::make_unique<Tt_sale_ck>()); }, "cbb2", "零售价"},
        {"移库调拨", [] { return std::unique_ptr<DocumentScreen>(std::make_unique<Tt_store_yd>()); }, nullptr, nullptr},
    };
    // Either picker answered with its row of 一号仓.
    OpenCapture pickers([](QDialog& d) {
        d.show();
        if (auto* goods = dynamic_cast<Tt_goods_info*>(&d)) {
            goods->pick();
        } else if (auto* stock = dynamic_cast<Tt_store_fb*>(&d)) {
            Grid* g = stock->grid();
            for (int r = 0; r < g->rowCount(); ++r)
                if (g->rows()->value(r, QStringLiteral("store")).toString() == QStringLiteral("一号仓"))
                    g->setCurrentRowIndex(r);
            stock->pick();
        }
        return d.result();
    });
    for (const auto& sc : screens) {
        SCOPED_TRACE(sc.name);
        std::unique_ptr<DocumentScreen> s = sc.open();
        s->show();
        QApplication::setActiveWindow(s.get());
        if (sc.box)
            child<QComboBox>(*s, sc.box)->setEditText(QString::fromUtf8(sc.text));
        child<QComboBox>(*s, "cbb3")->setCurrentIndex(4);  // 按[代号]
        auto* code = child<QLineEdit>(*s, "cxtxtdt4");
        code->setFocus();
        QTest::keyClicks(code, QString::number(goodsA));
        QTest::keyClick(code, Qt::Key_Return);
        ASSERT_EQ(s->focusWidget(), child<QLineEdit>(*s, "cxclcdt1")) << msgs.texts().join(u'|').toStdString();
        click(*s, "btn11");
        ASSERT_EQ(child<Grid>(*s, "cxgrd1")->rowCount(), 1) << msgs.texts().join(u'|').toStdString();
        EXPECT_EQ(s->focusWidget(), code);
        EXPECT_EQ(code->selectedText(), QString::number(goodsA));
        // The next scan replaces it.
        QTest::keyClicks(code, QString::number(goodsB));
        EXPECT_EQ(code->text(), QString::number(goodsB));
        posting::VoidWorkTable(db(), s->config().table);
    }
}
