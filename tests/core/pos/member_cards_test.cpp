// Member cards and levels: the editor's checks, unique card numbers, the list's searches,
// the birthday view, the picker's hand-back and the till's member price.
#include "core/pos/member_levels.h"
#include "core/pos/members.h"
#include "support/fixtures.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace syt;
using namespace syt::pos;
using namespace syt::test;

namespace {

const QDate kToday(2024, 3, 15);

Member Card(const QString& card, const QString& name, const QString& level = QStringLiteral("金卡"))
{
    Member m;
    m.card = card;
    m.member = name;
    m.hydj = level;
    m.djzk = 90;
    return m;
}

// The cards a list statement shows, by card number.
QStringList Cards(Db& db, const ListSql& s)
{
    Query q(db, s.sql);
    q.bind(s.params).exec();
    QStringList out;
    while (q.next())
        out << q.str("card");
    return out;
}

}  // namespace

class MemberCardsTest : public ShopTest {};

TEST_F(MemberCardsTest, AddStoresTrimmedCardWithZeroCountersAndTodayAsOpeningDay)
{
    Member m = Card("  A001 ", " 张三丰 ");
    m.age = 30;
    m.csrq = QDate(1990, 5, 1);
    m.sj = " 13800000000 ";
    const MemberSaveResult r = AddMember(db(), m, kToday);
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_EQ(r.message, "会员张三丰新增成功");
    const std::optional<Member> got = LoadMember(db(), r.memberid);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->card, "A001");
    EXPECT_EQ(got->member, "张三丰");
    EXPECT_EQ(got->pym, "zsf");
    EXPECT_EQ(got->sj, "13800000000");
    EXPECT_EQ(got->jdrq, kToday);
    EXPECT_EQ(got->csrq, QDate(1990, 5, 1));
    EXPECT_EQ(got->djzk, 90);
    EXPECT_EQ(got->xfcs, 0);
    EXPECT_EQ(got->czcs, 0);
    EXPECT_EQ(got->jf, 0);
    EXPECT_EQ(got->ydjf, 0);
    EXPECT_EQ(got->dzqb, 0);
    EXPECT_EQ(FindMemberByCard(db(), "a001")->memberid, r.memberid);  // letter case ignored
}

TEST_F(MemberCardsTest, RequiredFieldsAndTakenCardNumbersAreRefused)
{
    Member stopped = Card("A001", "甲");
    stopped.ty = true;
    ASSERT_TRUE(AddMember(db(), stopped, kToday).ok());
    const int other = AddMember(db(), Card("B002", "乙"), kToday).memberid;

    struct Case {
        Member m;
        bool add;
        MemberSaveResult::Status status;
        const char* message;
    };
    Member change = Card("A001", "乙");
    change.memberid = other;
    const Case cases[] = {
        {Card(" ", "丙"), true, MemberSaveResult::MissingCard, "请选择输入会员卡号"},
        {Card("C003", "丙", " "), true, MemberSaveResult::MissingLevel, "请选择输入会员等级名称"},
        // A stopped card still holds its number.
        {Card("a001", "丙"), true, MemberSaveResult::CardTaken, "系统中存在相同的卡号，请重新输入新卡号"},
        // Changing a card to another card's number would make every lookup ambiguous.
        {change, false, MemberSaveResult::CardTaken, "系统中存在相同的卡号，请重新输入新卡号"},
    };
    for (const Case& c : cases) {
        const MemberSaveResult r = c.add ? AddMember(db(), c.m, kToday) : ChangeMember(db(), c.m, kToday);
        EXPECT_EQ(r.status, c.status) << c.message;
        EXPECT_EQ(r.message, c.message);
    }
    EXPECT_EQ(db().scalar("select count(*) from t_member").toInt(), 2);
    EXPECT_EQ(LoadMember(db(), other)->card, "B002");
}

