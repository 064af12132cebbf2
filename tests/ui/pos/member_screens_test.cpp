// The member screens as a user drives them: levels, issuing and picking cards, the member
// operations, the redemption, the tracking log and the consumption reports.
#include "core/data/inifile.h"
#include "core/pos/gifts.h"
#include "core/pos/members.h"
#include "core/reports/member_reports.h"
#include "core/shell/session.h"
#include "core/util/clock.h"
#include "core/util/scopedhook.h"
#include "support/fixtures.h"
#include "support/widgets.h"
#include "ui/kit/datebox.h"
#include "ui/kit/grid.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"
#include "ui/kit/report_print.h"
#include "ui/kit/reportwindow.h"
#include "ui/pos/f_member.h"
#include "ui/pos/f_member_cz.h"
#include "ui/pos/f_member_dj.h"
#include "ui/pos/f_member_dj_wh.h"
#include "ui/pos/f_member_gz.h"
#include "ui/pos/f_member_wh.h"
#include "ui/pos/f_member_xs_detail.h"
#include "ui/pos/f_member_xs_hz.h"
#include "ui/pos/f_member_zp.h"
#include "ui/pos/f_zp_detail.h"
#include "ui/pos/screens.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace syt;
using namespace syt::pos;
using namespace syt::reports;
using namespace syt::test;
using namespace syt::ui;

namespace {

// Makes current the first row whose field equals value exactly, as text; returns false and leaves
// the current row alone when no row matches, which is why callers wrap it in ASSERT_TRUE.
bool FocusRow(Grid* g, const QString& field, const QString& value)
{
    for (int r = 0; r < g->rowCount(); ++r) {
        if (g->rows()->value(r, field).toString() == value) {
            g->setCurrentRowIndex(r);
            return true;
        }
    }
    return false;
}

// "jf|dzqb|czcs" of a card.
QString Balances(const QString& card)
{
    // Dereferences the lookup without a check, so the card must exist; the three balances are
    // joined with '|', e.g. "120|50|1" for A001 as seeded.
    const Member m = *FindMemberByCard(Db::main(), card);
    return QStringLiteral("%1|%2|%3").arg(m.jf).arg(m.dzqb).arg(m.czcs);
}

}  // namespace

// Today is 2024-12-30. The operator 张三 (2) holds no right until a test grants it.
class MemberScreensTest : public ShopTest {
protected:
    // Registers the POS screens so that opening one by name works, fixes the clock, logs in 张三 and
    // seeds two levels and three members: A001 and S003 at 金卡, B002 at 银卡, with S003 stopped
    // (ty=1).
    void SetUp() override
    {
        ShopTest::SetUp();
        RegisterPosScreens();
        // Every test sees 2024-12-30 10:30:05, so the join date, today's log rows and the
        // three-day birthday window all count from 30 December.
        m_clock.emplace(&SetClock, [] { return QDateTime(QDate(2024, 12, 30), QTime(10, 30, 5)); });
        Session::current().userid = 2;
        Session::current().name = "张三";
        // The birthdays are chosen around the fixed date: 12-31 and 01-01 fall in the next three
        // days, 06-01 does not. A001's mobile ends in 1111, which the picker's search by mobile
        // relies on.
        db().execScript(R"(
insert into t_user_info(userid,userbh,name) values(2,'002','张三');
insert into t_member_dj(hydj,djzk,zkqy) values('金卡',90,1),('银卡',95,0);
insert into t_member(memberid,card,member,pym,hydj,djzk,jf,dzqb,czcs,xfcs,sj,csrq,ty) values
  (1,'A001','王芳','wf','金卡',90,120,50,1,4,'13800001111','1985-12-31 00:00:00',0),
  (2,'B002','李强','lq','银卡',95,8.5,0,0,0,'','1990-06-01 00:00:00',0),
  (3,'S003','赵停','zt','金卡',90,0,0,0,0,'','1970-01-01 00:00:00',1);
)");
    }
    void TearDown() override
    {
        // The clock hook is released before the base teardown, the reverse of SetUp's order.
        m_clock.reset();
        ShopTest::TearDown();
    }
    // Rights are rows of t_user_qx for user 2; a test that never calls this runs without any
    // right.
    void grant(const QString& right) { db().exec("insert into t_user_qx(userid,qxmc) values(2,:a)", {{":a", right}}); }

