/*
 * Stores and edits gift records and carries out a points redemption. AddGift and ChangeGift share
 * one check and one set of bound values; neither writes the redeemed counts. RedeemGift validates
 * the input, finds the member by card and, in one transaction, moves the points, appends the
 * member log and adds the pieces and cost to the first gift of that name.
 */
#include "core/pos/gifts.h"

#include "core/pos/member_log.h"
#include "core/pos/members.h"
#include "core/util/numbers.h"

namespace syt::pos {

namespace {

Params giftParams(const Gift& g)
{
    // Only name, points and cost are bound; the name is trimmed here as well as in the check.
    return {{QStringLiteral(":zpmc"), g.zpmc.trimmed()}, {QStringLiteral(":xfjf"), g.xfjf}, {QStringLiteral(":cb"), g.cb}};
}

// The checks run in order (name, points, cost), and the first failure is returned. A default
// result means Saved.
GiftSaveResult checkGift(const Gift& g)
{
    if (g.zpmc.trimmed().isEmpty())
        return {GiftSaveResult::MissingName, QStringLiteral("请输入赠品名称")};
    if (!NumberInRange(g.xfjf))
        return {GiftSaveResult::BadPoints, QStringLiteral("请输入有效的消耗积分")};
    if (!NumberInRange(g.cb))
        return {GiftSaveResult::BadCost, QStringLiteral("请输入有效的成本")};
    return {};
}

}  // namespace

std::optional<Gift> LoadGift(Db& db, int id)
{
    Query q(db, QStringLiteral("select * from t_zp_detail where ID=:a"));
    q.bind(QStringLiteral(":a"), id).exec();
    if (!q.next())
        return std::nullopt;
    Gift g;
    g.id = q.toInt(QStringLiteral("ID"));
    g.zpmc = q.str(QStringLiteral("zpmc"));
    g.xfjf = q.dbl(QStringLiteral("xfjf"));
    g.cb = q.dbl(QStringLiteral("cb"));
    g.ydsl = q.dbl(QStringLiteral("ydsl"));
    g.cbje = q.dbl(QStringLiteral("cbje"));
    return g;
}

GiftSaveResult AddGift(Db& db, const Gift& g)
{
    GiftSaveResult r = checkGift(g);
    if (!r.ok())
        return r;
    Transaction t(db);
    db.exec(QStringLiteral("insert into t_zp_detail(zpmc,xfjf,cb) values(:zpmc,:xfjf,:cb)"), giftParams(g));
    // The new ID is read right after the insert, before the commit.
    r.id = int(db.lastInsertId());
    t.commit();
    return r;
}

GiftSaveResult ChangeGift(Db& db, const Gift& g)
{
    GiftSaveResult r = checkGift(g);
    if (!r.ok())
        return r;
    Params p = giftParams(g);
    p.append({QStringLiteral(":id"), g.id});
    // A single update with no transaction of its own. An ID with no row changes nothing and still
    // returns Saved.
    db.exec(QStringLiteral("update t_zp_detail set zpmc=:zpmc,xfjf=:xfjf,cb=:cb where ID=:id"), p);
    r.id = g.id;
    return r;
}

void DeleteGift(Db& db, int id)
{
    db.exec(QStringLiteral("delete from t_zp_detail where ID=:a"), {{QStringLiteral(":a"), id}});
}

QString GiftDeleteQuestion(const QString& name)
{
    return QStringLiteral("确定删除赠品:") + name + QStringLiteral("吗？");
}

ListSql GiftListAll()
{
    return {QStringLiteral("select * from t_zp_detail order by ID"), {}};
}

QString RedeemCardBlankText()
{
    return QStringLiteral("请输入检查会员卡号");
}

QString RedeemCardUnknownText()
{
    return QStringLiteral("请检查会员卡号输入是否正确");
}

QString RedeemFailedText()
{
    return QStringLiteral("兑换失败！");
}

QString RedeemWaitText()
{
    return QStringLiteral("正在处理兑换数据！请稍候...");
}

RedeemResult RedeemGift(Db& db, const Redemption& r, int userid, const QDateTime& now)
{
    // All three inputs are checked before the transaction, so a refusal touches no table.
    const QString gift = r.gift.trimmed();
    if (gift.isEmpty())
        return {RedeemResult::MissingGift, QStringLiteral("请输入兑换的礼品名称")};
    if (!NumberInRange(r.points))
        return {RedeemResult::BadPoints, QStringLiteral("请输入有效的消耗积分")};
    if (!NumberInRange(r.quantity))
        return {RedeemResult::BadQuantity, QStringLiteral("请输入有效的兑换数量")};
    Transaction t(db);
    const std::optional<Member> m = FindMemberByCard(db, r.card);
    // An unknown card returns before the first write.
    if (!m)
        return {RedeemResult::CardMissing, QStringLiteral("请检查会员卡号输入！")};
    // The points are not weighed against the card's: a redemption may leave it below 0.
    db.exec(QStringLiteral("update t_member set jf=coalesce(jf,0)-:p, ydjf=coalesce(ydjf,0)+:p where memberid=:id"),
            {{QStringLiteral(":p"), r.points}, {QStringLiteral(":id"), m->memberid}});
    MemberLogRow row;
    row.card = m->card;
    row.cznr = MemberRedeemKind();
    row.xfjf = 0.0 - r.points;  // never a negative zero
    row.fsrq = now;
    row.userid = userid;
    row.total = r.quantity;
    row.dhzp = gift;
    AppendMemberLog(db, row);
    // The gift's name must match exactly; among duplicates the lowest ID is used, and with no
    // match only the card and the log change.
    Query q(db, QStringLiteral("select ID, cb, cbje from t_zp_detail where zpmc=:a order by ID limit 1"));
    q.bind(QStringLiteral(":a"), gift).exec();
    if (q.next()) {
        // The cost accumulates as quantity times the unit cost, rounded to six places. For
        // example, cbje 10, 2 pieces and cb 3.5 give 17.
        const double cbje = Round6(q.dbl(QStringLiteral("cbje")) + r.quantity * q.dbl(QStringLiteral("cb")));
        db.exec(QStringLiteral("update t_zp_detail set ydsl=coalesce(ydsl,0)+:q, cbje=:cbje where ID=:id"),
                {{QStringLiteral(":q"), r.quantity},
                 {QStringLiteral(":cbje"), cbje},
                 {QStringLiteral(":id"), q.toInt(QStringLiteral("ID"))}});
    }
    t.commit();
    return {};
}

}  // namespace syt::pos
