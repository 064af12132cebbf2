#pragma once
// A till's sale on a generated shop, as the benchmarks post it through the retail posting:
// ten lines of goods in stock (now and then pieces of a box), a member's card, the whole
// order at 95 %, paid part by bank card and the rest in cash. The shop's points rules are
// switched on first (MemberPointsOn), so that the member gets points and a log row.
//
//     MemberPointsOn(db);
//     const std::vector<SaleGoods> goods = SaleGoodsOf(db);
//     FillCart(db, goods, rng);  PostRetailSale(db, MemberSale(db));

#include "core/data/db.h"
#include "core/pos/retail_sale.h"

#include <QString>
#include <random>
#include <vector>

namespace syt::bench {

struct SaleGoods {
    int goodsid = 0;
    QString store;
    double price = 0;     // 零售价, to the cent
    bool pieces = false;  // the goods has a conversion unit: a line may be pieces of a box
};

// Points for the whole order and for every other goods (a write of its own).
void MemberPointsOn(Db& db);
// The first 500 goods with a stock row and a retail price; exits the program when none.
std::vector<SaleGoods> SaleGoodsOf(Db& db);
// lines random goods into this till's cart, in one transaction (throws DbBusy as a scan would).
void FillCart(Db& db, const std::vector<SaleGoods>& goods, std::mt19937& rng, int lines = 10);
// The settlement of the cart as it is: the member VIP000001, salesperson user 2.
pos::RetailSaleEntry MemberSale(Db& db);

}  // namespace syt::bench