    // Held in an optional so that SetUp can install the hook after the base setup and TearDown can
    // drop it at a chosen point.
    std::optional<ScopedHook<ClockHook>> m_clock;
};

TEST_F(MemberScreensTest, LevelEditorChecksTheDiscountAndStaysOpenForTheNext)
{
    Tt_member_dj list(MemberLevelMode::Maintain);
    list.show();
    // In Maintain mode the list does not offer btn4; the card editor's picker below shows it.
    EXPECT_TRUE(child<QPushButton>(list, "btn4")->isHidden());
    EXPECT_EQ(ColumnValues(list.grid(), "hydj"), (QStringList{"金卡", "银卡"}));

    MsgCapture msgs;
    // The level editor opened by btn1 runs inside this callback; its result closes it, and the
    // messages it raises land in msgs.
    OpenCapture cap([&](QDialog& s) {
        s.show();
        setText(s, "cxtxtdt1", " 钻石卡 ");
        // Enter moves on, and what is typed then replaces the box's text.
        child<QLineEdit>(s, "cxtxtdt1")->setFocus();
        QTest::keyClick(child<QLineEdit>(s, "cxtxtdt1"), Qt::Key_Return);
        // Enter has moved the focus on, so the digits go to whatever box now has it; the check
        // proves that box is cxclcdt1.
        QTest::keyClicks(s.focusWidget(), "2000");
        EXPECT_EQ(text(s, "cxclcdt1"), "2000");
        // An empty discount counts as 0: outside 1..100 while the discount is enabled.
        setText(s, "cxtxtdt2", "");
        child<QCheckBox>(s, "chk1")->setChecked(true);
        // Refused: an empty discount reads as 0, outside 1..100 while chk1 is ticked, and the
        // focus goes back to the discount box for a correction.
        click(s, "btn1");
        EXPECT_EQ(s.focusWidget(), child<QLineEdit>(s, "cxtxtdt2"));
        // Not enabled, the 0 is kept.
        setText(s, "cxtxtdt2", "");
        child<QCheckBox>(s, "chk1")->setChecked(false);
        // Saved with 0 as its discount; the editor then clears its boxes and stays open for
        // another level.
        click(s, "btn1");
        EXPECT_EQ(text(s, "cxtxtdt1"), "");  // cleared for the next level
        setText(s, "cxtxtdt1", "黑卡");
        setText(s, "cxtxtdt2", "85");
        child<QCheckBox>(s, "chk1")->setChecked(true);
        click(s, "btn1");
        return int(QDialog::Rejected);
    });
    click(list, "btn1");
    // One refusal, then one success per saved level: 钻石卡 with 0, then 黑卡 with 85.
    EXPECT_EQ(msgs.texts(), (QStringList{"等级折扣请输入1到100之间的整数", "会员等级新增成功", "会员等级新增成功"}));
    EXPECT_EQ(ColumnValues(list.grid(), "hydj"), (QStringList{"金卡", "银卡", "钻石卡", "黑卡"}));
    EXPECT_EQ(db().scalar("select djzk from t_member_dj where hydj='钻石卡'").toInt(), 0);
    EXPECT_EQ(db().scalar("select djjf from t_member_dj where hydj='钻石卡'").toDouble(), 2000);
    // Rows 2 and 3 are 钻石卡 and 黑卡: only the level saved with chk1 ticked shows the tick mark.
    EXPECT_EQ(list.grid()->rows()->text(3, list.grid()->rows()->columnOf("zkqy")), "√");
    EXPECT_NE(list.grid()->rows()->text(2, list.grid()->rows()->columnOf("zkqy")), "√");

    msgs.clear();
    msgs.answer(QMessageBox::Yes);
    // The Yes answer confirms the delete; the caption and wording of the question are part of what
    // is checked.
    ASSERT_TRUE(FocusRow(list.grid(), "hydj", "钻石卡"));
    click(list, "btn3");
    EXPECT_EQ(msgs.boxes().first().text, "确定删除会员等级\"钻石卡\"信息吗?");
    EXPECT_EQ(msgs.boxes().first().caption, "小提示");
    EXPECT_EQ(msgs.last().text, "删除成功！");
    EXPECT_EQ(list.grid()->rowCount(), 3);
}

