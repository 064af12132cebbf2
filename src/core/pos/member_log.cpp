/*
 * Names the kinds of member event and appends one row to the member log. Optional numbers and
 * empty texts are bound as SQL null, so a column that an event does not use stays null rather than
 * 0 or an empty text.
 */
#include "core/pos/member_log.h"

#include "core/posting/kinds.h"

namespace syt::pos {

namespace {

// An unset optional binds as a null QVariant; a set one binds its value, 0 included.
template <class T>
QVariant orNull(const std::optional<T>& v)
{
    return v ? QVariant(*v) : QVariant();
}

// Only an exactly empty text becomes null; the text is not trimmed first.
QVariant textOrNull(const QString& s)
{
    return s.isEmpty() ? QVariant() : QVariant(s);
}

}  // namespace

// The sale and return kinds reuse the posting module's retail kind names.
QString MemberSaleKind() { return posting::ywlx::RetailSale(); }
QString MemberReturnKind() { return posting::ywlx::RetailReturn(); }
QString MemberRedeemKind() { return QStringLiteral("积分兑换礼品"); }
QString MemberRechargeKind() { return QStringLiteral("会员充值"); }
QString MemberConvertKind() { return QStringLiteral("会员积分转换"); }
QString MemberAdjustKind() { return QStringLiteral("会员积分调整"); }
QString MemberRewardKind() { return QStringLiteral("会员现金奖励"); }
QString MemberTransferKind() { return QStringLiteral("会员过户"); }

void AppendMemberLog(Db& db, const MemberLogRow& row)
{
    // Checked before the insert, so the row is written as part of the caller's transaction.
    RequireTransaction(db, QStringLiteral("会员跟踪记录"));
    db.exec(QStringLiteral("insert into t_member_gz(card,cznr,amount,xfjf,xfqb,dhzp,total,xcard,fsrq,userid,bseqid,bz) "
                           "values(:card,:cznr,:amount,:xfjf,:xfqb,:dhzp,:total,:xcard,:fsrq,:userid,:bseqid,:bz)"),
            {{QStringLiteral(":card"), row.card.trimmed()},
             {QStringLiteral(":cznr"), row.cznr},
             {QStringLiteral(":amount"), orNull(row.amount)},
             {QStringLiteral(":xfjf"), orNull(row.xfjf)},
             {QStringLiteral(":xfqb"), orNull(row.xfqb)},
             {QStringLiteral(":dhzp"), textOrNull(row.dhzp)},
             {QStringLiteral(":total"), orNull(row.total)},
             {QStringLiteral(":xcard"), textOrNull(row.xcard)},
             {QStringLiteral(":fsrq"), row.fsrq},
             {QStringLiteral(":userid"), row.userid},
             {QStringLiteral(":bseqid"), orNull(row.bseqid)},
             {QStringLiteral(":bz"), textOrNull(row.bz)}});
}

}  // namespace syt::pos
