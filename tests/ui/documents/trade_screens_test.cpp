// The purchase return, sales delivery and sales return as the menu opens them: their
// captions and control names, how each finds goods (from stock, or the goods picker at the
// strategy's price), the warehouse a line takes, the posting with F8 and the return's slip.
#include "core/data/inifile.h"
#include "core/documents/purchase_receipt.h"
#include "core/masterdata/pricestrategy.h"
#include "core/posting/posting.h"
#include "core/shell/session.h"
#include "core/util/scopedhook.h"
#include "support/books.h"
#include "support/fixtures.h"
#include "support/trading.h"
#include "support/widgets.h"
#include "ui/documents/document_screen.h"
#include "ui/documents/screens.h"
#include "ui/kit/grid.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"
#include "ui/kit/report_print.h"
#include "ui/kit/screens.h"
#include "ui/masterdata/f_goods_info.h"
#include "ui/masterdata/f_store_fb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTest>

using namespace syt;
using namespace syt::test;
using namespace syt::ui;

namespace {

class TradeScreensTest : public ShopTest {
protected:
    void SetUp() override
    {
        ShopTest::SetUp();
        AddWarehouse(db(), QStringLiteral("一号仓"));
        AddWarehouse(db(), QStringLiteral("二号仓"));
        GoodsSpec a;
        a.company = QStringLiteral("抛光砖");
        a.tm = QStringLiteral("6901");
        a.bz = QStringLiteral("易碎");
        goods = AddGoods(db(), a);
        AddPartner(db(), QStringLiteral("华南陶瓷厂"));
        AddPartner(db(), QStringLiteral("建材客户"), QStringLiteral("客户"));
        AddEmployee(db(), QStringLiteral("张三"));
        Session::current().userid = 1;
        Session::current().name = QStringLiteral("系统管理员");
        StoreGoodsPrice(db(), goods, QStringLiteral("批发价"), 32.5);
        // 30 at 20.00 received into 一号仓.
        posting::NewWorkLine l;
        l.goodsid = goods;
        l.store = QStringLiteral("一号仓");
        l.quantity = 30;
        l.price = 20;
        {
            Transaction t(db());
            posting::AddWorkLine(db(), posting::WorkTable::BuyRk, l);
            t.commit();
        }
        posting::DocumentEntry e;
        e.partner = QStringLiteral("华南陶瓷厂");
        e.handler = QStringLiteral("张三");
        e.warehouse = QStringLiteral("一号仓");
        documents::PostPurchaseReceipt(db(), e);
        // config.ini present: the search mode and the print switch are read.
        Config().WriteBool(QStringLiteral("PRINTS"), QStringLiteral("CGTHPRINTS"), false);
        Config().WriteBool(QStringLiteral("PRINTS"), QStringLiteral("XSCKPRINTS"), false);
        Config().WriteBool(QStringLiteral("PRINTS"), QStringLiteral("XSTHPRINTS"), false);
        RegisterDocumentScreens();
    }

    std::unique_ptr<QDialog> open(const char* cls)
    {
        std::unique_ptr<QDialog> d = CreateScreen(QString::fromLatin1(cls), nullptr);
        EXPECT_NE(dynamic_cast<DocumentScreen*>(d.get()), nullptr) << cls;
        d->show();
        return d;
    }
    void header(QDialog& d, const QString& partner, const QString& store)
    {
        setText(d, "cxtxtdt1", partner);
        setText(d, "cxtxtdt3", QStringLiteral("张三"));
        child<QComboBox>(d, "cbb1")->setEditText(store);
    }
    // Enter in the code box with the picker answered by picking its first row.
    template <class Picker>
    QStringList find(QDialog& d, const QString& code)
    {
        setText(d, "cxtxtdt4", code);
        child<QLineEdit>(d, "cxtxtdt4")->setFocus();
        OpenCapture picker([](QDialog& p) {
            p.show();
            static_cast<Picker&>(p).pick();
            return p.result();
        });
        QTest::keyClick(child<QLineEdit>(d, "cxtxtdt4"), Qt::Key_Return);
        return picker.opened();
    }
    double store(const QString& s) { return StoreRow(db(), s, goods).total; }
    // 采购入库 opened on one line of the goods already in its work table, its header filled.
    std::unique_ptr<QDialog> receiptOf(double quantity, double price)
    {
        posting::NewWorkLine l;
        l.goodsid = goods;
        l.quantity = quantity;
        l.price = price;
        posting::AddWorkLine(db(), posting::WorkTable::BuyRk, l);
        std::unique_ptr<QDialog> d = open("Tt_buy_rk");
        header(*d, QStringLiteral("华南陶瓷厂"), QStringLiteral("一号仓"));
        return d;
    }
    int goods = 0;
};

struct Captions {
    const char* screen;
    const char* title;
    const char* partner;
    const char* warehouse;
    const char* account;
    const char* postButton;
    const char* post;
    const char* add;
};

}  // namespace