TEST_F(MemberScreensTest, CardEditorIssuesCardsAtAPickedLevel)
{
    MsgCapture msgs;
    // In Add mode the join date starts at today and the discount box at 0, as no level is chosen
    // yet.
    Tt_member_wh f(MemberEditMode::Add, 0);
    f.show();
    EXPECT_EQ(child<DateBox>(f, "cxdtdt1")->date(), QDate(2024, 12, 30));
    EXPECT_EQ(text(f, "cxclcdt7"), "0");
    // Enter in an empty card box keeps the focus there.
    child<QLineEdit>(f, "cxtxtdt2")->setFocus();
    // An empty card number is refused on Enter, before any save is tried.
    QTest::keyClick(child<QLineEdit>(f, "cxtxtdt2"), Qt::Key_Return);
    EXPECT_EQ(msgs.last().text, "请输入会员卡号");

    setText(f, "cxtxtdt1", "陈静");
    setText(f, "cxtxtdt2", "C004");
    click(f, "btn1");
    EXPECT_EQ(msgs.last().text, "请选择输入会员等级名称");
    {
        // Enter in the empty level box opens the level picker.
        OpenCapture cap([](QDialog& s) {
            s.show();
            auto& list = static_cast<Tt_member_dj&>(s);
            EXPECT_FALSE(child<QPushButton>(s, "btn4")->isHidden());
            // Enter in the picker's grid chooses the current row and hands its level back to the
            // editor.
            FocusRow(list.grid(), "hydj", "银卡");
            QTest::keyClick(list.grid(), Qt::Key_Return);
            return s.result();
        });
        child<QLineEdit>(f, "cxtxtdt5")->setFocus();
        QTest::keyClick(child<QLineEdit>(f, "cxtxtdt5"), Qt::Key_Return);
        EXPECT_EQ(cap.opened(), QStringList{"Tt_member_dj"});
    }
    EXPECT_EQ(text(f, "cxtxtdt5"), "银卡");
    // Picking the level also fills in that level's discount, 95 for 银卡.
    EXPECT_EQ(text(f, "cxclcdt7"), "95");
    setText(f, "cxtxtdt6", "13900002222");
    click(f, "btn1");
    EXPECT_EQ(msgs.last().text, "会员陈静新增成功");
    EXPECT_EQ(text(f, "cxtxtdt1"), "");
    EXPECT_EQ(text(f, "cxtxtdt5"), "");
    const Member m = *FindMemberByCard(db(), "C004");
    EXPECT_EQ(m.hydj, "银卡");
    EXPECT_EQ(m.djzk, 95);
    EXPECT_EQ(m.sj, "13900002222");
    EXPECT_EQ(m.jdrq, QDate(2024, 12, 30));

    // The same number again, even of a stopped card, is refused.
    setText(f, "cxtxtdt1", "另一人");
    // Typed in lower case, the number still meets S003, a stopped card, and the save is refused.
    setText(f, "cxtxtdt2", "s003");
    child<QLineEdit>(f, "cxtxtdt5")->setText("金卡");
    click(f, "btn1");
    EXPECT_EQ(msgs.last().text, "系统中存在相同的卡号，请重新输入新卡号");
}

TEST_F(MemberScreensTest, ListSearchesAndShowsTheBirthdaysOfTheNextThreeDays)
{
    Tt_member f(MemberPickerMode::Manage);
    f.show();
    EXPECT_TRUE(child<QPushButton>(f, "btn4")->isHidden());
    // All three members are listed, the stopped one included; the footer counts the rows.
    EXPECT_EQ(ColumnValues(f.grid(), "card"), (QStringList{"A001", "B002", "S003"}));
    EXPECT_EQ(f.grid()->footerText(0), "记录:3");

    // The chosen search field is written to config.ini at once, which is why a reopened list
    // starts on it.
    child<QComboBox>(f, "cbb2")->setCurrentIndex(2);  // 按[会员]拼音码
    EXPECT_EQ(Config().ReadString("CHAXUN", "MEMBERCHAXUN"), "按[会员]拼音码");
    setText(f, "cxtxtdt1", "lq");
    QTest::keyClick(child<QLineEdit>(f, "cxtxtdt1"), Qt::Key_Return);
    EXPECT_EQ(ColumnValues(f.grid(), "card"), QStringList{"B002"});

    // 30 December: the birthdays of 31 December and 1 January show, not that of June.
    click(f, "btn7");
    EXPECT_EQ(ColumnValues(f.grid(), "card"), (QStringList{"A001", "S003"}));

    // A reopened list remembers the search field.
    Tt_member again(MemberPickerMode::Manage);
    again.show();
    EXPECT_EQ(child<QComboBox>(again, "cbb2")->currentText(), "按[会员]拼音码");
}

