/*
 * Runs the member money operations of one dialog. The mode first picks the input checks, which
 * refuse a bad figure before any transaction starts. Inside one transaction the card is then read,
 * its balances are changed by relative updates through addToCard, and a log row built by logRow is
 * appended before commit. A transfer hands off to transfer, which writes two log rows of its own;
 * the transaction commits only when it succeeds. The dialog's title doubles as the log's kind.
 */
#include "core/pos/member_ops.h"

#include "core/pos/member_log.h"
#include "core/pos/members.h"
#include "core/util/numbers.h"

namespace syt::pos {

namespace {

// Adds to the stored columns instead of writing back values read earlier, so the database does the
// sum; coalesce counts a null balance as 0. Example: jf null plus 5 points gives jf 5.
void addToCard(Db& db, int memberid, double points, double wallet, int recharges)
{
    db.exec(QStringLiteral("update t_member set jf=coalesce(jf,0)+:jf, dzqb=coalesce(dzqb,0)+:qb, "
                           "czcs=coalesce(czcs,0)+:cz where memberid=:id"),
            {{QStringLiteral(":jf"), points},
             {QStringLiteral(":qb"), wallet},
             {QStringLiteral(":cz"), recharges},
             {QStringLiteral(":id"), memberid}});
}

// Fills only the fields that every kind shares; the caller sets the signed changes.
MemberLogRow logRow(const Member& m, const QString& kind, int userid, const QDateTime& now)
{
    MemberLogRow row;
    row.card = m.card;
    row.cznr = kind;
    row.userid = userid;
    row.fsrq = now;
    return row;
}

// Runs inside the caller's transaction and does not commit; both checks return before anything is
// written.
MemberOpResult transfer(Db& db, const Member& source, const QString& targetCard, int userid, const QDateTime& now)
{
    const std::optional<Member> target = FindMemberByCard(db, targetCard);
    if (!target)
        return {MemberOpResult::TargetMissing, QStringLiteral("过户卡号不存在,请重新输入")};
    if (target->memberid == source.memberid)
        return {MemberOpResult::SameCard, QStringLiteral("过户卡号不能是本卡,请重新输入")};
    // The balances as stored now, read inside the transaction.
    const double j = source.jf;
    const double q = source.dzqb;
    // Example: a source card with jf 120 and dzqb 30.50 adds +120 and +30.50 to the target, logs
    // +120/+30.50 on the target and −120/−30.50 on the source, and then sets the source to 0.
    addToCard(db, target->memberid, j, q, 0);
    MemberLogRow in = logRow(*target, MemberTransferKind(), userid, now);
    in.xfjf = j;
    in.xfqb = q;
    AppendMemberLog(db, in);
    MemberLogRow out = logRow(source, MemberTransferKind(), userid, now);
    out.xcard = target->card;
    out.xfjf = 0.0 - j;  // never a negative zero
    out.xfqb = 0.0 - q;
    AppendMemberLog(db, out);
    // The source is zeroed only after both log rows are written, and it is set to 0 outright
    // rather than reduced.
    db.exec(QStringLiteral("update t_member set jf=0, dzqb=0 where memberid=:id"),
            {{QStringLiteral(":id"), source.memberid}});
    return {};
}

}  // namespace

QString MemberMoneyOpTitle(MemberMoneyOpMode mode)
{
    switch (mode) {
    case MemberMoneyOpMode::Recharge:
        return QStringLiteral("会员充值");
    case MemberMoneyOpMode::PointsAdjust:
        return QStringLiteral("会员积分调整");
    case MemberMoneyOpMode::CashReward:
        return QStringLiteral("会员现金奖励");
    case MemberMoneyOpMode::PointsConvert:
        return QStringLiteral("会员积分转换");
    case MemberMoneyOpMode::Transfer:
        return QStringLiteral("会员过户");
    }
    return {};
}

QString MemberMoneyOpInputLabel(MemberMoneyOpMode mode)
{
    switch (mode) {
    case MemberMoneyOpMode::Recharge:
        return QStringLiteral("充值");
    case MemberMoneyOpMode::PointsAdjust:
    case MemberMoneyOpMode::PointsConvert:
        return QStringLiteral("积分");
    case MemberMoneyOpMode::CashReward:
        return QStringLiteral("现金");
    case MemberMoneyOpMode::Transfer:
        return QStringLiteral("卡号");
    }
    return {};
}

// All figure checks run before the transaction opens, so a refused figure never reads the card.
MemberOpResult RunMemberMoneyOp(Db& db, const MemberMoneyOp& op, int userid, const QDateTime& now)
{
    // The wallet is money: it never takes a fraction of a cent.
    const QString toTheCent = QStringLiteral("金额只能精确到分（最多两位小数），请重新输入");
    switch (op.mode) {
    case MemberMoneyOpMode::Recharge:
        // Recharge takes any sign that NumberInRange allows; WholeCents then refuses fractions of
        // a cent, so 10.005 is refused and 10.01 passes.
        if (!NumberInRange(op.value))
            return {MemberOpResult::BadValue, QStringLiteral("请输入有效充值金额")};
        if (!WholeCents(op.value))
            return {MemberOpResult::BadValue, QStringLiteral("充值") + toTheCent};
        break;
    case MemberMoneyOpMode::CashReward:
        if (!NumberInRange(op.value))
            return {MemberOpResult::BadValue, QStringLiteral("请输入有效现金金额")};
        if (!WholeCents(op.value))
            return {MemberOpResult::BadValue, QStringLiteral("现金") + toTheCent};
        break;
    case MemberMoneyOpMode::PointsAdjust:
        if (!NumberInRange(op.value))
            return {MemberOpResult::BadValue, QStringLiteral("请输入有效积分")};
        break;
    case MemberMoneyOpMode::PointsConvert:
        // Conversion needs both figures strictly above 0; writing the test as !(x > 0) also
        // refuses NaN.
        if (!(op.value > 0) || !NumberInRange(op.value))
            return {MemberOpResult::BadPoints, QStringLiteral("请输入有效积分")};
        if (!(op.money > 0) || !NumberInRange(op.money))
            return {MemberOpResult::BadMoney, QStringLiteral("请输入有效钱包金额")};
        if (!WholeCents(op.money))
            return {MemberOpResult::BadMoney, QStringLiteral("转换充值") + toTheCent};
        break;
    case MemberMoneyOpMode::Transfer:
        // A transfer's target card is checked later, inside the transaction, by transfer.
        break;
    }
    Transaction t(db);
    const std::optional<Member> m = FindMemberByCard(db, op.card);
    // CardMissing carries no message; returning here leaves the transaction uncommitted.
    if (!m)
        return {MemberOpResult::CardMissing, QString()};
    if (m->ty)
        return {MemberOpResult::Stopped, StoppedCardText(m->card)};
    // The title given as the kind matches the Member*Kind strings, so Recharge logs "会员充值".
    MemberLogRow row = logRow(*m, MemberMoneyOpTitle(op.mode), userid, now);
    switch (op.mode) {
    case MemberMoneyOpMode::Recharge:
        // Recharge counts one more recharge; a cash reward adds the same wallet amount without
        // counting one.
        addToCard(db, m->memberid, 0, op.value, 1);
        row.xfqb = op.value;
        break;
    case MemberMoneyOpMode::PointsAdjust:
        addToCard(db, m->memberid, op.value, 0, 0);
        row.xfjf = op.value;
        break;
    case MemberMoneyOpMode::CashReward:
        addToCard(db, m->memberid, 0, op.value, 0);
        row.xfqb = op.value;
        break;
    case MemberMoneyOpMode::PointsConvert:
        // Example: converting 200 points to 10.00 gives jf −200 and dzqb +10.00, logged as xfjf
        // −200 and xfqb 10.
        addToCard(db, m->memberid, -op.value, op.money, 0);
        row.xfjf = 0.0 - op.value;
        row.xfqb = op.money;
        break;
    case MemberMoneyOpMode::Transfer: {
        const MemberOpResult r = transfer(db, *m, op.targetCard, userid, now);
        if (r.ok())
            t.commit();
        return r;
    }
    }
    AppendMemberLog(db, row);
    t.commit();
    return {};
}

}  // namespace syt::pos