// Each screen's title, labels and the names and captions of its buttons.
TEST_F(TradeScreensTest, CaptionsAndControlNames)
{
    MsgCapture msgs;
    const Captions cases[] = {
        {"Tt_buy_th", "采购退货单", "退回单位", "退货仓库", "收款账户", "btn8", "退货审核(F8)", "加入退货单"},
        {"Tt_sale_ck", "销售出库", "购货单位", "出货仓库", "收款账户", "btn15", "审核出库(F8)", "加入出库单"},
        {"Tt_sale_th", "销售退回单", "退回单位", "退回仓库", "付款账户", "btn14", "退回审核(F8)", "加入退回单"},
    };
    for (const Captions& c : cases) {
        SCOPED_TRACE(c.screen);
        std::unique_ptr<QDialog> d = open(c.screen);
        EXPECT_EQ(text(*d, "cxlbl5"), QString::fromUtf8(c.title));
        EXPECT_EQ(text(*d, "cxlbl1"), QString::fromUtf8(c.partner));
        EXPECT_EQ(text(*d, "cxlbl10"), QString::fromUtf8(c.warehouse));
        EXPECT_EQ(text(*d, "cxlbl9"), QString::fromUtf8(c.account));
        EXPECT_EQ(child<QPushButton>(*d, c.postButton)->text(), QString::fromUtf8(c.post));
        EXPECT_EQ(child<QPushButton>(*d, "btn11")->text(), QString::fromUtf8(c.add));
        EXPECT_EQ(child<QComboBox>(*d, "cbb3")->currentIndex(), 0);
    }
    std::unique_ptr<QDialog> ck = open("Tt_sale_ck");
    EXPECT_EQ(child<QPushButton>(*ck, "btn16")->text(), QStringLiteral("销售明细 "));
    EXPECT_EQ(child<QPushButton>(*ck, "btn17")->text(), QStringLiteral(" 应收历史"));
    EXPECT_EQ(child<QPushButton>(*ck, "btn18")->text(), QStringLiteral("订单出库"));
    EXPECT_EQ(child<QPushButton>(*ck, "btn14")->text(), QStringLiteral("报表设计"));
    EXPECT_EQ(ck->findChild<QWidget*>(QStringLiteral("btn12"))->toolTip(), QStringLiteral("鼠标单击选择一种价格策略"));
    std::unique_ptr<QDialog> th = open("Tt_sale_th");
    EXPECT_EQ(th->findChild<QWidget*>(QStringLiteral("btn15"))->toolTip(), QStringLiteral("鼠标单击选择价格策略"));
    EXPECT_EQ(child<QPushButton>(*th, "btn12")->text(), QStringLiteral("报表设计"));
    EXPECT_FALSE(child<QPushButton>(*th, "btn16")->text().isEmpty());
    std::unique_ptr<QDialog> bt = open("Tt_buy_th");
    EXPECT_TRUE(child<QCheckBox>(*bt, "cxchckbx2")->isChecked());
    EXPECT_EQ(child<QPushButton>(*bt, "btn14")->text(), QStringLiteral("采购明细 "));
}

// 采购退货's code row holds one switch more than 采购入库's; its code box is as wide all the
// same, so that a scanned code can be read back.
TEST_F(TradeScreensTest, TheReturnsCodeBoxIsAsWideAsTheReceipts)
{
    std::unique_ptr<QDialog> receipt = open("Tt_buy_rk");
    std::unique_ptr<QDialog> giveBack = open("Tt_buy_th");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(giveBack->width(), receipt->width());
    EXPECT_GE(child<QLineEdit>(*giveBack, "cxtxtdt4")->width(), child<QLineEdit>(*receipt, "cxtxtdt4")->width())
        << "采购入库 " << receipt->width();
    EXPECT_GE(child<QLineEdit>(*receipt, "cxtxtdt4")->width(), 120);
}

