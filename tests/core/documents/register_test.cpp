// The document register's statements: what each open mode lists, the kind boxes, the four
// search fields fuzzy and exact, and the fixed table of reprint templates.
#include "core/documents/doc_register.h"
#include "core/documents/orders.h"
#include "core/documents/purchase_receipt.h"
#include "posting_fixture.h"

using namespace syt;
using namespace syt::documents;
using namespace syt::posting;
using namespace syt::reports;
using namespace syt::test;

class RegisterTest : public PostingTest {
protected:
    void SetUp() override
    {
        PostingTest::SetUp();
        AddPartner(db(), QStringLiteral("金牌卫浴"), QStringLiteral("销售商"));
        AddEmployee(db(), QStringLiteral("李四"));
        // 1 receipt of 华南陶瓷厂 on 3-01 into 一号仓, handled by 张三
        line(WorkTable::BuyRk, goodsA, 1, 10);
        receipt = PostPurchaseReceipt(db(), entry());
        // 2 purchase order of 华南陶瓷厂 on 3-01; 3 sales order of 金牌卫浴 on 3-02 by 李四
        line(WorkTable::BuyDd, goodsA, 2, 10);
        purchaseOrder = PostOrder(db(), OrderKind::Purchase, entry());
        line(WorkTable::SaleDd, goodsB, 3, 10);
        DocumentEntry e = entry();
        e.partner = QStringLiteral("金牌卫浴");
        e.handler = QStringLiteral("李四");
        e.date = QDate(2025, 3, 2);
        salesOrder = PostOrder(db(), OrderKind::Sales, e);
        // 4 a retail bill of 3-02 in handover "2025-03-02 20:00:00"
        Transaction t(db());
        BillHeader h;
        h.bseqid = retail = 4;
        h.ywlx = QStringLiteral("零售出库");
        h.amount = 12;
        h.store = QStringLiteral("二号仓");
        h.fsrq = QStringLiteral("2025-03-02 10:00:00");
        h.czrq = h.fsrq;
        BillHeaderWrite(db(), h);
        db().exec(QStringLiteral("update t_bill_header set qxfsrq='2025-03-02 20:00:00' where bseqid=4"));
        t.commit();
    }

    QList<qint64> list(Trigger trigger, int mode, const QVariant& key = {}, const QStringList& kinds = {}, int field = 0,
                       MatchMode match = MatchMode::Fuzzy, const QString& text = QString(),
                       const Period& period = WholeDays(QDate(2025, 3, 1), QDate(2025, 3, 2)))
    {
        ReportRequest r;
        r.trigger = trigger;
        r.open.mode = mode;
        r.open.key = key;
        r.period = period;
        r.search = {field, match, text};
        r.extra.insert(RegisterKindsKey(), kinds);
        const ReportStatement st = DocumentRegisterDef().statement(r);
        QList<qint64> out;
        if (!st.run)
            return {-1};
        Query q(db(), st.sql);
        q.bind(st.params).exec();
        while (q.next())
            out << q.toInt64(QStringLiteral("bseqid"));
        return out;
    }
    QList<qint64> search(const QStringList& kinds, int field = 0, MatchMode match = MatchMode::Fuzzy, const QString& text = QString())
    {
        return list(Trigger::Query, 1, {}, kinds, field, match, text);
    }

    qint64 receipt = 0, purchaseOrder = 0, salesOrder = 0, retail = 0;
};

TEST_F(RegisterTest, OpenModesListWhatTheirCallersAsk)
{
    const Period day2 = WholeDays(QDate(2025, 3, 2), QDate(2025, 3, 2));
    EXPECT_EQ(list(Trigger::Open, 1, {}, {}, 0, MatchMode::Fuzzy, {}, day2), (QList<qint64>{salesOrder, retail}));
    EXPECT_EQ(list(Trigger::Open, 2), (QList<qint64>{retail}));
    EXPECT_EQ(list(Trigger::Open, 3), (QList<qint64>{retail}));
    // One document by its number, whatever its date; a row without a number lists nothing.
    for (int mode = 4; mode <= 9; ++mode) {
        EXPECT_EQ(list(Trigger::Open, mode, purchaseOrder, {}, 0, MatchMode::Fuzzy, {}, day2), (QList<qint64>{purchaseOrder})) << mode;
        EXPECT_TRUE(list(Trigger::Open, mode, QVariant()).isEmpty()) << mode;
    }
    EXPECT_EQ(list(Trigger::Open, 10, QStringLiteral("2025-03-02 20:00:00")), (QList<qint64>{retail}));
    // The opener's partner box and the mode's order kind, every date.
    EXPECT_EQ(list(Trigger::Open, 11, QStringLiteral("华南陶瓷厂"), {}, 0, MatchMode::Fuzzy, {}, day2), (QList<qint64>{purchaseOrder}));
    EXPECT_EQ(list(Trigger::Open, 12, QStringLiteral("金牌卫浴")), (QList<qint64>{salesOrder}));
    EXPECT_TRUE(list(Trigger::Open, 12, QStringLiteral("华南陶瓷厂")).isEmpty());
    EXPECT_EQ(list(Trigger::Open, 13), (QList<qint64>{-1}));  // an unknown mode lists nothing

    for (int mode = 1; mode <= 10; ++mode)
        EXPECT_FALSE(TakeOverButtonShown(mode)) << mode;
    EXPECT_TRUE(TakeOverButtonShown(11));
    EXPECT_TRUE(TakeOverButtonShown(12));
    EXPECT_EQ(TakeOverCaption(11), QStringLiteral("订单入库"));
    EXPECT_EQ(TakeOverCaption(12), QStringLiteral("订单出库"));
}

