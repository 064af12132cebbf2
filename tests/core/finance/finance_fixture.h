#pragma once
// The posting shop with open bills to settle: receipts and returns posted through their
// postings, price adjustments written as the adjustment posting writes them, and readers
// of the money records.

#include "../documents/posting_fixture.h"
#include "core/documents/purchase_receipt.h"
#include "core/documents/purchase_return.h"
#include "core/finance/settlement.h"
#include "core/posting/stock.h"
#include "core/util/numbers.h"

#include <QVariantMap>

namespace syt::test {

// Rows read back by column name (Row and rows() of the posting fixture).
inline QVector<Row> ReadRows(Db& db, const QString& sql, const Params& p = {})
{
    return rows(db, sql, p);
}

class FinanceTest : public PostingTest {
protected:
    // A purchase receipt of one line (qty x price) with settled paid now; returns bseqid.
    qint64 receipt(double qty, double price, const QString& settled = QStringLiteral("0"),
                   const QString& account = QString(), const QString& partner = QStringLiteral("华南陶瓷厂"))
    {
        line(posting::WorkTable::BuyRk, goodsA, qty, price);
        posting::DocumentEntry e = entry(settled, QStringLiteral("0"), account);
        e.partner = partner;
        return documents::PostPurchaseReceipt(db(), e);
    }
    qint64 purchaseReturn(double qty, double price, const QString& settled = QStringLiteral("0"))
    {
        line(posting::WorkTable::BuyTh, goodsA, qty, price);
        return documents::PostPurchaseReturn(db(), entry(settled));
    }
    // A price adjustment of goods A in 一号仓 by diff per piece over qty pieces, unpaid: the
    // stock value moves, the payable and its open bill take the (signed) total.
    qint64 priceAdjustment(double qty, double diff)
    {
        using namespace documents;
        using namespace posting;
        return PostingTransaction(db(), [&] {
            PostingFrame f = BeginFrame(db(), QStringLiteral("购进调价"), 1, QDate(2025, 3, 1));
            f.companyid = supplier;
            f.companyinfo = QStringLiteral("华南陶瓷厂");
            f.jbrid = handler;
            BillLine l = f.line(goodsA);
            l.store = QStringLiteral("一号仓");
            l.price = diff;
            l.total = qty;
            l.amount = Round6(qty * diff);
            BillLineWrite(db(), l);
            StockMove m;
            m.value = l.amount;
            m.createPrice = diff;
            m.createAmount = l.amount;
            MoveStock(db(), StockKey::Store(QStringLiteral("一号仓"), goodsA), m);
            MoveStock(db(), StockKey::Goods(goodsA), m);
            WriteHeaderAndMoney(db(), f, MoneyRule{posting::Side::Payable, posting::Direction::Out, QStringLiteral("支付货款")},
                                DocumentMoney{l.amount, Money(), Money()});
            return f.bseqid;
        });
    }

    qint64 billOf(qint64 bseqid, posting::Side side = posting::Side::Payable)
    {
        return db().scalar(side == posting::Side::Payable ? QStringLiteral("select ID from t_yfjs_detail where bseqid=:b")
                                                          : QStringLiteral("select ID from t_ysjs_detail where bseqid=:b"),
                           {{QStringLiteral(":b"), bseqid}})
            .toLongLong();
    }

    finance::SettlementEntry settlement(qint64 billId, const QString& amount, const QString& account = QStringLiteral("工商银行"),
                                        posting::Side side = posting::Side::Payable)
    {
        finance::SettlementEntry e;
        e.side = side;
        e.billId = billId;
        e.account = account;
        e.handler = QStringLiteral("张三");
        e.amount = amount;
        e.remark = QStringLiteral(" 付款 ");
        e.date = QDate(2025, 3, 5);
        return e;
    }

    Row one(const QString& sql, const Params& p = {})
    {
        const QVector<Row> r = ReadRows(db(), sql, p);
        EXPECT_EQ(r.size(), 1) << sql.toStdString();
        return r.value(0);
    }
    Row partner(qint64 id) { return one(QStringLiteral("select * from t_company_info where companyid=:a"), {{QStringLiteral(":a"), id}}); }
    Row account(const QString& name)
    {
        return one(QStringLiteral("select * from t_yh_detail where yhname=:a"), {{QStringLiteral(":a"), name}});
    }
    Row header(qint64 bseqid)
    {
        return one(QStringLiteral("select * from t_bill_header where bseqid=:a"), {{QStringLiteral(":a"), bseqid}});
    }
};

}  // namespace syt::test
