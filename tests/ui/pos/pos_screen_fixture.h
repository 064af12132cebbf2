#pragma once
// What the tests of the POS screens share: a screen brought to the front as the cashier sees
// it, goods with a retail price and a barcode, stock brought in by a purchase receipt, and
// the shop they start from.

#include "core/data/inifile.h"
#include "core/documents/purchase_receipt.h"
#include "core/posting/worktable.h"
#include "support/fixtures.h"
#include "support/trading.h"

#include "ui/kit/grid.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QWidget>
#include <initializer_list>
#include <utility>

namespace syt::test {

// Shown and active, as a screen in front of the cashier is: focus moves send their events.
inline void Front(QWidget& w)
{
    w.show();
    QApplication::setActiveWindow(&w);
}

// A picker answered as the cashier does: its list's row whose field holds value made current,
// then Enter in the list. Returns the picker's result.
inline int ChooseByEnter(QDialog& s, const QString& field, const QString& value)
{
    Front(s);
    ui::Grid* list = s.findChild<ui::Grid*>(QStringLiteral("cxgrd1"));
    if (!list)
        return QDialog::Rejected;
    for (int r = 0; r < list->rowCount(); ++r) {
        list->setCurrentRowIndex(r);
        if (list->currentValue(field).toString() == value)
            break;
    }
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Return);
    return s.result();
}

// A goods with its 零售价 and barcode.
inline int PricedGoods(Db& db, const QString& company, double retail, const QString& tm)
{
    GoodsSpec g;
    g.company = company;
    g.tm = tm;
    const int id = AddGoods(db, g);
    db.exec(QStringLiteral("insert into t_goods_price(goodsid, jgclid, jgcl, price) select :g, jgclid, jgcl, :p "
                           "from t_price_cl where jgcl='零售价'"),
            {{QStringLiteral(":g"), id}, {QStringLiteral(":p"), retail}});
    return id;
}

// quantity at cost into 一号仓, bought from 华南陶瓷厂 by 张三 (both must exist).
inline void BuyIn(Db& db, int goodsid, double quantity, double cost)
{
    posting::NewWorkLine l;
    l.goodsid = goodsid;
    l.quantity = quantity;
    l.price = cost;
    posting::AddWorkLine(db, posting::WorkTable::BuyRk, l);
    posting::DocumentEntry e;
    e.partner = QStringLiteral("华南陶瓷厂");
    e.handler = QStringLiteral("张三");
    e.warehouse = QStringLiteral("一号仓");
    documents::PostPurchaseReceipt(db, e);
}

// config.ini's ports as a failing shop has them: a receipt port (LPT1) that does not exist
// and a drawer port (LPT2) that refuses to open, a folder being no port.
inline void PortsThatFail(const QString& shopDir)
{
    IniFile config = Config();
    config.WriteString(QStringLiteral("DUANKOU"), QStringLiteral("LPT1"), shopDir + QStringLiteral("no-such-dir/lp0"));
    config.WriteString(QStringLiteral("DUANKOU"), QStringLiteral("LPT2"), shopDir);
}

// The shop both the till and the return tests start from, the administrator logged in: the
// warehouses (the first receives the stock), 华南陶瓷厂, 张三, 抛光砖 (12.50, barcode 6901, 50
// at 8) and 仿古砖 (100, barcode 6903, 20 at 60), and the member 王芳 (VIP001, 金卡 at 95%,
// the level's discount on or off, 10 points, 100 stored). Returns the two goods' ids.
inline std::pair<int, int> SeedRetailShop(Db& db, std::initializer_list<const char*> warehouses, bool levelDiscount)
{
    LogInAs(1);
    for (const char* w : warehouses)
        AddWarehouse(db, QString::fromUtf8(w));
    AddPartner(db, QStringLiteral("华南陶瓷厂"));
    AddEmployee(db, QStringLiteral("张三"));
    const int tile = PricedGoods(db, QStringLiteral("抛光砖"), 12.5, QStringLiteral("6901"));
    const int second = PricedGoods(db, QStringLiteral("仿古砖"), 100, QStringLiteral("6903"));
    BuyIn(db, tile, 50, 8);
    BuyIn(db, second, 20, 60);
    db.exec(QStringLiteral("insert into t_member_dj(hydj, djzk, zkqy) values('金卡', 95, :z)"), {{QStringLiteral(":z"), levelDiscount ? 1 : 0}});
    db.exec(QStringLiteral("insert into t_member(memberid, card, member, hydj, djzk, jf, dzqb) "
                           "values(1, 'VIP001', '王芳', '金卡', 95, 10, 100)"));
    return {tile, second};
}

}  // namespace syt::test
