#pragma once
// What the tests of the POS screens share: a screen brought to the front as the cashier sees
// it, goods with a retail price and a barcode, and stock brought in by a purchase receipt.

#include "core/documents/purchase_receipt.h"
#include "core/posting/worktable.h"
#include "support/trading.h"

#include <QApplication>
#include <QWidget>

namespace syt::test {

// Shown and active, as a screen in front of the cashier is: focus moves send their events.
inline void Front(QWidget& w)
{
    w.show();
    QApplication::setActiveWindow(&w);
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

}  // namespace syt::test
