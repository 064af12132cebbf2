#include "core/shell/menu.h"
#include "core/shell/rights.h"
#include "core/shell/session.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

using namespace syt;
using namespace syt::test;

namespace {

class RightCheckTest : public ShopTest {
protected:
    void SetUp() override
    {
        ShopTest::SetUp();
        db().exec(QStringLiteral("insert into t_user_info(userid,userbh,name) values(2,'002','王五'),(3,'003','系统管理员2')"));
    }
    Session as(int userid, const char* name)
    {
        Session s;
        s.userid = userid;
        s.name = QString::fromUtf8(name);
        return s;
    }
    void grant(int userid, const char* right)
    {
        db().exec(QStringLiteral("insert into t_user_qx(userid,qxmc) values(:a,:b)"),
                  {{QStringLiteral(":a"), userid}, {QStringLiteral(":b"), QString::fromUtf8(right)}});
    }
    EntryCheck check(const Session& s, const char* handler)
    {
        const MenuItem* e = FindMenuEntry(QString::fromLatin1(handler));
        EXPECT_NE(e, nullptr) << handler;
        return CheckMenuEntry(db(), s, *e);
    }
};

}  // namespace

TEST_F(RightCheckTest, GrantedAndRefusedInBothWordings)
{
    const Session wang = as(2, "王五");
    grant(2, "商品信息");
    grant(2, "商品信息");  // twice grants like once
    grant(3, "零售退回");  // another user's row grants nothing
    grant(2, "销售业务");  // a group grants no entry
    grant(2, "全部权限");
    EXPECT_TRUE(check(wang, "N103Click").allowed);

    const EntryCheck a = check(wang, "N109Click");
    EXPECT_FALSE(a.allowed);
    EXPECT_EQ(a.refusal, QStringLiteral("您没有[客户管理]权限，请联系系统管理赋予权限"));
    const EntryCheck b = check(wang, "N309Click");
    EXPECT_FALSE(b.allowed);
    EXPECT_EQ(b.refusal, QStringLiteral("您没有[零售退回]权限，请联系系统管理员赋予权限"));
    // The refusal names the right tested, not the caption.
    EXPECT_EQ(check(wang, "N105Click").refusal, QStringLiteral("您没有[用户维护]权限，请联系系统管理赋予权限"));
    EXPECT_EQ(check(wang, "N113Click").refusal, QStringLiteral("您没有[数据导入]权限，请联系系统管理员赋予权限"));
    // Opening stock books stock and money: checked like the documents.
    EXPECT_EQ(check(wang, "N205Click").refusal, QStringLiteral("您没有[期初新增]权限，请联系系统管理赋予权限"));

    // Entries without a right open for every operator; window actions need no check.
    EXPECT_TRUE(check(wang, "N101Click").allowed);
    EXPECT_TRUE(check(wang, "N607Click").allowed);
}

TEST_F(RightCheckTest, AdministratorOpensTheRightsEditorWithoutARow)
{
    db().exec(QStringLiteral("delete from t_user_qx where userid=1"));
    const Session admin = as(1, "系统管理员");
    EXPECT_TRUE(check(admin, "N112Click").allowed);
    // Only the rights editor: every other entry needs its row.
    EXPECT_EQ(check(admin, "N103Click").refusal, QStringLiteral("您没有[商品信息]权限，请联系系统管理赋予权限"));
    // A name that merely begins like the administrator's gets nothing.
    const EntryCheck other = check(as(3, "系统管理员2"), "N112Click");
    EXPECT_FALSE(other.allowed);
    EXPECT_EQ(other.refusal, QStringLiteral("您没有[权限管理]权限，请联系系统管理赋予权限"));
    // Granted the right, anyone opens it.
    grant(2, "权限管理");
    EXPECT_TRUE(check(as(2, "王五"), "N112Click").allowed);
}

TEST_F(RightCheckTest, NobodyLoggedInOpensNoScreen)
{
    // The administrator holds every right, but user 0 is nobody.
    const Session nobody;
    for (const MenuItem& m : MainMenuItems()) {
        if (m.kind != MenuItem::Entry || m.action != MenuAction::Screen)
            continue;
        const EntryCheck c = CheckMenuEntry(db(), nobody, m);
        EXPECT_FALSE(c.allowed) << qPrintable(m.caption);
        EXPECT_EQ(c.refusal, m.checked() ? RefusalText(m.right, m.wording) : NotLoggedInText()) << qPrintable(m.caption);
    }
    // A session with the administrator's name but no user id gets no bypass either.
    EXPECT_FALSE(check(as(0, "系统管理员"), "N112Click").allowed);
}