TEST_F(MemberScreensTest, PickerHandsBackTheCardAndRefusesAStoppedOne)
{
    // Without the right 会员管理 the picker only picks.
    {
        // The padded " 0 " is the caller's earlier pick; here it leaves all three cards in the
        // list.
        Tt_member f(MemberPickerMode::Pos, " 0 ");
        f.show();
        EXPECT_TRUE(child<QFrame>(f, "pnl1")->isHidden());
        EXPECT_EQ(ColumnValues(f.grid(), "card"), (QStringList{"A001", "B002", "S003"}));
        MsgCapture msgs;
        ASSERT_TRUE(FocusRow(f.grid(), "card", "S003"));
        // Any typed character picks the current row, but a stopped card is refused and nothing is
        // chosen.
        QTest::keyClick(f.grid(), Qt::Key_A);  // any character picks
        EXPECT_EQ(msgs.texts(), QStringList{"会员卡S003已经停用"});
        EXPECT_FALSE(f.choice());
        ASSERT_TRUE(FocusRow(f.grid(), "card", "B002"));
        // A double click picks B002; the choice carries the points and discount as text, 8.5 and
        // 95.
        Q_EMIT f.grid()->gridDoubleClicked();
        ASSERT_TRUE(f.choice());
        EXPECT_EQ(f.choice()->member, "李强");
        EXPECT_EQ(f.choice()->hydj, "银卡");
        EXPECT_EQ(f.choice()->card, "B002");
        EXPECT_EQ(f.choice()->jf, "8.5");
        EXPECT_EQ(f.choice()->djzk, "95");
    }
    grant("会员管理");
    // With 会员管理 granted, the panel and btn4 show; "1111" matches only A001, through its mobile
    // number.
    Tt_member f(MemberPickerMode::PosReturn, "1111");  // the caller's earlier pick, by mobile
    f.show();
    EXPECT_FALSE(child<QFrame>(f, "pnl1")->isHidden());
    EXPECT_FALSE(child<QPushButton>(f, "btn4")->isHidden());
    EXPECT_EQ(ColumnValues(f.grid(), "card"), QStringList{"A001"});
    click(f, "btn4");
    EXPECT_EQ(f.choice()->card, "A001");
}

TEST_F(MemberScreensTest, MemberOperationsFromTheList)
{
    Tt_member f(MemberPickerMode::Manage);
    f.show();
    MsgCapture msgs;
    // A stopped card is refused before the dialog opens.
    {
        // A capture with no callback: an empty opened() proves the dialog never opened.
        OpenCapture cap;
        ASSERT_TRUE(FocusRow(f.grid(), "card", "S003"));
        click(f, "btn15");
        EXPECT_TRUE(cap.opened().isEmpty());
        EXPECT_EQ(msgs.last().text, "会员卡S003已经停用");
    }
    ASSERT_TRUE(FocusRow(f.grid(), "card", "A001"));
    {
        OpenCapture cap([](QDialog& s) {
            s.show();
            EXPECT_EQ(s.windowTitle(), "会员充值");
            EXPECT_EQ(text(s, "cxtxtdt2"), "A001");
            EXPECT_EQ(text(s, "cxtxtdt5"), "50");
            // F2 saves: the wallet goes from 50 to 50 + 200 = 250, and czcs from 1 to 2.
            setText(s, "cxclcdt1", "200");
            QTest::keyClick(&s, Qt::Key_F2);
            return s.result();
        });
        click(f, "btn15");
    }
    EXPECT_EQ(Balances("A001"), "120|250|2");
    EXPECT_EQ(f.grid()->currentValue("dzqb").toDouble(), 250);  // the list shows the new wallet
    // A transfer to an unknown card keeps the dialog open for another number.
    {
        // The first number is unknown and refused while the dialog stays visible; the second,
        // B002, completes the transfer.
        OpenCapture cap([&](QDialog& s) {
            s.show();
            setText(s, "cxtxtdt6", "X999");
            click(s, "btn1");
            EXPECT_EQ(msgs.last().text, "过户卡号不存在,请重新输入");
            EXPECT_TRUE(s.isVisible());
            setText(s, "cxtxtdt6", "B002");
            click(s, "btn1");
            return s.result();
        });
        ASSERT_TRUE(FocusRow(f.grid(), "card", "A001"));
        click(f, "btn19");
    }
    // The transfer moves everything: B002 gets 8.5 + 120 = 128.5 points and 0 + 250 in the wallet,
    // A001 keeps its czcs of 2.
    EXPECT_EQ(Balances("A001"), "0|0|2");
    EXPECT_EQ(Balances("B002"), "128.5|250|0");
    // Each transfer writes two log rows, one per card.
    EXPECT_EQ(db().scalar("select count(*) from t_member_gz where cznr='会员过户'").toInt(), 2);
}

