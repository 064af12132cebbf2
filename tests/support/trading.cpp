/*
 * Writes a small shop's master data straight into its tables with SQL, and reads stock rows back
 * for assertions. New ids are one more than the table's largest, read before each insert. Work
 * lines go through posting::AddWorkLine as the entry screens add them. StoreRow and StockRowOf
 * share one reader that fills StockFigures from the first matching row; with no row, found stays
 * false and the figures stay 0.
 */
#include "support/trading.h"

#include <gtest/gtest.h>

namespace syt::test {

int AddGoods(Db& db, const GoodsSpec& g)
{
    // With ids 1, 2 and 5 present this gives 6; an empty table gives 1 through coalesce.
    const int id = db.scalar(QStringLiteral("select coalesce(max(goodsid),0)+1 from t_goods_info")).toInt();
    // Every goods is put under the class '全部'.
    db.exec(QStringLiteral("insert into t_goods_info(goodsid,company,spec,cc,jj,color,unit,class,bz,tm) "
                           "values(:id,:company,:spec,:cc,:jj,:color,:unit,'全部',:bz,:tm)"),
            {{QStringLiteral(":id"), id},
             {QStringLiteral(":company"), g.company},
             {QStringLiteral(":spec"), g.spec},
             {QStringLiteral(":cc"), g.cc},
             {QStringLiteral(":jj"), g.jj},
             {QStringLiteral(":color"), g.color},
             {QStringLiteral(":unit"), g.unit},
             {QStringLiteral(":bz"), g.bz},
             {QStringLiteral(":tm"), g.tm}});
    return id;
}

int AddGoods(Db& db, const QString& company)
{
    GoodsSpec g;
    g.company = company;
    return AddGoods(db, g);
}

qint64 AddPartner(Db& db, const QString& name, const QString& khmc)
{
    // The class row is inserted only when no row of that khmc exists, so many partners of one
    // class add it once.
    db.exec(QStringLiteral("insert into t_kh_class(khmc,parentname,IsBase) select :k,'全部',0 "
                           "where not exists(select 1 from t_kh_class where khmc=:k)"),
            {{QStringLiteral(":k"), khmc}});
    const qint64 id = db.scalar(QStringLiteral("select coalesce(max(companyid),0)+1 from t_company_info")).toLongLong();
    db.exec(QStringLiteral("insert into t_company_info(companyid,companyinfo,khmc) values(:id,:n,:k)"),
            {{QStringLiteral(":id"), id}, {QStringLiteral(":n"), name}, {QStringLiteral(":k"), khmc}});
    return id;
}

int AddEmployee(Db& db, const QString& name)
{
    const int id = db.scalar(QStringLiteral("select coalesce(max(userid),0)+1 from t_user_info")).toInt();
    // userbh is the id zero-padded to three digits: 7 becomes "007", while 1234 stays "1234".
    db.exec(QStringLiteral("insert into t_user_info(userid,userbh,name,bm) values(:id,:bh,:n,'全部')"),
            {{QStringLiteral(":id"), id}, {QStringLiteral(":bh"), QStringLiteral("%1").arg(id, 3, 10, QLatin1Char('0'))},
             {QStringLiteral(":n"), name}});
    return id;
}

void AddWarehouse(Db& db, const QString& name)
{
    db.exec(QStringLiteral("insert into t_store_info(store,parentname,IsBase) values(:s,'全部',0)"), {{QStringLiteral(":s"), name}});
}

void AddAccount(Db& db, const QString& name, double opening)
{
    // The balance starts equal to the opening amount, with income and spending both 0.
    db.exec(QStringLiteral("insert into t_yh_detail(yhname,qcje,sr,zc,amount) values(:n,:q,0,0,:q)"),
            {{QStringLiteral(":n"), name}, {QStringLiteral(":q"), opening}});
}

namespace {
// Runs the already bound query and reads only its first row.
StockFigures figures(Query& q)
{
    q.exec();
    StockFigures f;
    if (q.next()) {
        f.found = true;
        f.total = q.dbl(QStringLiteral("total"));
        f.amount = q.dbl(QStringLiteral("amount"));
        f.price = q.dbl(QStringLiteral("price"));
    }
    return f;
}
}  // namespace

void AddLine(Db& db, posting::WorkTable table, int goodsid, double quantity, double price, const QString& store)
{
    posting::NewWorkLine l;
    l.goodsid = goodsid;
    l.quantity = quantity;
    l.price = price;
    l.store = store;
    // A result of 0 or less fails the test. ASSERT leaves only this helper, so the caller goes on
    // unless it checks HasFatalFailure.
    ASSERT_GT(posting::AddWorkLine(db, table, l), 0);
}

StockFigures StoreRow(Db& db, const QString& store, int goodsid)
{
    Query q(db, QStringLiteral("select total,amount,price from t_store where store=:s and goodsid=:g"));
    q.bind(QStringLiteral(":s"), store).bind(QStringLiteral(":g"), goodsid);
    return figures(q);
}

StockFigures StockRowOf(Db& db, int goodsid)
{
    Query q(db, QStringLiteral("select total,amount,price from t_stock where goodsid=:g"));
    q.bind(QStringLiteral(":g"), goodsid);
    return figures(q);
}

}  // namespace syt::test