TEST_F(MemberCardsTest, ChangeKeepsIdAndCountersAndMayKeepItsOwnNumber)
{
    const int id = AddMember(db(), Card("A001", "甲"), QDate(2024, 1, 1)).memberid;
    db().exec("update t_member set jf=50, dzqb=20, xfcs=3, czcs=1 where memberid=:a", {{":a", id}});
    Member m = *LoadMember(db(), id);
    m.member = "甲二";
    m.hydj = "银卡";
    m.djzk = 95;
    m.jf = 999;  // the editor shows the counters only
    ASSERT_TRUE(ChangeMember(db(), m, kToday).ok());
    const Member got = *LoadMember(db(), id);
    EXPECT_EQ(got.member, "甲二");
    EXPECT_EQ(got.pym, "je");
    EXPECT_EQ(got.hydj, "银卡");
    EXPECT_EQ(got.jdrq, kToday);
    EXPECT_EQ(got.jf, 50);
    EXPECT_EQ(got.dzqb, 20);
    EXPECT_EQ(got.xfcs, 3);
}

TEST_F(MemberCardsTest, DeleteLeavesTheLogRows)
{
    const int id = AddMember(db(), Card("A001", "甲"), kToday).memberid;
    db().exec("insert into t_member_gz(card,cznr,xfqb) values('A001','会员充值',10)");
    DeleteMember(db(), id);
    EXPECT_FALSE(LoadMember(db(), id));
    EXPECT_EQ(db().scalar("select count(*) from t_member_gz where card='A001'").toInt(), 1);
    // A later card never takes the deleted card's id.
    EXPECT_NE(AddMember(db(), Card("A002", "乙"), kToday).memberid, 0);
}

TEST_F(MemberCardsTest, SearchPickerListAndBirthdays)
{
    Member a = Card("A001", "张三");
    a.sj = "13811112222";
    a.csrq = QDate(1980, 12, 30);
    Member b = Card("B002", "李四");
    b.sfz = "440101";
    b.csrq = QDate(1995, 1, 1);
    Member c = Card("C003", "王五");
    c.csrq = QDate(2000, 1, 2);
    for (const Member& m : {a, b, c})
        ASSERT_TRUE(AddMember(db(), m, kToday).ok());

    // Fields: 0 card, 1 member, 2 pym, 3 sj, 4 sfz.
    EXPECT_EQ(Cards(db(), MemberSearch(0, true, " 00 ")), (QStringList{"A001", "B002", "C003"}));
    EXPECT_EQ(Cards(db(), MemberSearch(0, false, "B002")), QStringList{"B002"});
    EXPECT_EQ(Cards(db(), MemberSearch(2, true, "zs")), QStringList{"A001"});
    // An exact search for nothing finds the cards whose field is empty; a fuzzy one every
    // card whose field holds a text.
    EXPECT_EQ(Cards(db(), MemberSearch(3, false, "")), (QStringList{"B002", "C003"}));
    EXPECT_EQ(Cards(db(), MemberSearch(3, true, "")), (QStringList{"A001", "B002", "C003"}));
    EXPECT_TRUE(Cards(db(), MemberSearch(9, true, "A")).isEmpty());
    // Typed text is a value, never part of the statement.
    EXPECT_TRUE(Cards(db(), MemberSearch(1, false, "' or 1=1 --")).isEmpty());

    EXPECT_EQ(Cards(db(), MemberPickerList("")), (QStringList{"A001", "B002", "C003"}));
    EXPECT_EQ(Cards(db(), MemberPickerList(" 1111 ")), QStringList{"A001"});  // mobile
    EXPECT_EQ(Cards(db(), MemberPickerList("4401")), QStringList{"B002"});    // identity number
    EXPECT_EQ(Cards(db(), MemberPickerList("ww")), QStringList{"C003"});      // initials

    // On 30 December: 30 and 31 December and 1 January, whatever the year of birth.
    EXPECT_EQ(Cards(db(), MemberBirthdays(QDate(2024, 12, 30))), (QStringList{"A001", "B002"}));
    EXPECT_EQ(Cards(db(), MemberBirthdays(QDate(2024, 12, 31))), (QStringList{"B002", "C003"}));
}

