// The line editor at the till (mode 7): leaving 折扣 or 单价 recomputes the other against the
// price of the till's strategy, and a save keeps both; a line whose goods is gone opens
// empty.
#include "core/posting/worktable.h"
#include "support/fixtures.h"
#include "support/trading.h"
#include "support/widgets.h"
#include "ui/documents/f_xg.h"
#include "ui/kit/msg.h"

#include <QLabel>
#include <QLineEdit>

using namespace syt;
using namespace syt::documents;
using namespace syt::posting;
using namespace syt::test;
using namespace syt::ui;

TEST(LineEditorScreen, TillDiscountAndPrice)
{
    TempShop shop;
    Db& db = shop.db();
    const int goods = AddGoods(db, QStringLiteral("抛光砖"));
    db.exec(QStringLiteral("insert into t_goods_price(goodsid,jgclid,jgcl,price) values(:g,1,'零售价',50)"),
            {{QStringLiteral(":g"), goods}});
    NewWorkLine l;
    l.goodsid = goods;
    l.quantity = 2;
    l.price = 50;
    const qint64 id = AddWorkLine(db, WorkTable::Sale, l);
    int refreshed = 0;
    MsgCapture msgs;
    Tt_xg xg(LineEditorMode::Sale, id, [&] { ++refreshed; }, nullptr, QStringLiteral("零售价"));
    xg.show();
    EXPECT_EQ(text(xg, "cxlbl32"), QStringLiteral("折扣"));
    EXPECT_EQ(text(xg, "cxtxtdt3"), QStringLiteral("100"));
    EXPECT_EQ(text(xg, "cxclcdt10"), QStringLiteral("0"));  // no reference purchase price at the till

    setText(xg, "cxtxtdt3", QStringLiteral("80"));
    xg.remarkLeft();
    EXPECT_EQ(text(xg, "cxclcdt6"), QStringLiteral("40.00"));
    setText(xg, "cxclcdt6", QStringLiteral("45"));
    xg.priceLeft();
    EXPECT_EQ(text(xg, "cxtxtdt3"), QStringLiteral("90"));
    xg.save();
    EXPECT_EQ(msgs.last().text, QStringLiteral("修改成功！"));
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(db.scalar(QStringLiteral("select dpzk from t_sale")).toInt(), 90);
    EXPECT_DOUBLE_EQ(db.scalar(QStringLiteral("select amount from t_sale")).toDouble(), 90);

    // A discount that is no whole number refuses the save, with a quantity that would do:
    // the line keeps its quantity and discount.
    for (const QString& discount : {QStringLiteral("8.5"), QString()}) {
        setText(xg, "cxtxtdt3", discount);
        setText(xg, "cxclcdt7", QStringLiteral("3"));
        xg.save();
        EXPECT_EQ(msgs.last().text, QStringLiteral("“%1”不是有效的整数").arg(discount));
        EXPECT_EQ(refreshed, 1);
        EXPECT_DOUBLE_EQ(db.scalar(QStringLiteral("select total from t_sale")).toDouble(), 2);
        EXPECT_EQ(db.scalar(QStringLiteral("select dpzk from t_sale")).toInt(), 90);
    }

    db.exec(QStringLiteral("delete from t_goods_info"));
    Tt_xg gone(LineEditorMode::Sale, id, {}, nullptr, QStringLiteral("零售价"));
    gone.show();
    EXPECT_TRUE(text(gone, "cbb5").isEmpty());
    EXPECT_EQ(text(gone, "cxclcdt6"), QStringLiteral("0"));
}