// A return to the supplier picked from 一号仓's stock at the latest purchase price leaves
// from 一号仓 though the header names 二号仓; its slip prints positive figures.
TEST_F(TradeScreensTest, PurchaseReturnFromThePickedStockRow)
{
    const QString pdf = shop->file(QStringLiteral("th.pdf"));
    QDir().mkpath(shop->file(QStringLiteral("prints")));
    QFile::copy(QStringLiteral(SYT_SOURCE_DIR "/resources/prints/购进退货.frf"), shop->file(QStringLiteral("prints/购进退货.frf")));
    ScopedHook printer(&SetPrintDialogHook, PrintDialogHook([&](QPrinter& p) {
                           p.setOutputFileName(pdf);
                           return true;
                       }));
    MsgCapture msgs;
    std::unique_ptr<QDialog> d = open("Tt_buy_th");
    header(*d, QStringLiteral("华南陶瓷厂"), QStringLiteral("二号仓"));
    EXPECT_EQ(find<Tt_store_fb>(*d, QStringLiteral("6901")), QStringList{QStringLiteral("Tt_store_fb")});
    EXPECT_EQ(static_cast<DocumentScreen&>(*d).pickedGoods(), goods);
    EXPECT_EQ(text(*d, "cxclcdt2"), QStringLiteral("20"));
    setText(*d, "cxclcdt1", QStringLiteral("10"));
    setText(*d, "cxclcdt2", QStringLiteral("23"));
    click(*d, "btn11");
    auto* grid = child<Grid>(*d, "cxgrd1");
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->rows()->value(0, QStringLiteral("store")).toString(), QStringLiteral("一号仓"));
    EXPECT_EQ(text(*d, "cxclcdt3"), QStringLiteral("230.00"));
    child<QCheckBox>(*d, "cxchckbx1")->click();

    // Unticked, the price is "0".
    child<QCheckBox>(*d, "cxchckbx2")->setChecked(false);
    find<Tt_store_fb>(*d, QStringLiteral("6901"));
    EXPECT_EQ(text(*d, "cxclcdt2"), QStringLiteral("0"));

    QTest::keyClick(child<QLineEdit>(*d, "cxtxtdt4"), Qt::Key_F8);
    EXPECT_EQ(msgs.count(), 0) << msgs.texts().join(u'|').toStdString();
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_DOUBLE_EQ(store(QStringLiteral("一号仓")), 20);
    EXPECT_DOUBLE_EQ(store(QStringLiteral("二号仓")), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("select ywlx from t_bill_header order by bseqid desc limit 1")).toString(),
              QStringLiteral("购进退货"));
    EXPECT_TRUE(BooksBalance(db()));
    const QString slip = PdfText(pdf);
    EXPECT_TRUE(slip.contains(QStringLiteral("购进退货单"))) << slip.toStdString();
    EXPECT_TRUE(slip.contains(QStringLiteral("230.00")));
    EXPECT_FALSE(slip.contains(QStringLiteral("-230.00")));
    EXPECT_FALSE(slip.contains(QStringLiteral("-10.00")));
}

