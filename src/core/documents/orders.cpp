/*
 * Posts a purchase or sales order from its work table inside one posting transaction, after
 * checking the partner, the handler and the lines' goods. orderKind maps both order kinds onto
 * their business-kind entries, so PostOrder reads and clears the same table whose ywlx it stamps
 * on the document. Lines are written first, each with an empty warehouse, and the header follows
 * with their summed amount.
 */
#include "core/documents/orders.h"

namespace syt::documents {

using namespace posting;

namespace {

const KindEntry& orderKind(OrderKind kind)
{
    // Any kind other than Purchase maps to the sales order, so the two-valued enum needs no other
    // case.
    return KindOf(kind == OrderKind::Purchase ? BusinessKind::PurchaseOrder : BusinessKind::SalesOrder);
}

}  // namespace

WorkTable OrderWorkTable(OrderKind kind)
{
    // value() throws std::bad_optional_access if the kind entry carries no work table.
    return orderKind(kind).table.value();
}

QString OrderYwlx(OrderKind kind)
{
    return orderKind(kind).ywlx;
}

qint64 PostOrder(Db& db, OrderKind kind, const DocumentEntry& entry, const LineProgress& progress)
{
    const WorkTable table = OrderWorkTable(kind);
    return PostingTransaction(db, [&]() -> qint64 {
        const QVector<WorkLine> lines = ReadWorkLines(db, table);
        // Runs before the empty test, so the shown figures are compared even when the table holds
        // no lines.
        RefuseChangedLines(FiguresOf(lines), entry.shown);
        if (lines.isEmpty())
            return 0;
        // A name that no longer finds its record (renamed or deleted since it was picked)
        // would post the order to nobody.
        const QString partnerRefusal = QStringLiteral("请选择有效【供货单位】");
        const QString handlerRefusal = QStringLiteral("请选择有效【经办人】");
        if (entry.partner.trimmed().isEmpty())
            throw Refusal(EntryField::Partner, partnerRefusal);
        if (entry.handler.trimmed().isEmpty())
            throw Refusal(EntryField::Handler, handlerRefusal);
        const qint64 companyid = FindPartner(db, entry.partner);
        if (companyid == 0)
            throw Refusal(EntryField::Partner, partnerRefusal);
        const int jbrid = FindHandler(db, entry.handler);
        if (jbrid == 0)
            throw Refusal(EntryField::Handler, handlerRefusal);
        // A line whose goods was deleted would be left out of the order the clerk sees.
        RefuseLinesWithoutGoods(db, lines);

        PostingFrame frame = BeginFrame(db, OrderYwlx(kind), 1, entry.date);
        frame.jbrid = jbrid;
        frame.companyid = companyid;
        double total = 0;
        for (const WorkLine& work : lines) {
            if (progress)
                progress(QStringLiteral("正在处理订单商品：%1，请稍候...").arg(work.goods));
            const std::optional<PostingGoods> goods = LoadPostingGoods(db, work.goodsid);
            if (progress)
                progress(QString());
            if (!goods)
                continue;  // refused above; a goods deleted since cannot be under our lock
            BillLine line = frame.line(work.goodsid);
            line.price = work.price;
            line.total = work.total;
            line.amount = work.amount;
            line.store = QString(QLatin1String(""));
            line.bz = goods->bz;
            BillLineWrite(db, line);
            // Only lines that were written count, so the header amount matches the posted lines
            // even when a goods was skipped.
            total += work.amount;
        }
        BillHeader header;
        header.bseqid = frame.bseqid;
        header.ywlx = frame.ywlx;
        header.companyid = companyid;
        header.amount = total;
        header.userid = frame.userid;
        header.jbrid = jbrid;
        header.store = QString(QLatin1String(""));
        header.fsrq = frame.fsrq;
        header.czrq = frame.czrq;
        header.bz = entry.remark.trimmed();
        BillHeaderWrite(db, header);
        // Emptied only after every row is written and inside the transaction, so a refusal thrown
        // earlier leaves the lines in place.
        ClearWorkTable(db, table);
        return frame.bseqid;
    });
}

}  // namespace syt::documents
