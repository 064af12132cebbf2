#pragma once
// The posting shop (two warehouses, goods A and B, a supplier, a handler, a bank account)
// with helpers to bring stock in through a purchase receipt and to read rows back.

#include "core/documents/posting_fixture.h"
#include "core/documents/purchase_receipt.h"
#include "core/stock/costrule.h"
#include "core/stock/transfer.h"

#include <QVariantMap>

namespace syt::test {

// A transfer by the shop's handler on the day of its documents.
inline stock::TransferEntry TransferBetween(const QString& from, const QString& to)
{
    stock::TransferEntry e;
    e.source = from;
    e.target = to;
    e.handler = QStringLiteral("张三");
    e.date = QDate(2025, 3, 1);
    return e;
}

class StockTest : public PostingTest {
protected:
    // A purchase receipt of one line into store.
    void receive(int goodsid, const QString& store, double qty, double price)
    {
        line(posting::WorkTable::BuyRk, goodsid, qty, price, store);
        ASSERT_GT(documents::PostPurchaseReceipt(db(), entry(QStringLiteral("0"), QStringLiteral("0"), QString(), store)), 0);
    }

    // Every column of the one row the statement finds (empty when none).
    QVariantMap row(const QString& sql, const Params& p = {})
    {
        Query q(db(), sql);
        q.bind(p).exec();
        QVariantMap r;
        if (q.next())
            for (const QString& f : q.fieldNames())
                r.insert(f, q.value(f));
        EXPECT_FALSE(q.next()) << "more than one row: " << sql.toStdString();
        return r;
    }
    QVariantMap jxc(int goodsid) { return row(QStringLiteral("select * from t_jxc where goodsid=:g"), {{QStringLiteral(":g"), goodsid}}); }
    QVariantMap packno(int goodsid)
    {
        return row(QStringLiteral("select * from t_packno where goodsid=:g"), {{QStringLiteral(":g"), goodsid}});
    }
    QVariantMap packthno(int goodsid)
    {
        return row(QStringLiteral("select * from t_packthno where goodsid=:g"), {{QStringLiteral(":g"), goodsid}});
    }
    QVariantMap header(qint64 bseqid)
    {
        return row(QStringLiteral("select * from t_bill_header where bseqid=:b"), {{QStringLiteral(":b"), bseqid}});
    }
    // The lines of a document in table order.
    QVector<QVariantMap> lines(qint64 bseqid)
    {
        Query q(db(), QStringLiteral("select * from t_bill_detail where bseqid=:b order by ID"));
        q.bind(QStringLiteral(":b"), bseqid).exec();
        QVector<QVariantMap> out;
        while (q.next()) {
            QVariantMap r;
            for (const QString& f : q.fieldNames())
                r.insert(f, q.value(f));
            out << r;
        }
        return out;
    }
    // A fingerprint of everything a posting writes, to show that a refused or failed one
    // wrote nothing.
    QString books()
    {
        QStringList parts;
        for (const char* t : {"t_stock", "t_store", "t_jxc", "t_packno", "t_packthno", "t_bill_detail", "t_bill_header",
                              "t_company_info", "t_kh_class", "t_yfjs_detail", "t_js_detail", "t_sz_detail", "t_yh_detail"}) {
            Query q(db(), QStringLiteral("select * from %1").arg(QLatin1String(t)));
            q.exec();
            while (q.next())
                for (const QString& f : q.fieldNames())
                    parts << q.value(f).toString();
            parts << QStringLiteral("|");
        }
        return parts.join(u',');
    }
};

}  // namespace syt::test