// Money for the wallet is typed to the cent: a third decimal cannot be typed nor pasted, in
// the recharge, the reward and the conversion's amount alike; points keep their decimals.
TEST_F(MemberScreensTest, WalletMoneyIsTypedToTheCent)
{
    const struct {
        MemberMoneyOpMode mode;
        const char* box;
        const char* typed;
        const char* shown;
    } cases[] = {
        {MemberMoneyOpMode::Recharge, "cxclcdt1", "3.333", "3.33"},
        {MemberMoneyOpMode::CashReward, "cxclcdt1", "0.001", "0.00"},
        {MemberMoneyOpMode::PointsConvert, "cxclcdt2", "5.005", "5.00"},
        {MemberMoneyOpMode::PointsAdjust, "cxclcdt1", "1.255", "1.255"},
    };
    // Each mode is typed and then pasted over a full selection; both must give the same text, cut
    // to two decimals except for points.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Tt_member_cz f(c.mode, "A001");
        f.show();
        auto* b = child<QLineEdit>(f, c.box);
        b->setFocus();
        b->selectAll();
        QTest::keyClicks(b, QString::fromLatin1(c.typed));
        EXPECT_EQ(b->text(), QString::fromLatin1(c.shown));
        b->selectAll();
        QApplication::clipboard()->setText(QString::fromLatin1(c.typed));
        b->paste();
        EXPECT_EQ(b->text(), QString::fromLatin1(c.shown));
    }
    // The cent typed reaches the wallet.
    Tt_member_cz f(MemberMoneyOpMode::Recharge, "A001");
    f.show();
    auto* b = child<QLineEdit>(f, "cxclcdt1");
    b->setFocus();
    b->selectAll();
    QTest::keyClicks(b, QStringLiteral("3.333"));
    QTest::keyClick(&f, Qt::Key_F2);
    // Typed 3.333 becomes 3.33, so the wallet goes from 50 to 53.33; czcs rises from 1 to 2.
    EXPECT_EQ(Balances("A001"), "120|53.33|2");
}

