// Tt_buy_rk as the menu opens it: its captions, the warehouse it needs before the goods
// picker, and a goods chosen in the picker handed back into the entry row.
#include "core/documents/purchase_receipt.h"
#include "core/shell/session.h"
#include "core/stock/transfer.h"
#include "support/fixtures.h"
#include "support/trading.h"
#include "support/widgets.h"
#include "ui/documents/f_buy_rk.h"
#include "ui/documents/screens.h"
#include "ui/kit/grid.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"
#include "ui/kit/screens.h"
#include "ui/masterdata/f_goods_info.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace syt;
using namespace syt::test;
using namespace syt::ui;

TEST(BuyRk, CaptionsWarehouseFirstAndTheGoodsPicker)
{
    TempShop shop;
    AddWarehouse(shop.db(), QStringLiteral("一号仓"));
    GoodsSpec g;
    g.company = QStringLiteral("抛光砖");
    g.tm = QStringLiteral("6901");
    const int goods = AddGoods(shop.db(), g);
    RegisterDocumentScreens();
    std::unique_ptr<QDialog> screen = CreateScreen(QStringLiteral("Tt_buy_rk"), nullptr);
    ASSERT_NE(dynamic_cast<Tt_buy_rk*>(screen.get()), nullptr);
    QDialog& r = *screen;
    MsgCapture msgs;
    r.show();
    EXPECT_EQ(text(r, "cxlbl5"), QStringLiteral("采购入库单"));
    EXPECT_EQ(text(r, "cxlbl1"), QStringLiteral("供货单位"));
    EXPECT_EQ(text(r, "cxlbl10"), QStringLiteral("存放仓库"));
    EXPECT_EQ(text(r, "cxlbl9"), QStringLiteral("付款账户"));
    EXPECT_EQ(child<QPushButton>(r, "btn8")->text(), QStringLiteral("审核入库(F8)"));
    EXPECT_EQ(child<QPushButton>(r, "btn11")->text(), QStringLiteral("加入入库单"));
    EXPECT_EQ(child<QComboBox>(r, "cbb3")->count(), 5);

    click(r, "btn4");
    EXPECT_EQ(msgs.last().text, QStringLiteral("请选择需要存放的仓库,可随时变动存放仓库"));
    EXPECT_EQ(r.focusWidget(), child<QComboBox>(r, "cbb1"));

    child<QComboBox>(r, "cbb1")->setEditText(QStringLiteral("一号仓"));
    child<QComboBox>(r, "cbb3")->setCurrentIndex(0);
    setText(r, "cxtxtdt4", QStringLiteral("6901"));
    setText(r, "cxclcdt2", QStringLiteral("12"));
    OpenCapture picker([](QDialog& d) {
        auto& p = static_cast<Tt_goods_info&>(d);
        d.show();
        p.pick();
        return d.result();
    });
    click(r, "btn4");
    EXPECT_EQ(picker.opened(), QStringList{QStringLiteral("Tt_goods_info")});
    EXPECT_EQ(static_cast<Tt_buy_rk&>(r).pickedGoods(), goods);
    EXPECT_TRUE(child<QLabel>(r, "lbl1")->isVisible());
    EXPECT_EQ(text(r, "cxclcdt1"), QStringLiteral("1"));
    EXPECT_EQ(text(r, "cxclcdt2"), QStringLiteral("12"));  // the price box keeps what it holds
    EXPECT_EQ(text(r, "cxtxtdt4"), QStringLiteral("6901"));
}

// A receipt open on 一号仓 while another computer adds 五号仓 under it (its stock and the open
// line go along): F8 names what 一号仓 became and where its stock went, the grid shows the line
// where it now is, and the warehouse box takes the focus; chosen anew, the receipt posts.
TEST(BuyRk, AWarehouseThatBecameAGroupMeanwhileIsNamedAtPosting)
{
    TempShop shop;
    Db& db = shop.db();
    LogInAs(1);
    AddWarehouse(db, QStringLiteral("一号仓"));
    AddPartner(db, QStringLiteral("华南陶瓷厂"));
    AddEmployee(db, QStringLiteral("张三"));
    const int goods = AddGoods(db, QStringLiteral("抛光砖"));
    posting::DocumentEntry e;
    e.partner = QStringLiteral("华南陶瓷厂");
    e.handler = QStringLiteral("张三");
    e.warehouse = QStringLiteral("一号仓");
    AddLine(db, posting::WorkTable::BuyRk, goods, 10, 5, e.warehouse);
    ASSERT_GT(documents::PostPurchaseReceipt(db, e), 0);
    AddLine(db, posting::WorkTable::BuyRk, goods, 5, 7, e.warehouse);

    Tt_buy_rk r;
    MsgCapture msgs;
    r.show();
    setText(r, "cxtxtdt1", e.partner);
    setText(r, "cxtxtdt3", e.handler);
    setText(r, "cxclcdt3", QStringLiteral("0"));
    child<QComboBox>(r, "cbb1")->setEditText(e.warehouse);
    ASSERT_EQ(stock::AddWarehouseTakingStock(db, QStringLiteral("五号仓"), e.warehouse, QString()).status, CodeEdit::Added);
    const qint64 moveOut = db.scalar(QStringLiteral("select bseqid from t_bill_header where ywlx='异动移出'")).toLongLong();

    click(r, "btn8");
    EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("【一号仓】已成为仓库分类（下有【五号仓】），不能记入库存；"
                                                       "它的库存已由移库调拨（单号%1）移到【五号仓】：请选择有效【存放仓库】")
                                            .arg(moveOut)});
    auto* grid = child<Grid>(r, "cxgrd1");
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->rows()->value(0, QStringLiteral("store")).toString(), QStringLiteral("五号仓"));
    EXPECT_EQ(r.focusWidget(), child<QComboBox>(r, "cbb1"));

    child<QComboBox>(r, "cbb1")->setEditText(QStringLiteral("五号仓"));
    click(r, "btn8");
    EXPECT_EQ(msgs.count(), 1) << msgs.texts().join(u'|').toStdString();
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_DOUBLE_EQ(StoreRow(db, QStringLiteral("五号仓"), goods).total, 15);
}