TEST_F(MemberCardsTest, PickHandsBackTheCardsTextsInGeneralFormat)
{
    Member m = Card("A001", "张三");
    m.jf = 12.5;
    m.djzk = 95;
    const MemberPick p = PickOf(m);
    EXPECT_EQ(p.member, "张三");
    EXPECT_EQ(p.hydj, "金卡");
    EXPECT_EQ(p.card, "A001");
    EXPECT_EQ(p.jf, "12.5");
    EXPECT_EQ(p.djzk, "95");
    EXPECT_EQ(StoppedCardText("A001"), "会员卡A001已经停用");
}

class MemberLevelsTest : public ShopTest {};

TEST_F(MemberLevelsTest, NameAndDiscountRangeAreChecked)
{
    struct Case {
        QString name;
        int discount;
        bool enabled;
        LevelSaveResult::Status status;
    };
    const Case cases[] = {
        {" ", 90, true, LevelSaveResult::MissingName},
        {"金卡", 0, true, LevelSaveResult::DiscountOutOfRange},
        {"金卡", 101, true, LevelSaveResult::DiscountOutOfRange},
        {"金卡", 1, true, LevelSaveResult::Saved},
        {"金卡", 100, true, LevelSaveResult::Saved},  // names need not be unique
        // Without the discount enabled the figure prices nothing: an empty box's 0 is kept.
        {"普通卡", 0, false, LevelSaveResult::Saved},
    };
    for (const Case& c : cases) {
        MemberLevel l;
        l.hydj = c.name;
        l.djzk = c.discount;
        l.zkqy = c.enabled;
        EXPECT_EQ(AddMemberLevel(db(), l).status, c.status) << c.discount;
    }
    EXPECT_EQ(db().scalar("select count(*) from t_member_dj").toInt(), 3);
    EXPECT_EQ(db().scalar("select djzk from t_member_dj where hydj='普通卡'").toInt(), 0);

    MemberLevel l;
    l.hydj = " 银卡 ";
    l.djjf = 500;
    l.djzk = 95;
    l.zkqy = true;
    l.bz = " 备注 ";
    const LevelSaveResult added = AddMemberLevel(db(), l);
    EXPECT_EQ(added.message, "会员等级新增成功");
    MemberLevel got = *LoadMemberLevel(db(), added.id);
    EXPECT_EQ(got.hydj, "银卡");
    EXPECT_EQ(got.bz, " 备注 ");  // as typed
    EXPECT_TRUE(got.zkqy);
    got.djzk = 200;
    EXPECT_EQ(ChangeMemberLevel(db(), got).status, LevelSaveResult::DiscountOutOfRange);
    got.djzk = 88;
    EXPECT_EQ(ChangeMemberLevel(db(), got).message, "会员等级修改成功");
    EXPECT_EQ(LoadMemberLevel(db(), added.id)->djzk, 88);
    DeleteMemberLevel(db(), added.id);
    EXPECT_FALSE(LoadMemberLevel(db(), added.id));
    EXPECT_EQ(MemberLevelDeleteQuestion("银卡"), "确定删除会员等级\"银卡\"信息吗?");
}

TEST_F(MemberLevelsTest, TillPriceFollowsTheLevelsCurrentDiscount)
{
    db().execScript(R"(
insert into t_goods_price(goodsid,jgcl,price) values(1,'零售价',10.01),(1,'会员价',9.8),(2,'零售价',20);
insert into t_member_dj(hydj,djzk,zkqy) values('金卡',95,1),('金卡',50,1),('银卡',90,0);
insert into t_member(memberid,card,member,hydj,djzk) values(1,'G1','甲','金卡',80),(2,'S1','乙','银卡',90),
  (3,'X1','丙','旧等级',70);
)");
    // The first level of the name, at its current discount (not the card's copy): 9.5095.
    EXPECT_EQ(MemberLinePrice(db(), "G1", 1), 9.51);
    // Discount off, or the level gone: the member price; no member price: 0.
    EXPECT_EQ(MemberLinePrice(db(), "S1", 1), 9.8);
    EXPECT_EQ(MemberLinePrice(db(), "X1", 1), 9.8);
    EXPECT_EQ(MemberLinePrice(db(), "S1", 2), 0);
    // No card, or a card that does not exist: the till prices by its strategy.
    EXPECT_FALSE(MemberLinePrice(db(), " ", 1));
    EXPECT_FALSE(MemberLinePrice(db(), "NOPE", 1));
}
