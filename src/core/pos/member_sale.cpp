/*
 * Works out a bill's points and posts the member side of a retail sale or return.
 * LoadPointsSettings reads which kinds of points are on; PostingPointsSettings turns off a
 * whole-order kind whose base is 0. A BillPoints built from those settings collects per-line
 * points and non-points amounts through addLine, and billPoints turns them into the header figure.
 * PostMemberSale and PostMemberReturn run inside the posting's transaction: each changes the
 * card's counters by relative updates and appends one log row. The sale path checks the
 * stored-value payment again against the member it is given.
 */
#include "core/pos/member_sale.h"

#include "core/pos/member_log.h"
#include "core/pos/members.h"
#include "core/util/numbers.h"

#include <cmath>

namespace syt::pos {

PointsSettings LoadPointsSettings(Db& db)
{
    // The first row of each kind of points, as two reads of their own would find them, in
    // one statement.
    Query q(db, QStringLiteral("select w.found, w.ZHENGDANJIFEN, w.ZHENGDANBEISHU, i.found, i.DANPINBEISHU from (select 1 as one) o "
                               "left join (select 1 as found, ZHENGDANJIFEN, ZHENGDANBEISHU from t_jbsz where ZHENGDAN<>0 limit 1) w "
                               "on 1=1 "
                               "left join (select 1 as found, DANPINBEISHU from t_jbsz where DANPIN<>0 limit 1) i on 1=1"));
    q.exec();
    PointsSettings s;
    // With no row at all, the defaults are returned: both kinds off.
    if (!q.next())
        return s;
    if (!q.value(0).isNull()) {
        s.wholeOrder = true;
        s.wholeOrderBase = q.value(1).toDouble();
        s.wholeOrderFactor = q.value(2).toDouble();
    }
    if (!q.value(3).isNull()) {
        s.perItem = true;
        s.perItemFactor = q.value(4).toDouble();
    }
    return s;
}

PointsSettings PostingPointsSettings(Db& db)
{
    PointsSettings s = LoadPointsSettings(db);
    // Example: a base of 0 turns whole-order off, so billPoints never throws during a posting.
    if (s.wholeOrder && s.wholeOrderBase == 0)
        s.wholeOrder = false;
    return s;
}

BillPoints::BillPoints(const PointsSettings& settings, int sign) : m_settings(settings), m_sign(sign < 0 ? -1 : 1) {}

BillPoints::Line BillPoints::addLine(bool pointsGoods, double goodsPoints, double quantity, double amount, bool converted)
{
    Line l;
    // A converted line stores nothing and adds nothing to m_nonPoints, so its amount stays in the
    // bill sum for whole-order points.
    if (converted)
        return l;
    l.jfbs = pointsGoods;
    if (!pointsGoods) {
        // The amount of a goods that earns no points is kept so that billPoints can subtract it
        // from the bill sum.
        m_nonPoints += amount;
        return l;
    }
    if (m_settings.perItem) {
        // The factor and the goods' points count as whole numbers, halves to even.
        const double jf = Round2(std::rint(m_settings.perItemFactor) * quantity * std::rint(goodsPoints));
        l.jf = m_sign * jf;
        m_perItem += *l.jf;
    }
    return l;
}

std::optional<double> BillPoints::billPoints(double billSum) const
{
    std::optional<double> points;
    if (m_settings.wholeOrder) {
        if (m_settings.wholeOrderBase == 0)
            throw Error(QStringLiteral("整单积分的积分金额不能为0，请检查基础设置"));
        // Rounded first so that 60/10 never truncates to 5.
        const double units = std::trunc(Round6((billSum - m_nonPoints) / m_settings.wholeOrderBase));
        points = m_sign * Round2(m_settings.wholeOrderFactor * units);
    }
    // When both kinds are on, per-item points replace the whole-order figure. m_perItem already
    // carries the sign, and a base of 0 still throws first.
    if (m_settings.perItem)
        points = Round2(m_perItem);
    return points;
}

std::optional<int> MemberIdOfCard(Db& db, const QString& card)
{
    const std::optional<Member> m = FindMemberByCard(db, card);
    return m ? std::optional<int>(m->memberid) : std::nullopt;
}

namespace {

QString storedValueRefusal(const QString& card, double czje, const std::optional<Member>& m)
{
    // Checks run in order: no payment, a blank card, an unknown card, then a payment above the
    // wallet, compared through Cents. Example: a wallet of 20.00 refuses a payment of 20.01.
    if (czje == 0)
        return {};
    if (card.trimmed().isEmpty())
        return QStringLiteral("您选择的的是会员充值卡付款,请回到销售窗口选择一个会员");
    if (!m)
        return QStringLiteral("您选择的的是会员充值卡无效,请回到销售窗口重新选择消费会员");
    if (Cents(czje) > Cents(m->dzqb))
        return QStringLiteral("您输入的会员充值卡金额超出卡本身余额，请重新输入");
    return {};
}

}  // namespace

QString CheckStoredValuePayment(Db& db, const QString& card, double czje)
{
    // A zero payment returns before the card lookup.
    if (czje == 0)
        return {};
    return storedValueRefusal(card, czje, FindMemberByCard(db, card));
}

bool PostMemberSale(Db& db, const MemberSale& sale)
{
    RequireTransaction(db, QStringLiteral("会员消费"));
    return PostMemberSale(db, sale, FindMemberByCard(db, sale.card));
}

bool PostMemberSale(Db& db, const MemberSale& sale, const std::optional<Member>& m)
{
    RequireTransaction(db, QStringLiteral("会员消费"));
    // Without a member, a stored-value payment is refused by throwing; otherwise nothing is
    // written and the result is false.
    if (!m) {
        if (sale.storedValue != 0)
            throw InputRefusal(storedValueRefusal(sale.card, sale.storedValue, m));
        return false;
    }
    // Checked again inside the posting: the wallet read before may have been spent since.
    const QString refused = storedValueRefusal(sale.card, sale.storedValue, m);
    if (!refused.isEmpty())
        throw InputRefusal(refused);
    const double points = sale.points.value_or(0);
    // The visit counter goes up by one. An empty jfamount adds 0 points, while the log row keeps
    // it as null.
    db.exec(QStringLiteral("update t_member set xfcs=coalesce(xfcs,0)+1, jf=coalesce(jf,0)+:jf, "
                           "dzqb=coalesce(dzqb,0)-:qb where memberid=:id"),
            {{QStringLiteral(":jf"), points}, {QStringLiteral(":qb"), sale.storedValue}, {QStringLiteral(":id"), m->memberid}});
    MemberLogRow row;
    row.card = sale.card;
    row.cznr = MemberSaleKind();
    row.amount = sale.amount;
    row.xfjf = sale.points;
    row.xfqb = 0.0 - sale.storedValue;  // never a negative zero
    row.fsrq = sale.czrq;
    row.userid = sale.userid;
    row.bseqid = sale.bseqid;
    row.bz = sale.remark.trimmed();
    AppendMemberLog(db, row);
    return true;
}

bool PostMemberReturn(Db& db, const MemberReturn& ret)
{
    RequireTransaction(db, QStringLiteral("会员退货"));
    const std::optional<Member> m = FindMemberByCard(db, ret.card);
    if (!m)
        return false;
    const double points = ret.points.value_or(0);
    // The points here are already negative (BillPoints with sign −1), so adding them takes them
    // off the card; the wallet stays as it is.
    db.exec(QStringLiteral("update t_member set xfcs=coalesce(xfcs,0)+1, jf=coalesce(jf,0)+:jf where memberid=:id"),
            {{QStringLiteral(":jf"), points}, {QStringLiteral(":id"), m->memberid}});
    MemberLogRow row;
    row.card = ret.card;
    row.cznr = MemberReturnKind();
    // Example: a returned total of 35 is logged as amount −35.
    row.amount = 0.0 - ret.amount;
    row.xfjf = ret.points;
    row.fsrq = ret.czrq;
    row.userid = ret.userid;
    row.bseqid = ret.bseqid;
    AppendMemberLog(db, row);
    return true;
}

}  // namespace syt::pos