TEST_F(MemberScreensTest, RedemptionPicksAGiftAndTakesThePoints)
{
    Gift g;
    g.zpmc = "保温杯";
    g.xfjf = 100;
    g.cb = 12;
    AddGift(db(), g);
    MsgCapture msgs;
    // The till's button needs the right 会员管理.
    {
        OpenCapture cap;
        // The till's entry point checks the right first and opens nothing without it.
        RunPointsRedemption("A001", nullptr);
        EXPECT_TRUE(cap.opened().isEmpty());
        EXPECT_EQ(msgs.last().text, "您没有[会员管理]权限，请联系系统管理赋予权限");
    }
    Tt_member_zp f(PointsRedeemMode::Pos, "A001");
    f.show();
    EXPECT_EQ(text(f, "cxtxtdt2"), "王芳");
    EXPECT_EQ(text(f, "cxclcdt1"), "120");
    // Opened on A001: the name, its 120 points and a quantity of 1 are filled in.
    EXPECT_EQ(text(f, "cxtxtdt5"), "1");
    // Card lookup.
    setText(f, "cxtxtdt1", "NOPE");
    child<QLineEdit>(f, "cxtxtdt1")->setFocus();
    QTest::keyClick(child<QLineEdit>(f, "cxtxtdt1"), Qt::Key_Return);
    EXPECT_EQ(msgs.last().text, "请检查会员卡号输入是否正确");
    EXPECT_EQ(text(f, "cxtxtdt2"), "");
    // An unknown card clears the name and shows 0 points; btn3 then looks up A001 again.
    EXPECT_EQ(text(f, "cxclcdt1"), "0");
    setText(f, "cxtxtdt1", "A001");
    click(f, "btn3");
    EXPECT_EQ(text(f, "cxtxtdt2"), "王芳");
    // Enter in the empty gift box opens the gift list, which hands the gift back.
    {
        OpenCapture cap([](QDialog& s) {
            s.show();
            QTest::keyClick(static_cast<Tt_zp_detail&>(s).grid(), Qt::Key_Return);
            return s.result();
        });
        child<QLineEdit>(f, "cxtxtdt3")->setFocus();
        QTest::keyClick(child<QLineEdit>(f, "cxtxtdt3"), Qt::Key_Return);
    }
    EXPECT_EQ(text(f, "cxtxtdt3"), "保温杯");
    EXPECT_EQ(text(f, "cxtxtdt4"), "100");
    EXPECT_EQ(text(f, "cxtxtdt6"), "12");
    setText(f, "cxtxtdt5", "2");
    click(f, "btn1");
    EXPECT_EQ(f.result(), QDialog::Accepted);
    // Two cups at 100 points each: 120 - 200 = 20 points, wallet and czcs untouched.
    EXPECT_EQ(Balances("A001"), "20|50|1");
    EXPECT_EQ(LoadGift(db(), 1)->ydsl, 2);
    // The gift counts 2 redeemed, at a cost of 2 × 12 = 24.
    EXPECT_EQ(LoadGift(db(), 1)->cbje, 24);

    // A second cup takes the card below 0 points.
    const int boxesBefore = int(msgs.boxes().size());
    Tt_member_zp again(PointsRedeemMode::MemberList, "A001");
    again.show();
    setText(again, "cxtxtdt3", "保温杯");
    setText(again, "cxtxtdt4", "100");
    click(again, "btn1");
    EXPECT_EQ(again.result(), QDialog::Accepted);
    EXPECT_EQ(msgs.boxes().size(), boxesBefore);
    EXPECT_EQ(Balances("A001"), "-80|50|1");
    EXPECT_EQ(LoadGift(db(), 1)->ydsl, 3);
}

TEST_F(MemberScreensTest, TrackingLogFiltersByKindAndOpensTheBillOfARetailRow)
{
    // Three rows dated today and one on the 29th, so that the default query of today shows three;
    // row 7 of the log points to bill 7 of A001.
    db().execScript(R"(
insert into t_member_gz(card,cznr,amount,xfjf,xfqb,fsrq,userid,bseqid) values
  ('A001','零售出库',306,27,-100,'2024-12-30 09:00:00',2,7),
  ('A001','会员充值',null,null,500,'2024-12-30 09:30:00',2,null),
  ('B002','积分兑换礼品',null,-20,null,'2024-12-30 10:00:00',2,null),
  ('B002','会员充值',null,null,10,'2024-12-29 10:00:00',2,null);
insert into t_goods_info(goodsid,company,class) values(1,'抛光砖','全部');
insert into t_bill_detail(bseqid,ywlx,goodsid,total,amount,memberid,fsrq) values
  (7,'零售出库',1,3,306,1,'2024-12-30 00:00:00'),(8,'零售出库',1,1,50,2,'2024-12-30 00:00:00');
)");
    ReportOpen o;
    o.mode = int(MemberTrackingMode::Menu);
    Tt_member_gz f(o);
    f.show();
    EXPECT_EQ(Config().ReadString("CHAXUN", "MEMBERGZCHAXUN"), "按[卡号]");
    EXPECT_EQ(ColumnValues(f.grid(), "cznr"), (QStringList{"零售出库", "会员充值", "积分兑换礼品"}));
    EXPECT_EQ(f.grid()->footerText(0), "记录:3");
    // Today's wallet column sums to -100 + 500 = 400; the 10 from the 29th is out of range.
    EXPECT_EQ(f.grid()->footerText(3), "400.00");  // the wallet's net change of today
    const QVector<QCheckBox*> boxes = f.kindBoxes();
    // Eight kind boxes; ticking 0 and 3 keeps only 零售出库 and 会员充值.
    ASSERT_EQ(boxes.size(), 8);
    boxes[0]->setChecked(true);  // 零售出库
    boxes[3]->setChecked(true);  // 会员充值
    f.query();
    EXPECT_EQ(ColumnValues(f.grid(), "cznr"), (QStringList{"零售出库", "会员充值"}));

    MsgCapture msgs;
    ASSERT_TRUE(FocusRow(f.grid(), "cznr", "零售出库"));
    f.gridDoubleClick();
    // Opening a retail row's bill needs the right 会员消费明细, checked on the double click itself.
    EXPECT_EQ(msgs.last().text, "您没有[会员消费明细]权限，请联系系统管理员赋予权限");
    grant("会员消费明细");
    OpenCapture cap([](QDialog& s) {
        s.show();
        auto& detail = static_cast<ReportWindow&>(s);
        EXPECT_EQ(ColumnValues(detail.grid(), "amount"), QStringList{"306"});
        return int(QDialog::Rejected);
    });
    f.gridDoubleClick();
    ASSERT_TRUE(FocusRow(f.grid(), "cznr", "会员充值"));
    // A recharge row has no bill, so only one detail window opened in total.
    f.gridDoubleClick();  // not a bill
    EXPECT_EQ(cap.opened(), QStringList{"Tt_member_xs_detail"});
}

