// Names of goods, partners, employees and members hold no control character: each run of
// them becomes one blank, in every editor's save as in the import (tests/core/admin).
#include "core/masterdata/employees.h"
#include "core/masterdata/goods.h"
#include "core/masterdata/partners.h"
#include "core/pos/members.h"
#include "core/util/names.h"
#include "support/fixtures.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace syt;
using namespace syt::test;

// Each pair is typed text and the PlainName result the cases expect. A run of control characters,
// such as CR, LF and TAB together, becomes a single blank. DEL, U+0085 and U+009F are replaced
// like the low control characters. U+00A0 is left as it is. Runs at either end are dropped rather
// than turned into blanks.
TEST(PlainNameTest, ControlCharactersBecomeOneBlankEach)
{
    // Worked trace: "金雅陶\r\n\t抛光" holds one run of three control characters between the two words,
    // so it yields "金雅陶 抛光". In "好砖\x1B@" only the ESC is replaced and the printable @ stays.
    const QVector<std::pair<QString, QString>> cases = {
        {QStringLiteral("金雅陶"), QStringLiteral("金雅陶")},
        {QStringLiteral("金雅陶\n抛光"), QStringLiteral("金雅陶 抛光")},      // Alt+Enter in a cell
        {QStringLiteral("金雅陶\r\n\t抛光"), QStringLiteral("金雅陶 抛光")},  // a run is one blank
        {QStringLiteral("好砖\x1B@"), QStringLiteral("好砖 @")},             // a printer's ESC @
        {QStringLiteral(" \n金雅陶\n "), QStringLiteral("金雅陶")},
        {QString(QChar(0)) + QStringLiteral("砖"), QStringLiteral("砖")},
        {QStringLiteral("砖") + QChar(0x7F) + QStringLiteral("A") + QChar(0x85) + QStringLiteral("B") + QChar(0x9F),
         QStringLiteral("砖 A B")},
        {QStringLiteral("A") + QChar(0xA0) + QStringLiteral("B"), QStringLiteral("A") + QChar(0xA0) + QStringLiteral("B")},
        {QStringLiteral("\n\r"), QStringLiteral("")},
    };
    for (const auto& [typed, plain] : cases) {
        // The input is attached to any failure, so a broken case can be told apart from the others
        // in the loop.
        SCOPED_TRACE(typed.toStdString());
        EXPECT_EQ(PlainName(typed), plain);
    }
    // QString treats null and empty as equal under ==, so the result's contents alone cannot show
    // whether it is null. This separate isNull check holds PlainName to returning a non-null empty
    // string for null input.
    EXPECT_FALSE(PlainName(QString()).isNull());
}

namespace {

class NamesTest : public ShopTest {
protected:
    // Runs a single-value query with :id bound and returns the result as text. The sql passed in
    // must use the :id placeholder.
    QString stored(const char* sql, qint64 id)
    {
        return db().scalar(QString::fromLatin1(sql), {{QStringLiteral(":id"), id}}).toString();
    }
};

}  // namespace

// Every editor's save stores the name plain, on adding and on changing.
TEST_F(NamesTest, EveryEditorStoresItsNamePlain)
{
    GoodsEntry goods;
    goods.company = QStringLiteral("金雅陶\n抛光");
    goods.cls = QStringLiteral("抛光砖");
    // These fields are set to "0" before the first save so that only company carries control
    // characters into SaveGoods.
    for (QString* box : {&goods.retail, &goods.member, &goods.kcsx, &goods.kcxx, &goods.jjtc, &goods.ckjj, &goods.cksj,
                         &goods.hssl, &goods.dpjf})
        *box = QStringLiteral("0");
    // The save in New mode returns the goodsid that the Modify save below reuses. The name is
    // therefore checked both on adding and on changing.
    const GoodsSave g = SaveGoods(db(), GoodsEditMode::New, 0, goods, QByteArray());
    ASSERT_TRUE(g.ok()) << g.message.toStdString() << g.detail.toStdString();
    EXPECT_EQ(stored("select company from t_goods_info where goodsid=:id", g.goodsid), QStringLiteral("金雅陶 抛光"));
    goods.company = QStringLiteral("金雅陶\x1B@");
    ASSERT_TRUE(SaveGoods(db(), GoodsEditMode::Modify, g.goodsid, goods, QByteArray()).ok());
    EXPECT_EQ(stored("select company from t_goods_info where goodsid=:id", g.goodsid), QStringLiteral("金雅陶 @"));

    Partner partner;
    partner.companyinfo = QStringLiteral("恒达\r\n装饰");
    partner.khmc = QStringLiteral("客户");
    const PartnerSaveResult p = AddPartner(db(), partner);
    ASSERT_TRUE(p.ok()) << p.message.toStdString();
    EXPECT_EQ(stored("select companyinfo from t_company_info where companyid=:id", p.companyid), QStringLiteral("恒达 装饰"));
    // The same name typed with another control character is the same name.
    Partner again = partner;
    again.companyinfo = QStringLiteral("恒达\t装饰");
    // The duplicate check compares plain forms. "恒达\t装饰" reduces to the already stored "恒达 装饰", so
    // this add is refused.
    EXPECT_EQ(AddPartner(db(), again).status, PartnerSaveResult::NameTaken);
    partner.companyid = p.companyid;
    partner.companyinfo = QStringLiteral("恒达\t装饰公司");
    ASSERT_TRUE(ModifyPartner(db(), partner).ok());
    EXPECT_EQ(stored("select companyinfo from t_company_info where companyid=:id", p.companyid), QStringLiteral("恒达 装饰公司"));

    Employee employee;
    employee.name = QStringLiteral("张\n三");
    employee.userbh = QStringLiteral("101");
    employee.bm = QStringLiteral("全部");
    const EmployeeSaveResult e = AddEmployee(db(), employee, QStringLiteral("hash"));
    ASSERT_TRUE(e.ok()) << e.message.toStdString();
    EXPECT_EQ(stored("select name from t_user_info where userid=:id", e.userid), QStringLiteral("张 三"));
    employee.userid = e.userid;
    // A BEL at the very start is dropped as a leading run, not kept as a blank, which gives "张三".
    employee.name = QStringLiteral("\x07张三");
    ASSERT_TRUE(ModifyEmployee(db(), employee).ok());
    EXPECT_EQ(stored("select name from t_user_info where userid=:id", e.userid), QStringLiteral("张三"));

    pos::Member member;
    member.card = QStringLiteral("9001");
    member.hydj = QStringLiteral("金卡");
    member.member = QStringLiteral("王\n小明");
    // Members are saved through pos::AddMember and pos::ChangeMember, which also take a date. The
    // same plain-name rule is checked on both calls.
    const pos::MemberSaveResult m = pos::AddMember(db(), member, QDate(2024, 3, 15));
    ASSERT_TRUE(m.ok()) << m.message.toStdString();
    EXPECT_EQ(stored("select member from t_member where memberid=:id", m.memberid), QStringLiteral("王 小明"));
    member.memberid = m.memberid;
    // A trailing newline is a run at the end, so it is dropped and no trailing blank remains.
    member.member = QStringLiteral("王小明\n");
    ASSERT_TRUE(pos::ChangeMember(db(), member, QDate(2024, 3, 15)).ok());
    EXPECT_EQ(stored("select member from t_member where memberid=:id", m.memberid), QStringLiteral("王小明"));
}
