/*
 * Tests the password change screen Tt_mm with one employee logged in. SetUp adds the employee with
 * the hashed password 666 and makes it the session's user. pass reads the stored hash back, and
 * fill writes the three line edits found by object name. One test runs save through a wrong old
 * password, a mismatch, a change by the button and an empty new password, checking the captured
 * messages, focus and stored hash. The other checks that Return moves focus from box to box and
 * then to the button.
 */
#include "core/masterdata/employees.h"
#include "core/shell/passwords.h"
#include "core/shell/session.h"
#include "support/fixtures.h"
#include "ui/kit/msg.h"
#include "ui/shell/f_mm.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace syt;
using namespace syt::test;
using namespace syt::ui;

namespace {

class PasswordChangeTest : public ShopTest {
protected:
    void SetUp() override
    {
        ShopTest::SetUp();
        Employee e;
        e.name = QStringLiteral("钱九");
        e.userbh = QStringLiteral("009");
        e.bm = QStringLiteral("全部");
        // Only a hash is stored, so the tests compare passwords through VerifyPassword and never
        // the stored text itself.
        id = AddEmployee(db(), e, HashPassword(QStringLiteral("666"))).userid;
        Session::current().userid = id;
        Session::current().name = e.name;
    }
    QString pass()
    {
        return db().scalar(QStringLiteral("select pass from t_user_info where userid=:a"), {{QStringLiteral(":a"), id}})
            .toString();
    }
    QLineEdit* box(Tt_mm& f, const char* name) { return f.findChild<QLineEdit*>(QLatin1String(name)); }
    void fill(Tt_mm& f, const QString& old, const QString& n1, const QString& n2)
    {
        box(f, "cxtxtdt1")->setText(old);
        box(f, "cxtxtdt2")->setText(n1);
        box(f, "cxtxtdt3")->setText(n2);
    }
    int id = 0;
};

}  // namespace

TEST_F(PasswordChangeTest, WrongOldMismatchAndSuccess)
{
    MsgCapture msgs;
    Tt_mm f;
    f.show();
    for (const char* b : {"cxtxtdt1", "cxtxtdt2", "cxtxtdt3"})
        EXPECT_EQ(box(f, b)->echoMode(), QLineEdit::Password) << b;
    const QString before = pass();

    // A wrong old password changes nothing, also when the new ones match.
    fill(f, QStringLiteral("665"), QStringLiteral("new1"), QStringLiteral("new1"));
    EXPECT_FALSE(f.save());
    EXPECT_EQ(msgs.last().text, QStringLiteral("原密码输入错误，请重新输入！"));
    EXPECT_EQ(f.focusWidget(), box(f, "cxtxtdt1"));
    EXPECT_EQ(box(f, "cxtxtdt1")->selectedText(), QStringLiteral("665"));
    // The hash is unchanged from the one read before the first save, so the refused save wrote
    // nothing.
    EXPECT_EQ(pass(), before);

    fill(f, QStringLiteral("666"), QStringLiteral("new1"), QStringLiteral("new2"));
    EXPECT_FALSE(f.save());
    EXPECT_EQ(msgs.last().text, QStringLiteral("两次密码输入不一致，请重新输入！"));
    // On a mismatch, focus goes to the first new-password box, not the old one.
    EXPECT_EQ(f.focusWidget(), box(f, "cxtxtdt2"));
    EXPECT_EQ(pass(), before);

    // Blanks around the typed passwords are dropped: " 666 " matches 666, "new1 " equals "new1"
    // for the match check, and the verified password is new1 without the blank.
    fill(f, QStringLiteral(" 666 "), QStringLiteral("new1 "), QStringLiteral("new1"));
    f.findChild<QPushButton*>(QStringLiteral("btn1"))->click();
    EXPECT_EQ(msgs.last().text, QStringLiteral("密码更新成功，下次登录即时生效"));
    EXPECT_TRUE(VerifyPassword(pass(), QStringLiteral("new1")));
    EXPECT_TRUE(f.isVisible());  // stays open

    // The old password is now the new one; an empty new password is accepted when repeated.
    fill(f, QStringLiteral("new1"), QString(), QString());
    EXPECT_TRUE(f.save());
    EXPECT_TRUE(VerifyPassword(pass(), QString()));
    // Four messages: the wrong old password, the mismatch, the success after the button and one
    // more from this last save.
    EXPECT_EQ(msgs.count(), 4);
}

TEST_F(PasswordChangeTest, EnterWalksToSave)
{
    Tt_mm f;
    f.show();
    EXPECT_EQ(f.focusWidget(), box(f, "cxtxtdt1"));
    QTest::keyClick(box(f, "cxtxtdt1"), Qt::Key_Return);
    EXPECT_EQ(f.focusWidget(), box(f, "cxtxtdt2"));
    QTest::keyClick(box(f, "cxtxtdt2"), Qt::Key_Return);
    EXPECT_EQ(f.focusWidget(), box(f, "cxtxtdt3"));
    QTest::keyClick(box(f, "cxtxtdt3"), Qt::Key_Return);
    EXPECT_EQ(f.focusWidget(), f.findChild<QPushButton*>(QStringLiteral("btn1")));
}
