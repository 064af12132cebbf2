#pragma once
// A small trading shop for the trade reports' tests, worked out by hand.

#include "core/reportdef/reportdef.h"
#include "support/fixtures.h"
#include "support/report_rows.h"

#include <QDate>
#include <QStringList>

namespace syt::test {

reports::Period TradeMarch();
// Periods that cut the summary buckets every way: inside a month, whole months and years,
// partial months at either end, across year ends, and a start in the middle of a day.
QVector<reports::Period> BucketEdgePeriods();
reports::ReportRequest TradeRequest(reports::Trigger trigger, const reports::Period& p = TradeMarch(), int mode = 1,
                                    const QVariant& key = QVariant());
reports::ReportRequest TradeSearch(int key, reports::MatchMode match, const QString& text,
                                   const reports::Period& p = TradeMarch());

// Users 张三 (2) and 李四 (3) at the till, 王五 (4) promoter and handler; goods 1-3 in the
// class tree 全部 > 瓷砖 > 抛光砖 > 800抛光, 全部 > 石材, goods 9 deleted; partners 佛山马可 (1,
// 厂家), 东鹏总代 (2, 经销商), 散客 (3). March 2024 holds retail sales with a full return,
// wholesale sales with returns, price adjustments; lines fall on March's first and last
// second and just outside it. The expected figures are in the tests.
class TradeShopTest : public ShopTest {
protected:
    void SetUp() override;
};

}  // namespace syt::test