TEST_F(MemberScreensTest, SummaryFromTheListShowsTheCardUntilQueried)
{
    // A001 sells 3 and returns 1; B002 sells 1 and returns 1, which nets to zero.
    db().execScript(R"(
insert into t_bill_detail(bseqid,ywlx,goodsid,total,amount,cb,ml,jjtc,memberid,fsrq) values
  (1,'零售出库',1,3,30,18,12,0,1,'2024-12-30 00:00:00'),
  (2,'零售退回',1,-1,-10,-6,-4,0,1,'2024-12-30 00:00:00'),
  (3,'零售出库',1,1,10,6,4,0,2,'2024-12-30 00:00:00'),
  (4,'零售退回',1,-1,-10,-6,-4,0,2,'2024-12-30 00:00:00');
)");
    grant("会员消费汇总");
    Tt_member list(MemberPickerMode::Manage);
    list.show();
    ASSERT_TRUE(FocusRow(list.grid(), "card", "A001"));
    OpenCapture cap([](QDialog& s) {
        s.show();
        auto& hz = static_cast<Tt_member_xs_hz&>(s);
        // Opened from the list, the summary holds only the focused card: 3 - 1 = 2 pieces, 30 - 10
        // = 20 in sales.
        EXPECT_EQ(ColumnValues(hz.grid(), "card"), QStringList{"A001"});
        EXPECT_EQ(ColumnValues(hz.grid(), "xssl"), QStringList{"2"});
        EXPECT_EQ(ColumnValues(hz.grid(), "xsje"), QStringList{"20"});
        hz.query();
        // All cards now; B002 returned everything and drops out.
        EXPECT_EQ(ColumnValues(hz.grid(), "card"), QStringList{"A001"});
        // The margin is (12 - 4) / (30 - 10) = 8 / 20, shown as 40.00%.
        EXPECT_EQ(hz.grid()->rows()->text(0, hz.grid()->rows()->columnOf("xsmll")), "40.00%");
        return int(QDialog::Rejected);
    });
    click(list, "btn22");
    EXPECT_EQ(cap.opened(), QStringList{"Tt_member_xs_hz"});
}

TEST_F(MemberScreensTest, MemberListPrintsItsTemplate)
{
    // The print menu needs the template file in the shop's prints folder, copied from the sources.
    QDir().mkpath(shop->dir() + "prints");
    QFile::copy(QStringLiteral(SYT_SOURCE_DIR "/resources/prints/会员信息.frf"), shop->dir() + "prints/会员信息.frf");
    const QString pdf = shop->file("members.pdf");
    // The print dialog is answered without a window and sends the output to a PDF file, whose text
    // is read back.
    ScopedHook<PrintDialogHook> hook(&SetPrintDialogHook, [pdf](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
        return true;
    });
    Tt_member f(MemberPickerMode::Manage);
    f.show();
    // Print is N3 of the pm1 menu, and its title names the template.
    QAction* print = child<QMenu>(f, "pm1")->findChild<QAction*>("N3");
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(print->text(), "<会员信息>打印");
    print->trigger();
    const QString out = PdfText(pdf);
    EXPECT_TRUE(out.contains("王芳")) << out.toStdString();
    EXPECT_TRUE(out.contains("A001"));
}