// The delivery needs a strategy, prices a stock row by it and issues it from that row's
// warehouse without the goods' size texts but with its remark; posted with a discount and
// part payment it raises the receivable by what stays open.
TEST_F(TradeScreensTest, SalesDeliveryAtTheStrategysPrice)
{
    MsgCapture msgs;
    std::unique_ptr<QDialog> d = open("Tt_sale_ck");
    header(*d, QStringLiteral("建材客户"), QStringLiteral("二号仓"));
    setText(*d, "cxtxtdt4", QStringLiteral("6901"));
    click(*d, "btn4");
    EXPECT_EQ(msgs.last().text, QStringLiteral("请选择销售出库的价格策略"));
    EXPECT_EQ(d->focusWidget(), child<QComboBox>(*d, "cbb2"));

    child<QComboBox>(*d, "cbb2")->setEditText(QStringLiteral("批发价"));
    EXPECT_EQ(find<Tt_store_fb>(*d, QStringLiteral("6901")), QStringList{QStringLiteral("Tt_store_fb")});
    EXPECT_EQ(text(*d, "cxclcdt2"), QStringLiteral("32.5"));
    EXPECT_EQ(text(*d, "cxclcdt1"), QStringLiteral("1"));
    setText(*d, "cxclcdt1", QStringLiteral("4"));
    click(*d, "btn11");
    auto* grid = child<Grid>(*d, "cxgrd1");
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->rows()->value(0, QStringLiteral("store")).toString(), QStringLiteral("一号仓"));
    EXPECT_EQ(grid->rows()->value(0, QStringLiteral("cc")).toString(), QString());
    EXPECT_EQ(db().scalar(QStringLiteral("select bz from t_sale_ck")).toString(), QStringLiteral("易碎"));
    // The footer in its order: the quantity, the count, the sum under no column, the total.
    EXPECT_EQ((QStringList{grid->footerText(0), grid->footerText(1), grid->footerText(2), grid->footerText(3)}),
              (QStringList{"4.00", "记录:1", "", "130.00"}));

    child<QLineEdit>(*d, "cxclcdt4")->setFocus();
    child<QLineEdit>(*d, "cxclcdt4")->selectAll();
    QTest::keyClicks(child<QLineEdit>(*d, "cxclcdt4"), QStringLiteral("10"));
    EXPECT_EQ(text(*d, "cxclcdt3"), QStringLiteral("120.00"));
    setText(*d, "cxclcdt3", QStringLiteral("100"));
    QTest::keyClick(child<QLineEdit>(*d, "cxtxtdt4"), Qt::Key_F8);
    EXPECT_EQ(msgs.count(), 1) << msgs.texts().join(u'|').toStdString();
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_DOUBLE_EQ(store(QStringLiteral("一号仓")), 26);
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("select yswjs from t_company_info where companyinfo='建材客户'")).toDouble(), 20);
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("select ml from t_bill_detail where ywlx='销售出库'")).toDouble(), 50);
    EXPECT_TRUE(BooksBalance(db()));
}

// The return finds goods in the goods picker at the strategy's price and takes them back
// into the 退回仓库 box's warehouse; the warehouse picker hands on to the quantity.
TEST_F(TradeScreensTest, SalesReturnIntoTheReturnWarehouse)
{
    MsgCapture msgs;
    std::unique_ptr<QDialog> d = open("Tt_sale_th");
    header(*d, QStringLiteral("建材客户"), QStringLiteral("二号仓"));
    child<QComboBox>(*d, "cbb2")->setEditText(QStringLiteral("批发价"));
    EXPECT_EQ(find<Tt_goods_info>(*d, QStringLiteral("6901")), QStringList{QStringLiteral("Tt_goods_info")});
    EXPECT_EQ(text(*d, "cxclcdt2"), QStringLiteral("32.5"));
    setText(*d, "cxclcdt1", QStringLiteral("2"));
    click(*d, "btn11");
    auto* grid = child<Grid>(*d, "cxgrd1");
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->rows()->value(0, QStringLiteral("store")).toString(), QStringLiteral("二号仓"));
    EXPECT_EQ(grid->rows()->value(0, QStringLiteral("cc")).toString(), QStringLiteral("800x800"));
    EXPECT_EQ(db().scalar(QStringLiteral("select bz from t_sale_th")).toString(), QStringLiteral("易碎"));

    // Typing into the strategy box is refused; Backspace is taken.
    child<QComboBox>(*d, "cbb2")->setFocus();
    QTest::keyClicks(child<QComboBox>(*d, "cbb2"), QStringLiteral("x"));
    EXPECT_EQ(child<QComboBox>(*d, "cbb2")->currentText(), QStringLiteral("批发价"));

    QTest::keyClick(child<QComboBox>(*d, "cbb2"), Qt::Key_Backspace);
    EXPECT_EQ(child<QComboBox>(*d, "cbb2")->currentText(), QStringLiteral("批发"));

    QTest::keyClick(child<QLineEdit>(*d, "cxtxtdt4"), Qt::Key_F8);
    EXPECT_EQ(msgs.count(), 0) << msgs.texts().join(u'|').toStdString();
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_DOUBLE_EQ(store(QStringLiteral("二号仓")), 2);
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("select amountys from t_company_info where companyinfo='建材客户'")).toDouble(), -65);
    EXPECT_TRUE(BooksBalance(db()));
}

