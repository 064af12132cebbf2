/*
 * Builds a till sale for the benchmarks on a generated shop. It switches on the points rules,
 * collects sellable goods, fills the cart with random lines, and settles the cart as a member
 * sale. MemberSale reads the cart totals, so it must run after FillCart.
 */
#include "gen/tillsale.h"

#include "core/pos/cart.h"
#include "core/pos/settlement.h"
#include "core/util/numbers.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace syt::bench {

void MemberPointsOn(Db& db)
{
    db.exec(QStringLiteral("update t_jbsz set ZHENGDAN=1, ZHENGDANJIFEN=10, ZHENGDANBEISHU=1"));
    // Each goods with an even goodsid gets goods points, which is every other goods in a shop
    // numbered 1, 2, 3 and so on.
    db.exec(QStringLiteral("update t_goods_info set dpjfqy=1, dpjf=2 where goodsid % 2 = 0"));
}

std::vector<SaleGoods> SaleGoodsOf(Db& db)
{
    std::vector<SaleGoods> goods;
    Query g(db, QStringLiteral("select s.goodsid, s.store, p.price, g.hssl from t_store s "
                               "join t_goods_info g on g.goodsid=s.goodsid "
                               "join t_goods_price p on p.goodsid=s.goodsid and p.jgcl='零售价' "
                               "where s.goodsid <= 500 order by s.goodsid"));
    g.exec();
    while (g.next())
        goods.push_back({g.toInt(QStringLiteral("goodsid")), g.str(QStringLiteral("store")),
                         Round2(g.dbl(QStringLiteral("price"))), g.dbl(QStringLiteral("hssl")) > 0});
    // FillCart indexes goods modulo its size, so an empty list must stop the program here.
    if (goods.empty()) {
        std::fprintf(stderr, "no goods with stock and a retail price in the shop\n");
        std::exit(1);
    }
    return goods;
}

void FillCart(Db& db, const std::vector<SaleGoods>& goods, std::mt19937& rng, int lines)
{
    Transaction t(db);
    for (int i = 0; i < lines; ++i) {
        const SaleGoods& g = goods[rng() % goods.size()];
        // Only goods with a conversion unit may be sold as pieces, on about half of their picks,
        // at a quarter of the price: 12.00 becomes 3.00. Quantities run from 1 to 5.
        const bool pieces = g.pieces && rng() % 2 == 0;
        pos::AddPickedLine(db, g.goodsid, g.store, Fmt2(pieces ? g.price / 4 : g.price), QString::number(1 + rng() % 5),
                           pieces);
    }
    t.commit();
}

pos::RetailSaleEntry MemberSale(Db& db)
{
    pos::RetailSaleEntry e;
    e.card = QStringLiteral("VIP000001");
    e.salesperson = db.scalar(QStringLiteral("select name from t_user_info where userid=2")).toString();
    e.remark = QStringLiteral("基准测试");
    pos::Tender& t = e.tender;
    t.total = Cents(pos::ReadCartTotals(db).amount) / 100.0;  // as the footer shows it
    t.discount = 95;
    t.due = pos::AmountDue(t.total, t.discount);
    // The bank card takes the whole units of a third of the due, and cash rounds the rest up. For
    // a due of 100.70 that is 33 by card and 68 in cash, so change may be owed.
    t.bankCard = std::floor(t.due / 3);
    t.cash = std::ceil(t.due - t.bankCard);
    t.change = StrToFloat(pos::ChangeText(t.cash, t.bankCard, 0, 0, t.due));
    return e;
}

}  // namespace syt::bench