TEST_F(RegisterTest, KindBoxesNarrowTheSearch)
{
    const QList<qint64> all{receipt, purchaseOrder, salesOrder, retail};
    // No box ticked: every kind, the retail bill without a partner too.
    EXPECT_EQ(search({}), all);
    QStringList every;
    for (const RegisterKindBox& b : RegisterKindBoxes())
        every << b.ywlx;
    EXPECT_EQ(every.size(), 16);
    EXPECT_EQ(search(every), all);
    EXPECT_EQ(search({QStringLiteral("采购订单"), QStringLiteral("销售订单")}), (QList<qint64>{purchaseOrder, salesOrder}));
    EXPECT_EQ(search({QStringLiteral("盘点盈亏")}), QList<qint64>{});
    // The boxes 移库移入 and 移库移出 select the stored kinds 异动移入 and 异动移出.
    EXPECT_EQ(RegisterKindBoxes()[11].caption, QStringLiteral("移库移入"));
    EXPECT_EQ(RegisterKindBoxes()[11].ywlx, QStringLiteral("异动移入"));
    // The period bounds the search.
    EXPECT_EQ(list(Trigger::Query, 1, {}, {}, 0, MatchMode::Fuzzy, {}, WholeDays(QDate(2025, 3, 2), QDate(2025, 3, 2))),
              (QList<qint64>{salesOrder, retail}));
}

TEST_F(RegisterTest, SearchFieldsFuzzyAndExact)
{
    enum { Partner, Number, Store, Handler };
    const auto F = MatchMode::Fuzzy;
    const auto E = MatchMode::Exact;
    EXPECT_EQ(search({}, Partner, F, QStringLiteral(" 陶瓷 ")), (QList<qint64>{receipt, purchaseOrder}));
    EXPECT_EQ(search({}, Partner, E, QStringLiteral("陶瓷")), QList<qint64>{});
    EXPECT_EQ(search({QStringLiteral("采购订单")}, Partner, E, QStringLiteral("华南陶瓷厂")), (QList<qint64>{purchaseOrder}));
    EXPECT_EQ(search({}, Number, E, QStringLiteral("3")), (QList<qint64>{salesOrder}));
    EXPECT_EQ(search({}, Number, F, QStringLiteral("3")), (QList<qint64>{salesOrder}));
    // An empty number: everything fuzzily, nothing exactly.
    EXPECT_EQ(search({}, Number, F, QString()).size(), 4);
    EXPECT_TRUE(search({}, Number, E, QString()).isEmpty());
    EXPECT_THROW(search({}, Number, E, QStringLiteral("3a")), ReportInputError);
    EXPECT_EQ(search({}, Store, F, QStringLiteral("二号")), (QList<qint64>{retail}));
    EXPECT_EQ(search({}, Handler, F, QStringLiteral("李")), (QList<qint64>{salesOrder}));
    EXPECT_EQ(search({QStringLiteral("购进入库")}, Handler, E, QStringLiteral("张三")), (QList<qint64>{receipt}));
    EXPECT_EQ(search({}, -1, F, QStringLiteral("x")), (QList<qint64>{-1}));  // a typed field names no column
}

TEST_F(RegisterTest, ReprintTemplatesComeFromTheFixedTable)
{
    EXPECT_EQ(ReprintTemplateOf(QStringLiteral("盘点盈亏")), QStringLiteral("库存盈亏"));
    for (const char* same : {"期初入库", "异动出库", "异动入库", "采购订单", "销售订单", "异动移入", "异动移出", "购进入库",
                             "购进退货", "销售出库", "销售退回", "库存报溢", "购进调价"})
        EXPECT_EQ(ReprintTemplateOf(QString::fromUtf8(same)), QString::fromUtf8(same));
    // The retail kinds print as a receipt; a kind read from the database that the table does
    // not know never becomes a file name.
    for (const char* none : {"零售出库", "零售退回", "../单据目录", "", "购进入库 "})
        EXPECT_FALSE(ReprintTemplateOf(QString::fromUtf8(none))) << none;
    EXPECT_TRUE(IsRetailKind(QStringLiteral("零售退回")));
    EXPECT_FALSE(IsRetailKind(QStringLiteral("销售出库")));
}
