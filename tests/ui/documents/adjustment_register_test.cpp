// The price adjustment screen picking a receipt line in the real purchase detail, and the
// document register: kind boxes, reprint through the template, and the order take-over from
// the receipt screen with its question, its second-time question and its message after the
// commit.
#include "core/data/inifile.h"
#include "core/documents/doc_register.h"
#include "core/documents/orders.h"
#include "core/documents/purchase_receipt.h"
#include "core/pos/possettings.h"
#include "core/posting/worktable.h"
#include "core/shell/session.h"
#include "core/util/clock.h"
#include "core/util/gbk.h"
#include "devices/printer.h"
#include "core/util/scopedhook.h"
#include "support/books.h"
#include "support/fixtures.h"
#include "support/trading.h"
#include "support/widgets.h"
#include "ui/documents/document_configs.h"
#include "ui/documents/f_bill_zk.h"
#include "ui/documents/f_store_info.h"
#include "ui/documents/screens.h"
#include "ui/kit/grid.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"
#include "ui/kit/report_print.h"
#include "ui/kit/reportwindow.h"
#include "ui/kit/screens.h"
#include "ui/reports/f_buy_detail.h"
#include "ui/reports/screens.h"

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
using namespace syt::documents;
using namespace syt::posting;
using namespace syt::test;
using namespace syt::ui;

namespace {

// The receipt screen as its configuration makes it; its goods are not picked here.
class Receipt : public DocumentScreen {
public:
    explicit Receipt(DocumentConfig c = BuyRkConfig()) : DocumentScreen(std::move(c)) {}

protected:
    void findGoods() override {}
};

class AdjustmentRegisterTest : public ShopTest {
protected:
    void SetUp() override
    {
        ShopTest::SetUp();
        RegisterDocumentScreens();
        RegisterReportScreens();
        AddWarehouse(db(), QStringLiteral("一号仓"));
        goodsA = AddGoods(db(), QStringLiteral("抛光砖"));
        goodsB = AddGoods(db(), QStringLiteral("釉面砖"));
        AddPartner(db(), QStringLiteral("华南陶瓷厂"));
        AddEmployee(db(), QStringLiteral("张三"));
        Session::current().userid = 1;
        Session::current().name = QStringLiteral("系统管理员");
        QDir().mkpath(shop->file(QStringLiteral("prints")));
        for (const char* t : {"采购订单", "购进调价"})
            QFile::copy(QStringLiteral(SYT_SOURCE_DIR "/resources/prints/%1.frf").arg(QString::fromUtf8(t)),
                        shop->file(QStringLiteral("prints/%1.frf").arg(QString::fromUtf8(t))));
    }

    DocumentEntry entry()
    {
        DocumentEntry e;
        e.partner = QStringLiteral("华南陶瓷厂");
        e.handler = QStringLiteral("张三");
        e.warehouse = QStringLiteral("一号仓");
        e.settled = QStringLiteral("0");
        e.discount = QStringLiteral("0");
        return e;
    }
    void line(WorkTable t, int goodsid, double qty, double price)
    {
        NewWorkLine l;
        l.goodsid = goodsid;
        l.quantity = qty;
        l.price = price;
        ASSERT_GT(AddWorkLine(db(), t, l), 0);
    }
    qint64 purchaseOrder()
    {
        line(WorkTable::BuyDd, goodsA, 2.5, 1.25);
        line(WorkTable::BuyDd, goodsB, 4, 10);
        return PostOrder(db(), OrderKind::Purchase, entry());
    }
    int count(const QString& sql) { return db().scalar(sql).toInt(); }

    int goodsA = 0, goodsB = 0;
};

}  // namespace

