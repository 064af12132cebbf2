/*
 * Rebuilds a ReceiptBody for a stored retail bill from its t_bill_header row and its lines from
 * ReceiptItems. The ywlx column decides the kind: a retail sale gets a total, discount (with
 * allowance when set), cash and change, while any other kind gets only a refund total. The member
 * line comes from the stored card's current member record. Every figure prints with one decimal.
 */
#include "core/pos/reprint.h"

#include "core/data/inifile.h"
#include "core/pos/members.h"
#include "core/pos/possettings.h"
#include "core/posting/kinds.h"
#include "core/util/gbk.h"
#include "core/util/numbers.h"

namespace syt::pos {

ReceiptBody RetailReprint(Db& db, const ReceiptSettings& s, qint64 bseqid, const QString& operatorCaption)
{
    Query q(db, QStringLiteral("select ywlx, fsrq, amount, zdzk, zkje, ssje, zlje, card from t_bill_header where bseqid=:a"));
    q.bind(QStringLiteral(":a"), bseqid).exec();
    if (!q.next())
        throw Error(QStringLiteral("单据[%1]不存在").arg(bseqid));
    // Formats a header column with one decimal, the way the item amounts print.
    const auto tenths = [&q](const char* field) { return FormatFloat(QStringLiteral("0.0"), q.dbl(QString::fromLatin1(field))); };
    // Any ywlx other than the retail sale kind is printed as a return.
    const bool sale = q.str(QStringLiteral("ywlx")) == posting::ywlx::RetailSale();

    ReceiptBody b;
    b.firm = ShopFirmName(db);
    // The business date of the document, without a time, on either output.
    b.dateLine = QStringLiteral("日期:")
                 + QDate::fromString(q.str(QStringLiteral("fsrq")).left(10), QStringLiteral("yyyy-MM-dd")).toString(QStringLiteral("yy-MM-dd"));
    b.items = ReceiptItems(db, bseqid);
    // The total is right-aligned in 6 bytes, narrower than the 8 the pairs use.
    b.summary << ToGbk(sale ? QStringLiteral("合计:") : QStringLiteral("退款:")) + ReceiptField(tenths("amount"), 6);
    if (sale) {
        if (s.allowance)
            b.summary << ReceiptPair(QStringLiteral("打折:"), tenths("zdzk"), 8, QStringLiteral("折让:"), tenths("zkje"), 7);
        else
            b.summary << ToGbk(QStringLiteral("打折:")) + ReceiptField(tenths("zdzk"), 8);
        b.summary << ReceiptPair(QStringLiteral("实收:"), tenths("ssje"), 8, QStringLiteral("找零:"), tenths("zlje"), 7);
    }
    const QString card = q.str(QStringLiteral("card"));
    if (!card.trimmed().isEmpty())
        if (const std::optional<Member> m = FindMemberByCard(db, card))
            b.summary << MemberLine(m->member, FloatToStr(m->jf));
    b.operatorCaption = operatorCaption;
    b.bseqid = bseqid;
    return b;
}

}  // namespace syt::pos
