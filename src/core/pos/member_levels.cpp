/*
 * Checks, stores, loads and deletes member levels in t_member_dj, and prices a goods for a member
 * card. Add and Change both run checkLevel first and return its refusal without touching the
 * database. Only a level that passes opens a transaction and binds levelParams, so the insert and
 * the update share one set of bound names. MemberLinePrice finds the card, reads its level by
 * name, then picks either a discount of the retail price or the member price row.
 */
#include "core/pos/member_levels.h"

#include "core/pos/members.h"
#include "core/util/numbers.h"

namespace syt::pos {

namespace {

// Checks the name, then the points, then the discount, and returns the first failure; a default
// result means Saved with an empty message. Example: zkqy false with djzk 0 passes; zkqy true with
// djzk 0 gives DiscountOutOfRange.
LevelSaveResult checkLevel(const MemberLevel& l)
{
    if (l.hydj.trimmed().isEmpty())
        return {LevelSaveResult::MissingName, QStringLiteral("请输入会员等级名称")};
    if (!NumberInRange(l.djjf))
        return {LevelSaveResult::BadPoints, QStringLiteral("请输入有效的等级积分")};
    // Only an enabled discount prices goods at the till; a level without one may keep 0.
    if (l.zkqy && (l.djzk < 1 || l.djzk > 100))
        return {LevelSaveResult::DiscountOutOfRange, QStringLiteral("等级折扣请输入1到100之间的整数")};
    return {};
}

Params levelParams(const MemberLevel& l)
{
    return {{QStringLiteral(":hydj"), l.hydj.trimmed()},
            {QStringLiteral(":djjf"), l.djjf},
            {QStringLiteral(":djzk"), l.djzk},
            {QStringLiteral(":zkqy"), l.zkqy},
            {QStringLiteral(":bz"), l.bz}};
}

// Takes the first price row by ID for the goods and strategy. No row gives an invalid QVariant and
// so 0, which MemberLinePrice hands on as the price.
double goodsPrice(Db& db, int goodsid, const QString& strategy)
{
    const QVariant v = db.scalar(QStringLiteral("select price from t_goods_price where goodsid=:a and jgcl=:b "
                                                "order by ID limit 1"),
                                 {{QStringLiteral(":a"), goodsid}, {QStringLiteral(":b"), strategy}});
    return v.isValid() ? v.toDouble() : 0;
}

}  // namespace

std::optional<MemberLevel> LoadMemberLevel(Db& db, int id)
{
    Query q(db, QStringLiteral("select * from t_member_dj where ID=:id"));
    q.bind(QStringLiteral(":id"), id).exec();
    if (!q.next())
        return std::nullopt;
    MemberLevel l;
    l.id = q.toInt(QStringLiteral("ID"));
    l.hydj = q.str(QStringLiteral("hydj"));
    l.djjf = q.dbl(QStringLiteral("djjf"));
    // The stored discount is read as a double and rounded half up to the editor's whole number, so
    // 85.5 loads as 86.
    l.djzk = int(RoundHalfUp(q.dbl(QStringLiteral("djzk"))));
    l.zkqy = q.flag(QStringLiteral("zkqy"));
    l.bz = q.str(QStringLiteral("bz"));
    return l;
}

LevelSaveResult AddMemberLevel(Db& db, const MemberLevel& level)
{
    LevelSaveResult r = checkLevel(level);
    if (!r.ok())
        return r;
    Transaction t(db);
    db.exec(QStringLiteral("insert into t_member_dj(hydj,djjf,djzk,zkqy,bz) values(:hydj,:djjf,:djzk,:zkqy,:bz)"),
            levelParams(level));
    // Read right after the insert, inside the transaction, so it is the ID of the row just
    // written.
    r.id = int(db.lastInsertId());
    t.commit();
    r.message = QStringLiteral("会员等级新增成功");
    return r;
}

LevelSaveResult ChangeMemberLevel(Db& db, const MemberLevel& level)
{
    LevelSaveResult r = checkLevel(level);
    if (!r.ok())
        return r;
    Params p = levelParams(level);
    // The update binds the five shared names plus :id; an ID that matches no row updates nothing
    // and the result still reports saved.
    p.append({QStringLiteral(":id"), level.id});
    Transaction t(db);
    db.exec(QStringLiteral("update t_member_dj set hydj=:hydj,djjf=:djjf,djzk=:djzk,zkqy=:zkqy,bz=:bz where ID=:id"), p);
    t.commit();
    r.id = level.id;
    r.message = QStringLiteral("会员等级修改成功");
    return r;
}

void DeleteMemberLevel(Db& db, int id)
{
    db.exec(QStringLiteral("delete from t_member_dj where ID=:id"), {{QStringLiteral(":id"), id}});
}

QString MemberLevelDeleteQuestion(const QString& name)
{
    return QStringLiteral("确定删除会员等级\"") + name + QStringLiteral("\"信息吗?");
}

QString LevelDiscountSwitchText()
{
    return QStringLiteral("启用等级折扣(启用等级折扣后,会员价格失效，执行以零售价为标准的会员等级折扣)");
}

QString MemberLevelListSql()
{
    return QStringLiteral("select * from t_member_dj order by ID");
}

std::optional<double> MemberLinePrice(Db& db, const QString& card, int goodsid)
{
    const std::optional<Member> m = FindMemberByCard(db, card);
    // A blank or unknown card gives nothing, and the till then prices by its price strategy.
    if (!m)
        return std::nullopt;
    // The level's current discount counts, not the card's copy of it.
    Query q(db, QStringLiteral("select djzk, zkqy from t_member_dj where hydj=:a order by ID limit 1"));
    q.bind(QStringLiteral(":a"), m->hydj).exec();
    // Example: djzk 88 and a retail price of 12.50 give 88 × 12.50 / 100 = 11.00. A level that is
    // not found or has its discount off falls through to the member price.
    if (q.next() && q.flag(QStringLiteral("zkqy")))
        return Round2(q.dbl(QStringLiteral("djzk")) * goodsPrice(db, goodsid, QStringLiteral("零售价")) / 100);
    return goodsPrice(db, goodsid, QStringLiteral("会员价"));
}

}  // namespace syt::pos
