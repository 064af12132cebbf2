/*
 * Builds the shop data and request helpers for the trade report tests. TradeMarch and
 * BucketEdgePeriods give the periods to run. TradeRequest and TradeSearch fill a ReportRequest for
 * opening a report or running a search. SetUp loads users, goods and partner class trees, goods,
 * partners, bill lines and bill headers into the fixture's database, after the base fixture's own
 * setup. Tests then run reports against these rows.
 */
#include "trade_shop.h"

#include <gtest/gtest.h>

namespace syt::test {

using namespace reports;

Period TradeMarch()
{
    // The data has lines at 2024-03-01 00:00:00 and 2024-03-31 23:59:59, and others at 2024-02-29
    // 23:59:59 and 2024-04-01 00:00:00, so this period's edges decide which of those lines count.
    return WholeDays(QDate(2024, 3, 1), QDate(2024, 3, 31));
}

QVector<Period> BucketEdgePeriods()
{
    // The last period is built from times rather than whole days. It starts at noon on March 1, so
    // the lines at 2024-03-01 00:00:00 (bills 1, 11 and 20) fall before it, while its end equals
    // the stamp of bills 4, 15 and 19. Others cross one year end (2023-12-31 to 2024-03-31) or two
    // (2023-11-30 to 2025-01-01).
    return {TradeMarch(),
            WholeDays(QDate(2024, 3, 10), QDate(2024, 3, 20)),
            WholeDays(QDate(2024, 1, 1), QDate(2024, 12, 31)),
            WholeDays(QDate(2023, 12, 31), QDate(2024, 3, 31)),
            WholeDays(QDate(2023, 11, 30), QDate(2025, 1, 1)),
            WholeDays(QDate(2023, 1, 1), QDate(2024, 12, 31)),
            WholeDays(QDate(2024, 2, 15), QDate(2024, 11, 10)),
            WholeDays(QDate(2023, 10, 1), QDate(2024, 6, 30)),
            {QDateTime(QDate(2024, 3, 1), QTime(12, 0)), QDateTime(QDate(2024, 3, 31), QTime(23, 59, 59))}};
}

// The header defaults the period to March, the mode to 1 and the key to a null QVariant. Fields
// not set here keep what a default-constructed ReportRequest holds.
ReportRequest TradeRequest(Trigger trigger, const Period& p, int mode, const QVariant& key)
{
    ReportRequest r;
    r.trigger = trigger;
    r.period = p;
    r.open.mode = mode;
    r.open.key = key;
    return r;
}

ReportRequest TradeSearch(int key, MatchMode match, const QString& text, const Period& p)
{
    // Searches are always issued as Trigger::Query with the open mode of 1 and a null key; the
    // brace list fills the search in key, match, text order.
    ReportRequest r = TradeRequest(Trigger::Query, p);
    r.search = {key, match, text};
    return r;
}

void TradeShopTest::SetUp()
{
    // The base setup runs first; the script below only adds rows on top of what it leaves.
    ShopTest::SetUp();
    db().execScript(R"(
insert into t_user_info(userid,userbh,name) values(2,'002','张三'),(3,'003','李四'),(4,'004','王五');
insert into t_goods_class(class,parentname,IsBase) values('瓷砖','全部',0),('石材','全部',0),('抛光砖','瓷砖',0),('800抛光','抛光砖',0);
insert into t_kh_class(khmc,parentname,IsBase) values('厂家','全部',0),('经销商','全部',0),('佛山厂家','厂家',0);
insert into t_goods_info(goodsid,company,spec,cc,unit,jj,color,class,tm,zbtm,pym) values
  (1,'马可抛光','佛山','800x800','箱','A05','优等品','800抛光','6901','Z1','mkpg'),
  (2,'东鹏瓷片','清远','300x600','片','B2','优等品','抛光砖','6902',null,'dpcp'),
  (3,'大理石板','云浮','600x600','件','C3','合格品','石材','6903','','dlsb');
insert into t_company_info(companyid,companyinfo,khmc) values(1,'佛山马可','佛山厂家'),(2,'东鹏总代','经销商'),(3,'散客','经销商');
insert into t_bill_detail(bseqid,ywlx,goodsid,companyid,price,total,amount,cb,ml,mll,jjtc,userid,cxyid,jbrid,store,fsrq,bz) values
  (1,'零售出库',1,3,50,2,100,60,40,40,2,2,4,4,'总仓','2024-03-01 00:00:00','首单'),
  (1,'零售出库',2,3,10,5,50,40,10,20,1,2,4,4,'总仓','2024-03-01 00:00:00',null),
  (2,'零售出库',1,3,45,1,45,30,15,33.33,0.5,3,3,null,'总仓','2024-03-15 00:00:00',null),
  (3,'零售退回',1,3,45,-1,-45,-30,-15,33.33,-0.5,3,3,null,'总仓','2024-03-15 00:00:00',null),
  (4,'零售出库',9,3,20,1,20,5,15,75,0,2,null,null,'总仓','2024-03-31 23:59:59',null),
  (5,'零售出库',3,3,100,1,100,70,30,30,1,2,4,null,'总仓','2024-04-01 00:00:00',null),
  (6,'零售出库',3,3,100,1,100,70,30,30,1,3,4,null,'总仓','2024-02-29 23:59:59',null),
  (7,'零售出库',3,3,80,2,160,100,60,37.5,3,3,4,null,'一号库','2024-03-20 00:00:00',null),
  (11,'销售出库',1,1,60,10,600,300,300,50,0,1,null,4,'总仓','2024-03-01 00:00:00',null),
  (12,'销售退回',1,1,60,-2,-120,60,60,-50,0,1,null,4,'总仓','2024-03-05 00:00:00',null),
  (13,'销售出库',2,2,12,10,120,100,20,16.67,0,1,null,3,'总仓','2024-03-05 00:00:00',null),
  (14,'销售退回',2,2,12,-10,-120,100,20,-16.67,0,1,null,3,'总仓','2024-03-06 00:00:00',null),
  (15,'销售出库',9,1,30,1,30,10,20,66.67,0,1,null,4,'总仓','2024-03-31 23:59:59',null),
  (16,'销售出库',3,2,90,1,90,80,10,11.11,0,1,null,3,'总仓','2024-04-01 00:00:00',null),
  (17,'销售订单',3,2,90,5,450,null,null,null,0,1,null,3,'总仓','2024-03-10 00:00:00',null),
  (18,'购进调价',1,1,2,100,200,null,null,null,null,1,null,4,'总仓','2024-03-06 00:00:00','调高'),
  (19,'购进调价',1,1,-1,50,-50,null,null,null,null,1,null,4,'一号库','2024-03-31 23:59:59',null),
  (20,'购进调价',2,2,0.5,20,10,null,null,null,null,1,null,3,'总仓','2024-03-01 00:00:00',null),
  (21,'购进调价',3,2,1,10,10,null,null,null,null,1,null,3,'总仓','2024-04-01 00:00:00',null),
  (22,'购进调价',9,1,3,1,3,null,null,null,null,1,null,4,'总仓','2024-03-20 00:00:00',null);
insert into t_bill_header(bseqid,ywlx,companyid,userid,amount,mlje,zkje,xjje,ylje,czje,ssje,zlje,kdsl,fsrq) values
  (1,'零售出库',3,2,150,0.5,2,100,49.5,0,100,0,1,'2024-03-01 00:00:00'),
  (2,'零售出库',3,3,45,0,0,45,0,0,50,5,1,'2024-03-15 00:00:00'),
  (3,'零售退回',3,3,-45,0,null,-45,0,null,-45,0,null,'2024-03-15 00:00:00'),
  (4,'零售出库',3,2,20,0,0,0,0,20,0,0,1,'2024-03-31 23:59:59'),
  (5,'零售出库',3,2,100,0,0,100,0,0,100,0,1,'2024-04-01 00:00:00'),
  (6,'零售出库',3,3,100,0,0,100,0,0,100,0,1,'2024-02-29 23:59:59'),
  (7,'零售出库',3,3,160,0,0,160,0,0,200,40,1,'2024-03-20 00:00:00'),
  (11,'销售出库',1,1,600,0,0,0,0,0,0,0,null,'2024-03-01 00:00:00'),
  (12,'销售退回',1,1,-120,null,null,null,null,null,null,null,null,'2024-03-05 00:00:00'),
  (13,'销售出库',2,1,120,null,null,null,null,null,null,null,null,'2024-03-05 00:00:00'),
  (14,'销售退回',2,1,-120,null,null,null,null,null,null,null,null,'2024-03-06 00:00:00'),
  (15,'销售出库',1,1,30,null,null,null,null,null,null,null,null,'2024-03-31 23:59:59'),
  (16,'销售出库',2,1,90,null,null,null,null,null,null,null,null,'2024-04-01 00:00:00');
)");
}

}  // namespace syt::test
