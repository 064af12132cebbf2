/*
 * Copies the lines of a stored purchase or sales order into the work table of the matching receipt
 * or delivery, and records each copy. TakeOverTargetOf picks the target from the register mode and
 * the document's kind. The question and result texts are what the UI shows around the action.
 * OrderTakenOver looks in t_ddzr for an earlier copy of the same order into the same target.
 * TakeOverOrder checks the order's kind, copies its lines and writes the t_ddzr row, all inside
 * one PostingTransaction.
 */
#include "core/documents/takeover.h"

#include "core/posting/kinds.h"
#include "core/posting/posting.h"
#include "core/shell/session.h"
#include "core/util/clock.h"

#include <QDateTime>

namespace syt::documents {

using namespace posting;

namespace {

// The kind the source document must have: a purchase order for a receipt, otherwise a sales order.
QString orderKind(TakeOverTarget target)
{
    return target == TakeOverTarget::PurchaseReceipt ? ywlx::PurchaseOrder() : ywlx::SalesOrder();
}

// What t_ddzr notes as the target: the business type the copied lines will post as.
QString targetKind(TakeOverTarget target)
{
    return target == TakeOverTarget::PurchaseReceipt ? ywlx::PurchaseReceipt() : ywlx::SalesDelivery();
}

// The work table the lines go into; WorkTableName turns it into the table name used in the insert.
WorkTable targetTable(TakeOverTarget target)
{
    return target == TakeOverTarget::PurchaseReceipt ? WorkTable::BuyRk : WorkTable::SaleCk;
}

}  // namespace

// Both the mode and the kind must match, so mode 11 with a sales order, or mode 12 with a purchase
// order, gives none.
std::optional<TakeOverTarget> TakeOverTargetOf(int registerMode, const QString& ywlx)
{
    if (registerMode == 11 && ywlx == ywlx::PurchaseOrder())
        return TakeOverTarget::PurchaseReceipt;
    if (registerMode == 12 && ywlx == ywlx::SalesOrder())
        return TakeOverTarget::SalesDelivery;
    return std::nullopt;
}

QString TakeOverQuestion(TakeOverTarget target, qint64 bseqid)
{
    return target == TakeOverTarget::PurchaseReceipt
               ? QStringLiteral("确定把[采购订单]:[%1]加入入库单吗？").arg(bseqid)
               : QStringLiteral("确定把[销售订单]:[%1]加入出库单吗？").arg(bseqid);
}

QString TakeOverAgainQuestion(TakeOverTarget target)
{
    return QStringLiteral("该订单已经加入过%1，是否再次加入？")
        .arg(target == TakeOverTarget::PurchaseReceipt ? QStringLiteral("入库单") : QStringLiteral("出库单"));
}

QString TakeOverSuccessText()
{
    return QStringLiteral("订单导入成功！");
}

QString TakeOverFailureText()
{
    return QStringLiteral("订单导入失败");
}

// Looks up by the posted kind rather than the order kind, so a copy into a receipt is not found
// when asking about a delivery. One matching row is enough for true.
bool OrderTakenOver(Db& db, TakeOverTarget target, qint64 bseqid)
{
    return db.scalar(QStringLiteral("select 1 from t_ddzr where bseqid=:a and ywlx=:b"),
                     {{QStringLiteral(":a"), bseqid}, {QStringLiteral(":b"), targetKind(target)}})
        .isValid();
}

int TakeOverOrder(Db& db, TakeOverTarget target, qint64 bseqid)
{
    return PostingTransaction(db, [&] {
        // Checked before anything is written: a bseqid that is missing or of another kind throws
        // Error, so no lines are copied and nothing is recorded.
        if (!db.scalar(QStringLiteral("select 1 from t_bill_header where bseqid=:a and ywlx=:b"),
                       {{QStringLiteral(":a"), bseqid}, {QStringLiteral(":b"), orderKind(target)}})
                 .isValid())
            throw Error(QStringLiteral("单据%1不是%2").arg(bseqid).arg(orderKind(target)));
        // The inner join with t_goods_info leaves out lines whose goods record is gone. Goods
        // texts come from that record, and price, total and amount come from the order line. The
        // ID order keeps the lines in order, and copied is the row count exec returns for the
        // insert.
        const int copied =
            db.exec(QStringLiteral("insert into %1(goodsid,goods,spec,unit,jj,cc,company,color,price,total,amount) "
                                   "select d.goodsid,g.goods,g.spec,g.unit,g.jj,g.cc,g.company,g.color,d.price,d.total,d.amount "
                                   "from t_bill_detail d join t_goods_info g on g.goodsid=d.goodsid "
                                   "where d.bseqid=:a order by d.ID")
                        .arg(WorkTableName(targetTable(target))),
                    {{QStringLiteral(":a"), bseqid}});
        // Written even when no lines were copied. Each take-over adds its own row, so t_ddzr can
        // hold several rows for one order and target. The time is stored as local text in
        // yyyy-MM-dd hh:mm:ss form.
        db.exec(QStringLiteral("insert into t_ddzr(bseqid,ywlx,userid,czrq) values(:a,:b,:u,:t)"),
                {{QStringLiteral(":a"), bseqid},
                 {QStringLiteral(":b"), targetKind(target)},
                 {QStringLiteral(":u"), Session::current().userid},
                 {QStringLiteral(":t"), Now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))}});
        return copied;
    });
}

}  // namespace syt::documents