// The screen posts what it shows: a line another program adds after the grid's total is
// refused with the reason, nothing is written, and the grid shows the lines as they now are
// for the clerk to check and post again.
TEST_F(TradeScreensTest, ALineAddedByAnotherProgramIsRefusedAtPosting)
{
    MsgCapture msgs;
    std::unique_ptr<QDialog> d = receiptOf(2, 20);
    auto* grid = child<Grid>(*d, "cxgrd1");
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->footerText(3), QStringLiteral("40.00"));

    Db other(QStringLiteral("second-program"));
    other.ConnectDatabase(shop->dbPath());
    posting::NewWorkLine l;
    l.goodsid = goods;
    l.quantity = 1;
    l.price = 20;
    posting::AddWorkLine(other, posting::WorkTable::BuyRk, l);
    const int before = db().scalar(QStringLiteral("select count(*) from t_bill_header")).toInt();
    QTest::keyClick(child<QLineEdit>(*d, "cxtxtdt4"), Qt::Key_F8);
    ASSERT_EQ(msgs.count(), 1);
    EXPECT_TRUE(msgs.last().text.startsWith(QStringLiteral("单据内容已变动，请核对后重新过账"))) << msgs.last().text.toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_bill_header")).toInt(), before);
    EXPECT_DOUBLE_EQ(store(QStringLiteral("一号仓")), 30);
    EXPECT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->footerText(3), QStringLiteral("60.00"));

    QTest::keyClick(child<QLineEdit>(*d, "cxtxtdt4"), Qt::Key_F8);
    EXPECT_EQ(msgs.count(), 1) << msgs.texts().join(u'|').toStdString();
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_DOUBLE_EQ(store(QStringLiteral("一号仓")), 33);
    other.close();
    EXPECT_TRUE(BooksBalance(db()));
}

// A line of 10246.5 x 973.15 = 9971381.475: the footer shows 9971381.48, typing 优惠金额
// proposes the same figure less it, and paying what the screen proposes posts in full.
TEST_F(TradeScreensTest, AHalfCentTotalIsProposedAndPaidAsTheFooterShowsIt)
{
    MsgCapture msgs;
    std::unique_ptr<QDialog> d = receiptOf(10246.5, 973.15);
    EXPECT_EQ(child<Grid>(*d, "cxgrd1")->footerText(3), QStringLiteral("9971381.48"));
    QLineEdit* discount = child<QLineEdit>(*d, "cxclcdt4");
    discount->setFocus();
    discount->selectAll();
    QTest::keyClicks(discount, QStringLiteral("1"));
    EXPECT_EQ(child<QLineEdit>(*d, "cxclcdt3")->text(), QStringLiteral("9971380.48"));
    QTest::keyClick(discount, Qt::Key_Backspace);
    EXPECT_EQ(child<QLineEdit>(*d, "cxclcdt3")->text(), QStringLiteral("9971381.48"));

    QTest::keyClick(child<QLineEdit>(*d, "cxtxtdt4"), Qt::Key_F8);
    EXPECT_TRUE(msgs.texts().isEmpty()) << msgs.texts().join(u'|').toStdString();
    // It owes its total as shown: settled in full, nothing open.
    EXPECT_EQ(db().scalar(QStringLiteral("select amount from t_bill_header where bseqid=2")).toDouble(), 9971381.48);
    EXPECT_EQ(db().scalar(QStringLiteral("select yjs from t_bill_header where bseqid=2")).toDouble(), 9971381.48);
    EXPECT_EQ(db().scalar(QStringLiteral("select wjs from t_bill_header where bseqid=2")).toDouble(), 0.0);
    EXPECT_NEAR(db().scalar(QStringLiteral("select zc from t_sz_detail where bseqid=2")).toDouble(), 9971381.48, 1e-6);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_yfjs_detail where bseqid=2")).toInt(), 0);
    EXPECT_TRUE(BooksBalance(db()));
}
