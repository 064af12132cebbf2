/*
 * Maps t_member rows to Member values and back, and builds the SQL and texts the member screens
 * use. Loading goes through memberOf, which reads the query's current row. Adds and changes share
 * checkRequired, the duplicate-card check and editableParams, and run the check and the write
 * inside one Transaction that is committed only after the write. The list, search, picker and
 * birthday functions run no query themselves: they return the SQL text with its bound parameters
 * for the caller to execute.
 */
#include "core/pos/members.h"

#include "core/shell/keys.h"
#include "core/util/names.h"
#include "core/util/numbers.h"
#include "core/util/pinyin.h"
#include "core/util/search.h"

namespace syt::pos {

namespace {

// Reads the query's current row, so the caller must have moved onto a row with next() first. Both
// dates keep only the first ten characters, so a stored "2001-05-03 00:00:00" parses as 3 May
// 2001. Empty or unparseable text leaves an invalid QDate, which dateOrNull later binds as a null.
Member memberOf(const Query& q)
{
    Member m;
    m.memberid = q.toInt(QStringLiteral("memberid"));
    m.card = q.str(QStringLiteral("card"));
    m.member = q.str(QStringLiteral("member"));
    m.pym = q.str(QStringLiteral("pym"));
    m.sex = q.str(QStringLiteral("sex"));
    m.age = q.toInt(QStringLiteral("age"));
    m.csrq = QDate::fromString(q.str(QStringLiteral("csrq")).left(10), QStringLiteral("yyyy-MM-dd"));
    m.sfz = q.str(QStringLiteral("sfz"));
    m.sj = q.str(QStringLiteral("sj"));
    m.dh = q.str(QStringLiteral("dh"));
    m.address = q.str(QStringLiteral("address"));
    m.jdrq = QDate::fromString(q.str(QStringLiteral("jdrq")).left(10), QStringLiteral("yyyy-MM-dd"));
    m.hydj = q.str(QStringLiteral("hydj"));
    m.djzk = q.dbl(QStringLiteral("djzk"));
    m.ty = q.flag(QStringLiteral("ty"));
    m.bz = q.str(QStringLiteral("bz"));
    m.xfcs = q.toInt(QStringLiteral("xfcs"));
    m.czcs = q.toInt(QStringLiteral("czcs"));
    m.jf = q.dbl(QStringLiteral("jf"));
    m.ydjf = q.dbl(QStringLiteral("ydjf"));
    m.dzqb = q.dbl(QStringLiteral("dzqb"));
    return m;
}

// The card number is checked before the level, so a form with both blank reports only the missing
// card. The empty braces give Saved with no message, which AddMember and ChangeMember then fill
// in.
MemberSaveResult checkRequired(const Member& m)
{
    if (m.card.trimmed().isEmpty())
        return {MemberSaveResult::MissingCard, QStringLiteral("请选择输入会员卡号")};
    if (m.hydj.trimmed().isEmpty())
        return {MemberSaveResult::MissingLevel, QStringLiteral("请选择输入会员等级名称")};
    return {};
}

// Another card (not memberid) with the number.
bool cardTaken(Db& db, const QString& card, int memberid)
{
    // The number is trimmed here just as editableParams trims the stored value, so "  A01 " and
    // "A01" count as the same number.
    return db.scalar(QStringLiteral("select 1 from t_member_id where card=:a and memberid<>:b limit 1"),
                     {{QStringLiteral(":a"), card.trimmed()}, {QStringLiteral(":b"), memberid}})
        .isValid();
}

MemberSaveResult cardTakenResult()
{
    return {MemberSaveResult::CardTaken, QStringLiteral("系统中存在相同的卡号，请重新输入新卡号")};
}

// Empty boxes store an empty text, which an exact search for nothing finds.
QString trimmedText(const QString& s)
{
    // Example: "  138 " becomes "138", and a null text, which trimmed leaves null, becomes an
    // empty one.
    const QString t = s.trimmed();
    return t.isNull() ? QStringLiteral("") : t;
}

QVariant dateOrNull(const QDate& d)
{
    return d.isValid() ? QVariant(d) : QVariant();
}

// The columns both an add and a change write.
Params editableParams(const Member& m, const QDate& today)
{
    // pym is always derived from the plain name, so any pym on m is ignored. jdrq is bound to
    // today on changes as well as adds. The counters xfcs, czcs, jf, ydjf and dzqb are never
    // bound, so neither statement touches them.
    const QString name = PlainName(m.member);
    return {{QStringLiteral(":hydj"), trimmedText(m.hydj)},
            {QStringLiteral(":djzk"), m.djzk},
            {QStringLiteral(":card"), trimmedText(m.card)},
            {QStringLiteral(":member"), name},
            {QStringLiteral(":pym"), PinyinInitials(name)},
            {QStringLiteral(":sex"), trimmedText(m.sex)},
            {QStringLiteral(":age"), m.age},
            {QStringLiteral(":csrq"), dateOrNull(m.csrq)},
            {QStringLiteral(":sfz"), trimmedText(m.sfz)},
            {QStringLiteral(":sj"), trimmedText(m.sj)},
            {QStringLiteral(":dh"), trimmedText(m.dh)},
            {QStringLiteral(":address"), trimmedText(m.address)},
            {QStringLiteral(":jdrq"), today},
            {QStringLiteral(":bz"), trimmedText(m.bz)},
            {QStringLiteral(":ty"), m.ty}};
}

QString likeText(const QString& text)
{
    return ContainsPattern(text.trimmed());
}

}  // namespace

// Binds the id and maps the first returned row; nullopt when the select finds none.
std::optional<Member> LoadMember(Db& db, int memberid)
{
    Query q(db, QStringLiteral("select * from t_member where memberid=:a"));
    q.bind(QStringLiteral(":a"), memberid).exec();
    if (!q.next())
        return std::nullopt;
    return memberOf(q);
}

std::optional<Member> FindMemberByCard(Db& db, const QString& card)
{
    const QString c = card.trimmed();
    // A blank number returns before any query, so it never matches a card stored with an empty
    // number.
    if (c.isEmpty())
        return std::nullopt;
    // When several rows share the number, the one with the lowest memberid wins.
    Query q(db, QStringLiteral("select * from t_member where card=:a order by memberid limit 1"));
    q.bind(QStringLiteral(":a"), c).exec();
    if (!q.next())
        return std::nullopt;
    return memberOf(q);
}

MemberSaveResult AddMember(Db& db, const Member& m, const QDate& today)
{
    MemberSaveResult r = checkRequired(m);
    if (!r.ok())
        return r;
    // The duplicate check runs after the transaction is opened, so the check and the insert share
    // it; the early return leaves without a commit.
    Transaction t(db);
    // With 0 as the id to skip, every row holding the number refuses the add, except a row with
    // memberid 0.
    if (cardTaken(db, m.card, 0))
        return cardTakenResult();
    // Taken only after the checks pass, so a refused add never calls NextMemberId.
    const int id = NextMemberId(db);
    Params p = editableParams(m, today);
    p.append({QStringLiteral(":memberid"), id});
    db.exec(QStringLiteral("insert into t_member(memberid,hydj,djzk,card,member,pym,sex,age,csrq,sfz,sj,dh,address,"
                           "jdrq,bz,ty) values(:memberid,:hydj,:djzk,:card,:member,:pym,:sex,:age,:csrq,:sfz,:sj,:dh,"
                           ":address,:jdrq,:bz,:ty)"),
            p);
    t.commit();
    // r still holds Saved from checkRequired; the new id and the success text are added to it.
    r.memberid = id;
    r.message = MemberAddedText(PlainName(m.member));
    return r;
}

MemberSaveResult ChangeMember(Db& db, const Member& m, const QDate& today)
{
    MemberSaveResult r = checkRequired(m);
    if (!r.ok())
        return r;
    Transaction t(db);
    // The card's own id is excluded, so keeping its current number is not a clash.
    if (cardTaken(db, m.card, m.memberid))
        return cardTakenResult();
    Params p = editableParams(m, today);
    p.append({QStringLiteral(":memberid"), m.memberid});
    db.exec(QStringLiteral("update t_member set hydj=:hydj,djzk=:djzk,card=:card,member=:member,pym=:pym,sex=:sex,"
                           "age=:age,csrq=:csrq,sfz=:sfz,sj=:sj,dh=:dh,address=:address,jdrq=:jdrq,bz=:bz,ty=:ty "
                           "where memberid=:memberid"),
            p);
    t.commit();
    r.memberid = m.memberid;
    return r;
}

void DeleteMember(Db& db, int memberid)
{
    db.exec(QStringLiteral("delete from t_member where memberid=:a"), {{QStringLiteral(":a"), memberid}});
}

QString MemberDeleteQuestion(const QString& name)
{
    return QStringLiteral("确定删除会员:") + name + QStringLiteral("吗？");
}

QString MemberAddedText(const QString& name)
{
    return QStringLiteral("会员") + name + QStringLiteral("新增成功");
}

ListSql MemberListAll()
{
    return {QStringLiteral("select * from t_member order by memberid"), {}};
}

const QVector<reports::SearchKey>& MemberSearchFields()
{
    static const QVector<reports::SearchKey> fields = {
        {QStringLiteral("按[卡号]"), QStringLiteral("card")},
        {QStringLiteral("按[会员]"), QStringLiteral("member")},
        {QStringLiteral("按[会员]拼音码"), QStringLiteral("pym")},
        {QStringLiteral("按[手机]"), QStringLiteral("sj")},
        {QStringLiteral("按[身份证]"), QStringLiteral("sfz")},
    };
    return fields;
}

ListSql MemberSearch(int field, bool fuzzy, const QString& text)
{
    const QVector<reports::SearchKey>& fields = MemberSearchFields();
    // Example: with the five fields, an index of 5 or -1 gives a statement whose "where 1=0"
    // matches no row.
    if (field < 0 || field >= fields.size())
        return {QStringLiteral("select * from t_member where 1=0"), {}};
    // The column comes from the fixed list; only the text is bound.
    const reports::Condition c = reports::SearchCondition(
        fields[field], fuzzy ? reports::MatchMode::Fuzzy : reports::MatchMode::Exact, text);
    // "where 1=1" lets c.sql be appended straight after it; its parameters pass through unchanged.
    return {QStringLiteral("select * from t_member where 1=1") + c.sql + QStringLiteral(" order by memberid"), c.params};
}

ListSql MemberPickerList(const QString& filter)
{
    if (filter.trimmed().isEmpty())
        return MemberListAll();
    const QString c = QStringLiteral(":c");
    // All five clauses built by LikeSql name the same placeholder :c, so one bound value serves
    // them all.
    return {QStringLiteral("select * from t_member where ") + LikeSql(QStringLiteral("member"), c) + QStringLiteral(" or ")
                + LikeSql(QStringLiteral("card"), c) + QStringLiteral(" or ") + LikeSql(QStringLiteral("sj"), c)
                + QStringLiteral(" or ") + LikeSql(QStringLiteral("sfz"), c) + QStringLiteral(" or ")
                + LikeSql(QStringLiteral("pym"), c) + QStringLiteral(" order by memberid"),
            {{QStringLiteral(":c"), likeText(filter)}}};
}

ListSql MemberBirthdays(const QDate& today)
{
    // Month and day only, so the three days run across the turn of the year.
    const QString f = QStringLiteral("MM-dd");
    // substr(csrq,6,5) takes characters 6 to 10 of a "yyyy-MM-dd" value, which is its "MM-dd"
    // part. Example: today 31 December binds "12-31", "01-01" and "01-02". A null csrq matches
    // none.
    return {QStringLiteral("select * from t_member where substr(csrq,6,5) in (:a,:b,:c) order by memberid"),
            {{QStringLiteral(":a"), today.toString(f)},
             {QStringLiteral(":b"), today.addDays(1).toString(f)},
             {QStringLiteral(":c"), today.addDays(2).toString(f)}}};
}

MemberPick PickOf(const Member& m)
{
    return {m.member, m.hydj, m.card, FloatToStr(m.jf), FloatToStr(m.djzk)};
}

QString StoppedCardText(const QString& card)
{
    return QStringLiteral("会员卡") + card + QStringLiteral("已经停用");
}

QString EmptyMemberPickText()
{
    return QStringLiteral("请单击选择一个会员！");
}

}  // namespace syt::pos