// A receipt line picked in the purchase detail, a difference typed, added and posted: the
// stock value moves by the amount, 结算金额 proposes the total's absolute value, the slip
// prints after the commit.
TEST_F(AdjustmentRegisterTest, PriceAdjustmentPicksAReceiptLineAndPosts)
{
    line(WorkTable::BuyRk, goodsA, 10, 8);
    ASSERT_GT(PostPurchaseReceipt(db(), entry()), 0);

    MsgCapture msgs;
    Tt_bill_zk s;
    s.show();
    EXPECT_TRUE(child<QWidget>(s, "btn4")->isEnabled());
    EXPECT_EQ(text(s, "cxclcdt3"), QStringLiteral("0"));

    click(s, "btn11");
    EXPECT_EQ(msgs.last().text, QStringLiteral("请重新选择商品信息！"));

    child<QComboBox>(s, "cbb3")->setCurrentIndex(2);  // 按[商品名称]模糊查询
    setText(s, "cxtxtdt4", QStringLiteral("抛光"));
    OpenCapture picker([](QDialog& d) {
        d.show();
        static_cast<Tt_buy_detail&>(d).pickLine();  // the one receipt line, focused
        return d.result();
    });
    click(s, "btn4");
    ASSERT_EQ(picker.opened(), QStringList{QStringLiteral("Tt_buy_detail")});
    EXPECT_EQ(s.pickedGoods(), goodsA);
    EXPECT_EQ(s.pickedStore(), QStringLiteral("一号仓"));
    EXPECT_TRUE(child<QLabel>(s, "lbl4")->isVisible());
    EXPECT_EQ(text(s, "cxclcdt1"), QStringLiteral("10.00"));
    EXPECT_EQ(s.focusWidget(), child<QLineEdit>(s, "cxclcdt2"));

    click(s, "btn11");  // no difference
    EXPECT_EQ(msgs.last().text, QStringLiteral("差价为0,该商品不需要进行调价操作！"));
    setText(s, "cxclcdt2", QStringLiteral("-0.5"));
    click(s, "btn11");
    auto* grid = child<Grid>(s, "cxgrd1");
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->rows()->value(0, QStringLiteral("store")).toString(), QStringLiteral("一号仓"));
    EXPECT_FALSE(child<QLabel>(s, "lbl4")->isVisible());
    // A reduction is refunded: the proposal is the absolute value.
    EXPECT_EQ(text(s, "cxclcdt3"), QStringLiteral("5"));

    setText(s, "cxtxtdt1", QStringLiteral("华南陶瓷厂"));
    setText(s, "cxtxtdt3", QStringLiteral("张三"));
    const QString pdf = shop->file(QStringLiteral("tj.pdf"));
    int printed = 0;
    ScopedHook printer(&SetPrintDialogHook, PrintDialogHook([&](QPrinter& p) {
                           EXPECT_EQ(count(QStringLiteral("select count(*) from t_bill_header where ywlx='购进调价'")), 1);
                           ++printed;
                           p.setOutputFileName(pdf);
                           return true;
                       }));
    child<QCheckBox>(s, "cxchckbx1")->setChecked(true);
    const int before = msgs.count();
    click(s, "btn8");
    EXPECT_EQ(msgs.count(), before) << msgs.texts().join(u'|').toStdString();
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_EQ(printed, 1);
    EXPECT_DOUBLE_EQ(StoreRow(db(), QStringLiteral("一号仓"), goodsA).amount, 75);
    EXPECT_DOUBLE_EQ(StoreRow(db(), QStringLiteral("一号仓"), goodsA).total, 10);
    EXPECT_TRUE(BooksBalance(db()));
    const QString slip = PdfText(pdf);
    for (const char* want : {"购进调价单", "供货单位：华南陶瓷厂", "差价", "抛光砖", "一号仓"})
        EXPECT_TRUE(slip.contains(QString::fromUtf8(want))) << want << "\n" << slip.toStdString();
}

// The kind boxes narrow today's list; the focused order reprints through its template.
TEST_F(AdjustmentRegisterTest, RegisterKindsAndReprint)
{
    const qint64 order = purchaseOrder();
    line(WorkTable::BuyRk, goodsA, 1, 8);
    ASSERT_GT(PostPurchaseReceipt(db(), entry()), 0);

    reports::ReportOpen open;
    open.mode = int(DocumentRegisterMode::Menu);
    Tt_store_info r(open);
    r.show();
    auto* grid = child<Grid>(r, "cxgrd1");
    EXPECT_EQ(grid->rowCount(), 2);
    EXPECT_FALSE(child<QPushButton>(r, "btn3")->isVisible());
    child<QCheckBox>(r, "cxchckbx14")->setChecked(true);  // 采购订单
    click(r, "btn8");
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->currentValue(QStringLiteral("bseqid")).toLongLong(), order);

    const QString pdf = shop->file(QStringLiteral("reprint.pdf"));
    int printed = 0;
    ScopedHook printer(&SetPrintDialogHook, PrintDialogHook([&](QPrinter& p) {
                           ++printed;
                           p.setOutputFileName(pdf);
                           return true;
                       }));
    Config().WriteBool(QStringLiteral("PRINTS"), QStringLiteral("PRINTS"), true);
    click(r, "btn2");
    EXPECT_EQ(printed, 1);
    const QString slip = PdfText(pdf);
    for (const char* want : {"采购订单", "供货单位：华南陶瓷厂", "釉面砖"})
        EXPECT_TRUE(slip.contains(QString::fromUtf8(want))) << want << "\n" << slip.toStdString();
}

// From the receipt screen: the supplier's orders, the take-over after Yes, the lines and
// 结算金额 on the receipt at once, the success after the commit; a second time asks first.
TEST_F(AdjustmentRegisterTest, TakeOverFromTheReceiptScreen)
{
    const qint64 order = purchaseOrder();
    AddPartner(db(), QStringLiteral("金牌卫浴"));
    MsgCapture msgs;
    Receipt s;
    s.show();
    setText(s, "cxtxtdt1", QStringLiteral("华南陶瓷厂"));
    QStringList seen;
    OpenCapture reg([&](QDialog& d) {
        d.show();
        auto* grid = child<Grid>(d, "cxgrd1");
        seen << QString::number(grid->rowCount());
        EXPECT_EQ(child<QPushButton>(d, "btn3")->text(), QStringLiteral("订单入库"));
        click(d, "btn3");
        return int(QDialog::Accepted);
    });
    msgs.answer(QMessageBox::Yes);
    click(s, "btn16");
    ASSERT_EQ(reg.opened(), QStringList{QStringLiteral("Tt_store_info")});
    EXPECT_EQ(seen, QStringList{QStringLiteral("1")});
    EXPECT_EQ(msgs.texts(), (QStringList{QStringLiteral("确定把[采购订单]:[%1]加入入库单吗？").arg(order),
                                         QStringLiteral("订单导入成功！")}));
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_buy_rk")), 2);
    EXPECT_EQ(child<Grid>(s, "cxgrd1")->rowCount(), 2);
    EXPECT_EQ(text(s, "cxclcdt3"), QStringLiteral("43.13"));

    // Again: asked whether to add it a second time; No adds nothing.
    msgs.clear();
    msgs.answer(QMessageBox::Yes);
    msgs.answer(QMessageBox::No);
    click(s, "btn16");
    EXPECT_EQ(msgs.texts().value(1), QStringLiteral("该订单已经加入过入库单，是否再次加入？"));
    EXPECT_EQ(msgs.count(), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_buy_rk")), 2);

    // A failing take-over says so and adds nothing.
    msgs.clear();
    msgs.answer(QMessageBox::Yes);
    msgs.answer(QMessageBox::Yes);
    db().exec(QStringLiteral("create temp trigger full before insert on t_buy_rk begin select raise(abort, '磁盘已满'); end"));
    click(s, "btn16");
    db().exec(QStringLiteral("drop trigger temp.full"));
    EXPECT_TRUE(msgs.last().text.startsWith(QStringLiteral("订单导入失败"))) << msgs.last().text.toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_buy_rk")), 2);

    // Another supplier's receipt lists none of his orders.
    setText(s, "cxtxtdt1", QStringLiteral("金牌卫浴"));
    seen.clear();
    msgs.clear();
    click(s, "btn16");
    EXPECT_EQ(seen, QStringList{QStringLiteral("0")});
    EXPECT_EQ(msgs.count(), 0);
}

// A screen on the delivery's work table opens the register on the customer's sales orders
// and takes one over into t_sale_ck, 规格/型号 and 色号 included.
TEST_F(AdjustmentRegisterTest, TakeOverIntoTheDelivery)
{
    line(WorkTable::SaleDd, goodsA, 3, 20);
    const qint64 order = PostOrder(db(), OrderKind::Sales, entry());
    DocumentConfig c = BuyRkConfig();
    c.table = WorkTable::SaleCk;
    MsgCapture msgs;
    Receipt s(c);
    s.show();
    setText(s, "cxtxtdt1", QStringLiteral("华南陶瓷厂"));
    OpenCapture reg([&](QDialog& d) {
        d.show();
        EXPECT_EQ(child<Grid>(d, "cxgrd1")->rowCount(), 1);
        EXPECT_EQ(child<QPushButton>(d, "btn3")->text(), QStringLiteral("订单出库"));
        click(d, "btn3");
        return int(QDialog::Accepted);
    });
    click(s, "btn16");
    EXPECT_EQ(msgs.texts(), (QStringList{QStringLiteral("确定把[销售订单]:[%1]加入出库单吗？").arg(order),
                                         QStringLiteral("订单导入成功！")}));
    EXPECT_EQ(db().scalar(QStringLiteral("select cc || '|' || jj || '|' || amount from t_sale_ck")).toString(),
              QStringLiteral("800x800|A01|60.0"));
}

// 票据补打 of a retail bill: the till's text receipt of the stored bill, to the receipt port
// (a real file here) byte for byte as the hand-laid file, and to the printer (a PDF) when
// that switch is on too; the operator is the one logged in now. A return prints 退款 only.
TEST_F(AdjustmentRegisterTest, RetailBillReprintsAsTheTillReceipt)
{
    const int tile = AddGoods(db(), QStringLiteral("A抛光砖大理石纹"));  // 15 bytes: cut before the 7th character
    db().execScript(QStringLiteral(R"(
insert into t_member(memberid, card, member, jf) values(1, 'VIP001', '王芳', 58);
insert into t_bill_header(bseqid, ywlx, amount, zdzk, zkje, ssje, zlje, card, store, fsrq, czrq, userid)
  values(5, '零售出库', 63, 90, 7, 100, 37, 'VIP001', '一号仓', '2025-03-02 10:15:30', '2025-03-02 10:15:30', 1),
        (6, '零售退回', -25, 100, 0, 0, 0, 'GONE', '一号仓', '2025-03-02 11:00:00', '2025-03-02 11:00:00', 1);
insert into t_bill_detail(bseqid, ywlx, goodsid, price, total, amount, store, fsrq)
  values(5, '零售出库', %1, 12.5, 2, 25, '一号仓', '2025-03-02'), (5, '零售出库', %2, 15, 3, 45, '一号仓', '2025-03-02'),
        (6, '零售退回', %1, 12.5, -2, -25, '一号仓', '2025-03-02');
update t_jbsz set TAITOUONE='欢迎光临', TAITOUTWO='石韵建材城', YEWEIONE='谢谢惠顾', YEWEITWO='', YEWEITHREE='欢迎再来',
  YEWEIFOUR='', BSEQID=1, ZHERANG=1, ZOUZHI='1', BINGKOU=1, BINGKOUJIEKOU='LPT2', USBKOU=1, USBKOUJIEKOU='USB001';
)")
                        .arg(tile)
                        .arg(goodsB));
    IniFile config = Config();
    pos::WriteFirmName(config, QStringLiteral("佛山石韵陶瓷"));
    // With both switches on, the copy goes to the USB port; a port is a device that exists.
    const QString port = shop->file(QStringLiteral("usb1"));
    QFile(port).open(QIODevice::WriteOnly);
    config.WriteString(QStringLiteral("DUANKOU"), QStringLiteral("USB001"), port);
    const QString pdf = shop->file(QStringLiteral("receipt.pdf"));
    devices::SetCurrentTextPrinter({QString(), pdf});
    Session::current().name = QStringLiteral("李");  // who reprints, not who sold

    const ScopedHook<ClockHook> today(&SetClock, [] { return QDateTime(QDate(2025, 3, 2), QTime(18, 0)); });
    MsgCapture msgs;
    reports::ReportOpen open;
    open.mode = int(DocumentRegisterMode::PosSale);
    Tt_store_info r(open);
    r.show();
    auto* grid = child<Grid>(r, "cxgrd1");
    ASSERT_EQ(grid->rowCount(), 2);
    grid->setCurrentRowIndex(0);
    ASSERT_EQ(grid->currentValue(QStringLiteral("bseqid")).toLongLong(), 5);
    click(r, "btn2");
    EXPECT_EQ(msgs.count(), 0) << msgs.texts().join(u'|').toStdString();
    QFile expected(QStringLiteral(SYT_SOURCE_DIR "/tests/fixtures/documents/reprint_retail_port.txt"));
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
    QFile printed(port);
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    EXPECT_EQ(printed.readAll(), expected.readAll());
    const QString paper = PdfText(pdf);
    for (const char* want : {"佛山石韵陶瓷", "A抛光砖大理石", "会员:", "操作员:李", "单号:5"})
        EXPECT_TRUE(paper.contains(QString::fromUtf8(want))) << want << "\n" << paper.toStdString();

    // The return: 退款 and no sale figures; the member whose card is gone is left out.
    grid->setCurrentRowIndex(1);
    db().exec(QStringLiteral("update t_jbsz set USBKOU=0, BINGKOUJIEKOU='USB001'"));
    click(r, "btn2");
    QFile back(port);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    const QString text = FromGbk(back.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("\r\n退款: -25.0\r\n操作员:李  单号:6\r\n"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("实收:")));
    devices::SetCurrentTextPrinter({});
}
