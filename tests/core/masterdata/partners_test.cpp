/*
 * Tests the partner master data in t_company_info: required fields and unique names on adding, a
 * rename that carries into open bills, deletion with its contacts and its refusals, contact
 * entries, list searches, class trees, fixed partners and the picker modes. PartnersTest adds
 * partners through AddPartner and reads list queries and the companyinfo column of bill tables.
 * Its openBill writes bill rows straight into a table, so that rename and delete meet open bills.
 * Several tests use FailWrites to make one statement fail partway, then check that nothing was
 * kept and that no transaction is left open. Expected ids follow the order of adds, starting at 1.
 */
#include "core/masterdata/codetree.h"
#include "core/masterdata/partners.h"
#include "core/shell/session.h"
#include "support/failing_writes.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

using namespace syt;
using namespace syt::test;

namespace {

class PartnersTest : public ShopTest {
protected:
    // Fills only the name, khmc, sf and khh before calling AddPartner. A failed add is reported
    // through EXPECT_TRUE, but the test carries on with whatever companyid came back.
    int add(const QString& name, const QString& khmc = QStringLiteral("全部"), const QString& sf = QString(),
            const QString& khh = QString())
    {
        Partner p;
        p.companyinfo = name;
        p.khmc = khmc;
        p.sf = sf;
        p.khh = khh;
        const PartnerSaveResult r = AddPartner(db(), p);
        EXPECT_TRUE(r.ok()) << r.message.toStdString();
        return r.companyid;
    }
    // Runs the ListSql with its bound params and collects companyinfo row by row. Expected lists
    // therefore check the query's order as well as its contents.
    QStringList list(const ListSql& s)
    {
        Query q(db(), s.sql);
        q.bind(s.params).exec();
        QStringList names;
        while (q.next())
            names << q.str(QStringLiteral("companyinfo"));
        return names;
    }
    void openBill(const char* table, int companyid, const QString& name)
    {
        // Writes one row whose amount and wjs are both 10. The delete and rename tests treat such
        // a row as an open bill of companyid.
        db().exec(QStringLiteral("insert into %1(ywlx,bseqid,companyid,companyinfo,amount,wjs) values('x',1,:c,:n,10,10)")
                      .arg(QLatin1String(table)),
                  {{QStringLiteral(":c"), companyid}, {QStringLiteral(":n"), name}});
    }
    // Returns companyinfo from every row of the partner in the given table. A rename that reached
    // only some of those rows would show up as a mixed list.
    QStringList billNames(const char* table, int companyid)
    {
        Query q(db(), QStringLiteral("select companyinfo from %1 where companyid=:c").arg(QLatin1String(table)));
        q.bind(QStringLiteral(":c"), companyid).exec();
        QStringList n;
        while (q.next())
            n << q.str(QStringLiteral("companyinfo"));
        return n;
    }
};

}  // namespace

TEST_F(PartnersTest, AddChecksRequiredFieldsAndKeepsNamesUnique)
{
    Partner p;
    p.khmc = QStringLiteral("全部");
    // There is no companyinfo, so MissingName is reported even though khmc is set.
    PartnerSaveResult r = AddPartner(db(), p);
    EXPECT_EQ(r.status, PartnerSaveResult::MissingName);
    EXPECT_EQ(r.message, QStringLiteral("请输入单位名称"));
    p.companyinfo = QStringLiteral(" 佛山陶瓷厂 ");
    // The padded name passes, but a khmc made only of blanks counts as missing, so both fields are
    // checked after trimming.
    p.khmc = QStringLiteral("  ");
    r = AddPartner(db(), p);
    EXPECT_EQ(r.status, PartnerSaveResult::MissingClass);
    EXPECT_EQ(r.message, QStringLiteral("请输入客户类别"));

    p.khmc = QStringLiteral("供应商");
    p.address = QStringLiteral(" 佛山 ");
    r = AddPartner(db(), p);
    ASSERT_TRUE(r.ok());
    // The first partner gets id 1. The stored name and address come back trimmed.
    EXPECT_EQ(r.companyid, 1);
    const std::optional<Partner> stored = LoadPartner(db(), r.companyid);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->companyinfo, QStringLiteral("佛山陶瓷厂"));
    // pym is the first letter of each character's pinyin in the trimmed name: fo shan tao ci chang
    // gives "fstcc".
    EXPECT_EQ(stored->pym, QStringLiteral("fstcc"));
    EXPECT_EQ(stored->address, QStringLiteral("佛山"));
    // No balance yet, read as 0.
    EXPECT_EQ(db().scalar(QStringLiteral("select amountyf+yfwjs+amountys+yswjs from t_company_info")).toDouble(), 0);

    // Another add and a copy under a taken name (letter case ignored) are refused.
    const int abc = add(QStringLiteral("ABC建材"));
    EXPECT_EQ(abc, 2);
    // The exact name, and a copy differing in letter case and outer blanks, are both refused. The
    // second copy shows that case and surrounding blanks are ignored.
    for (const char* name : {"佛山陶瓷厂", " abc建材 "}) {
        Partner copy = *stored;
        copy.companyinfo = QString::fromUtf8(name);
        r = AddPartner(db(), copy);
        EXPECT_EQ(r.status, PartnerSaveResult::NameTaken) << name;
    }
    // r holds the last refusal. Its message quotes the stored spelling "ABC建材", not the typed "
    // abc建材 ".
    EXPECT_EQ(r.message, QStringLiteral("\"ABC建材\"已经存在,请重新输入"));
    // Still two rows: the refused adds wrote nothing.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_company_info")).toInt(), 2);
    // A lookup matches the whole name regardless of case. The prefix "ABC" alone finds nothing.
    EXPECT_EQ(FindPartnerByName(db(), QStringLiteral("abc建材"))->companyid, abc);
    EXPECT_FALSE(FindPartnerByName(db(), QStringLiteral("ABC")));
}

TEST_F(PartnersTest, RenameCarriesIntoTheOpenBillsOfBothSidesOnly)
{
    const int id = add(QStringLiteral("老名"));
    const int other = add(QStringLiteral("别家"));
    openBill("t_yfjs_detail", id, QStringLiteral("老名"));
    openBill("t_ysjs_detail", id, QStringLiteral("老名"));
    openBill("t_ysjs_detail", other, QStringLiteral("别家"));
    // This settlement row and the contact below both carry the old name. The checks after the
    // rename show which tables the rename leaves alone.
    db().exec(QStringLiteral("insert into t_js_detail(jslx,companyid,companyinfo) values('应付',:c,'老名')"),
              {{QStringLiteral(":c"), id}});
    PartnerContact c;
    c.companyid = id;
    c.company = QStringLiteral("老名");
    AddPartnerContact(db(), c);

    Partner p = *LoadPartner(db(), id);
    p.companyinfo = QStringLiteral("新名");
    p.khmc = QStringLiteral("客户");
    // Besides the name, the rename recomputes pym: "新名" gives "xm".
    const PartnerSaveResult r = ModifyPartner(db(), p);
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_EQ(LoadPartner(db(), id)->pym, QStringLiteral("xm"));
    // Both bill tables are renamed for id only. The row of partner other keeps "别家".
    EXPECT_EQ(billNames("t_yfjs_detail", id), QStringList{QStringLiteral("新名")});
    EXPECT_EQ(billNames("t_ysjs_detail", id), QStringList{QStringLiteral("新名")});
    EXPECT_EQ(billNames("t_ysjs_detail", other), QStringList{QStringLiteral("别家")});
    // The settlement ledger and the contact keep the name they were written with.
    EXPECT_EQ(billNames("t_js_detail", id), QStringList{QStringLiteral("老名")});
    EXPECT_EQ(db().scalar(QStringLiteral("select company from t_company_fz")).toString(), QStringLiteral("老名"));

    // A name of another partner is refused; the own name (in other letters) is not.
    p.companyinfo = QStringLiteral("别家");
    // The name of another partner is refused.
    EXPECT_EQ(ModifyPartner(db(), p).status, PartnerSaveResult::NameTaken);
    p.companyinfo = QStringLiteral("新名");
    p.bz = QStringLiteral("备注");
    // Saving under the partner's current name succeeds, so its own row is left out of the
    // duplicate check.
    EXPECT_TRUE(ModifyPartner(db(), p).ok());
    // A partner that is gone is not "saved".
    p.companyid = 99;
    p.companyinfo = QStringLiteral("第三家");
    // Id 99 does not exist. The save reports Gone even though the new name is free.
    EXPECT_EQ(ModifyPartner(db(), p).status, PartnerSaveResult::Gone);
}

TEST_F(PartnersTest, RenameAndItsCascadeAreOneTransaction)
{
    const int id = add(QStringLiteral("老名"));
    openBill("t_yfjs_detail", id, QStringLiteral("老名"));
    // From here on, every update of t_yfjs_detail fails. The partner has a row there, so the
    // cascade cannot finish.
    FailWrites(db(), QStringLiteral("stop"), QStringLiteral("update"), QStringLiteral("t_yfjs_detail"));
    Partner p = *LoadPartner(db(), id);
    p.companyinfo = QStringLiteral("新名");
    EXPECT_THROW(ModifyPartner(db(), p), DbError);
    // The partner row still has its old name after the DbError, so the partner's own update was
    // undone with the failed cascade. No transaction is left open.
    EXPECT_EQ(LoadPartner(db(), id)->companyinfo, QStringLiteral("老名"));
    EXPECT_FALSE(db().inTransaction());
}

TEST_F(PartnersTest, DeleteTakesTheContactsAlongOrNothing)
{
    const int id = add(QStringLiteral("甲"));
    const int keep = add(QStringLiteral("乙"));
    // Two contacts belong to id and one to keep, so the later counts tell the two owners apart.
    for (int owner : {id, id, keep}) {
        PartnerContact c;
        c.companyid = owner;
        AddPartnerContact(db(), c);
    }
    FailWrites(db(), QStringLiteral("stop"), QStringLiteral("delete"), QStringLiteral("t_company_info"));
    EXPECT_THROW(DeletePartner(db(), id), DbError);
    // All three contacts remain after the failed partner delete, so the contact deletion did not
    // outlast it.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_company_fz")).toInt(), 3);
    StopFailingWrites(db(), QStringLiteral("stop"), QStringLiteral("t_company_info"));
    DeletePartner(db(), id);
    EXPECT_FALSE(LoadPartner(db(), id));
    // Only keep's contact is left: the delete removed exactly the contacts of id.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_company_fz")).toInt(), 1);
    EXPECT_TRUE(LoadPartner(db(), keep));
}

// A partner with open bills or an open balance stays, its contacts too; the refusal says how
// many bills are open. Settled business alone does not keep a partner.
TEST_F(PartnersTest, DeleteIsRefusedWhileBillsOrBalancesAreOpen)
{
    // Case 1: two payable bills and one receivable bill are counted as 3 in the refusal, and both
    // open totals are shown to two decimals. Case 2: with no bills, a negative open receivable
    // still refuses the delete. Case 3: one bill alone refuses it, and the figures shown follow
    // yswjs, not amountys. Case 4: 0.004 is below a cent, so the partner is deleted.
    const struct {
        const char* setup;  // :c is the partner
        int payableBills, receivableBills;
        const char* refusal;  // nullptr: deleted
    } cases[] = {
        {"update t_company_info set amountyf=30, yfyjs=10, yfwjs=20, amountys=10, yswjs=10 where companyid=:c", 2, 1,
         "往来单位\"甲\"还有3张未结票据（应付未结算20.00，应收未结算10.00），请结清后再删除"},
        {"update t_company_info set amountys=-5, yswjs=-5 where companyid=:c", 0, 0,
         "往来单位\"甲\"还有未结算余额（应付未结算0.00，应收未结算-5.00），请结清后再删除"},
        {"update t_company_info set amountys=8, yswjs=0 where companyid=:c", 0, 1,
         "往来单位\"甲\"还有1张未结票据（应付未结算0.00，应收未结算0.00），请结清后再删除"},
        {"update t_company_info set amountyf=100, yfyjs=100, yfwjs=0.004 where companyid=:c", 0, 0, nullptr},
        // Money is open in whole cents: a cent on the partner's open total is open money, bill
        // or none.
        {"update t_company_info set amountyf=300, yfyjs=299.99, yfwjs=0.01 where companyid=:c", 0, 0,
         "往来单位\"甲\"还有未结算余额（应付未结算0.01，应收未结算0.00），请结清后再删除"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setup);
        // Each pass adds 甲 again and gives it one contact. The cleanup at the end of the pass
        // keeps this add free of a name clash and leaves no bills over from the pass before.
        const int id = add(QStringLiteral("甲"));
        PartnerContact contact;
        contact.companyid = id;
        AddPartnerContact(db(), contact);
        db().exec(QString::fromUtf8(c.setup), {{QStringLiteral(":c"), id}});
        for (int i = 0; i < c.payableBills; ++i)
            openBill("t_yfjs_detail", id, QStringLiteral("甲"));
        for (int i = 0; i < c.receivableBills; ++i)
            openBill("t_ysjs_detail", id, QStringLiteral("甲"));
        // Another partner's bills do not count.
        openBill("t_yfjs_detail", id + 100, QStringLiteral("乙"));

        // CheckPartnerDelete and DeletePartner must give the same refusal text. An empty QString
        // means the delete is allowed.
        EXPECT_EQ(CheckPartnerDelete(db(), id).refusal, c.refusal ? QString::fromUtf8(c.refusal) : QString());
        const EntryCheck done = DeletePartner(db(), id);
        EXPECT_EQ(done.allowed, c.refusal == nullptr);
        EXPECT_EQ(done.refusal, c.refusal ? QString::fromUtf8(c.refusal) : QString());
        // The partner and its single contact stay exactly when the delete is refused.
        EXPECT_EQ(LoadPartner(db(), id).has_value(), c.refusal != nullptr);
        EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_company_fz where companyid=:c"), {{QStringLiteral(":c"), id}})
                      .toInt(),
                  c.refusal ? 1 : 0);
        EXPECT_FALSE(db().inTransaction());
        // Emptying these tables stops rows of one case from counting as open bills or balances in
        // the next case.
        for (const char* t : {"t_company_info", "t_company_fz", "t_yfjs_detail", "t_ysjs_detail", "t_bill_header"})
            db().exec(QStringLiteral("delete from %1").arg(QLatin1String(t)));
    }
    // An unknown id is answered with a refusal rather than an exception.
    EXPECT_EQ(DeletePartner(db(), 4242).refusal, QStringLiteral("该单位已经不存在！"));
}

TEST_F(PartnersTest, ContactEntries)
{
    const int id = add(QStringLiteral("甲"));
    PartnerContact c;
    c.companyid = id;
    c.company = QStringLiteral(" 甲 ");
    c.bgdh = QStringLiteral(" 0757-1 ");
    c.bm = QStringLiteral("销售部");
    // Stored values are trimmed: " 甲 " becomes "甲" and " 0757-1 " becomes "0757-1".
    const int e1 = AddPartnerContact(db(), c);
    const int e2 = AddPartnerContact(db(), c);  // a second 保存 stores another
    EXPECT_NE(e1, e2);
    PartnerContact m = *LoadPartnerContact(db(), e1);
    EXPECT_EQ(m.company, QStringLiteral("甲"));
    EXPECT_EQ(m.bgdh, QStringLiteral("0757-1"));
    // The changes to companyid and company are expected not to stick. The checks below find the
    // owner and company as first stored, while yddh and zw are written.
    m.companyid = 77;
    m.company = QStringLiteral("别");
    m.yddh = QStringLiteral("139");
    m.zw = QStringLiteral("经理");
    ModifyPartnerContact(db(), m);
    m = *LoadPartnerContact(db(), e1);
    EXPECT_EQ(m.companyid, id);
    EXPECT_EQ(m.company, QStringLiteral("甲"));
    EXPECT_EQ(m.yddh, QStringLiteral("139"));
    EXPECT_EQ(m.zw, QStringLiteral("经理"));

    const ListSql mine = PartnerContactsOf(id);
    Query q(db(), mine.sql);
    q.bind(mine.params).exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.str(QStringLiteral("name")), QStringLiteral("甲"));  // 联系人 shows the entry's name
    DeletePartnerContact(db(), e2);
    EXPECT_FALSE(LoadPartnerContact(db(), e2));
}

TEST_F(PartnersTest, SearchesOfTheList)
{
    add(QStringLiteral("佛山陶瓷"), QStringLiteral("全部"), QStringLiteral("广东"), QStringLiteral("工商银行"));
    add(QStringLiteral("山东瓷砖"), QStringLiteral("全部"), QStringLiteral("山东"), QStringLiteral("农业银行"));
    // This name contains quotes. The Name case below shows the search text is matched literally
    // and finds only this partner.
    add(QStringLiteral("x' or '1'='1"));
    const QString fs = QStringLiteral("佛山陶瓷"), sd = QStringLiteral("山东瓷砖");
    struct Case {
        PartnerSearch mode;
        bool fuzzy;
        const char* text;
        QStringList expect;
    };
    // Pinyin fuzzy matches any part of pym regardless of case: "S" is found in both "fstc" and
    // "sdcz". An exact match needs the whole pym. Code compares whole numbers, and text that is
    // not a number matches nothing. Name exact trims blanks. A fuzzy province of "东" matches both
    // 广东 and 山东.
    const Case cases[] = {
        {PartnerSearch::Pinyin, true, "sd", {sd}},
        {PartnerSearch::Pinyin, true, "S", {fs, sd}},
        {PartnerSearch::Pinyin, false, "sdcz", {sd}},
        {PartnerSearch::Pinyin, false, "sd", {}},
        {PartnerSearch::Code, true, "1", {fs}},  // the whole number, also when fuzzy
        {PartnerSearch::Code, false, "2", {sd}},
        {PartnerSearch::Code, true, "", {}},  // 0
        {PartnerSearch::Code, true, "1x", {}},
        {PartnerSearch::Name, true, "山", {fs, sd}},
        {PartnerSearch::Name, false, " 山东瓷砖 ", {sd}},
        {PartnerSearch::Name, true, "' or '1'='1", {QStringLiteral("x' or '1'='1")}},
        {PartnerSearch::Province, true, "东", {fs, sd}},
        {PartnerSearch::Province, false, "广东", {fs}},
        {PartnerSearch::Bank, true, "农业", {sd}},
        {PartnerSearch::Bank, false, "银行", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(list(PartnerListSearch(c.mode, c.fuzzy, QString::fromUtf8(c.text))), c.expect);
    }
    // PartnerListAll returns all three partners, including the one with quotes in its name.
    EXPECT_EQ(list(PartnerListAll()).size(), 3);
    EXPECT_EQ(PartnerSearchModes().size(), 5);
}

TEST_F(PartnersTest, AClassListsItsPartnersAndThoseOfEveryClassBelow)
{
    const CodeTable t = CodeTable::PartnerClasses;
    // 客户 is made under the root through NoParent::UnderAll. 零售客户 goes under 客户, and 供应商 under 全部.
    ASSERT_TRUE(AddCodeNode(db(), t, QStringLiteral("客户"), QString(), QString(), NoParent::UnderAll).changed());
    ASSERT_TRUE(AddCodeNode(db(), t, QStringLiteral("零售客户"), QStringLiteral("客户"), QString()).changed());
    ASSERT_TRUE(AddCodeNode(db(), t, QStringLiteral("供应商"), QStringLiteral("全部"), QString()).changed());
    ASSERT_TRUE(AddCodeNode(db(), t, QStringLiteral("外部"), QStringLiteral("无"), QString()).changed());  // a root of its own
    add(QStringLiteral("甲"), QStringLiteral("客户"));
    add(QStringLiteral("乙"), QStringLiteral("零售客户"));
    add(QStringLiteral("丙"), QStringLiteral("供应商"));
    add(QStringLiteral("丁"), QStringLiteral("外部"));
    // The class 无此类 is not in the tree, so 戊 appears in none of the lists checked below.
    add(QStringLiteral("戊"), QStringLiteral("无此类"));
    // A class lists its own partners and those of its subclasses, in the order they were added. 全部
    // does not reach 丁 under the separate root 外部.
    EXPECT_EQ(list(PartnerListOfClass(QStringLiteral("客户"))), (QStringList{QStringLiteral("甲"), QStringLiteral("乙")}));
    EXPECT_EQ(list(PartnerListOfClass(QStringLiteral("全部"))),
              (QStringList{QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")}));
    EXPECT_EQ(list(PartnerListOfClass(QStringLiteral("零售客户"))), QStringList{QStringLiteral("乙")});
}

// A fixed partner is found by its name, or made with its class: a class that stands
// anywhere in the tree is taken as it is (no second root), a missing one goes under the root
// "全部"; no remark leaves bz empty. Outside a posting's transaction nothing is made.
TEST_F(PartnersTest, FixedPartnersAreFoundOrMadeWithTheirClass)
{
    auto count = [this](const QString& sql) { return db().scalar(sql).toInt(); };
    const int existing = add(QStringLiteral("散客"));
    // The class 陶瓷厂 sits two levels down, under 厂家, which is under 全部. The partner made at 425
    // uses it.
    db().exec(QStringLiteral("insert into t_kh_class(khmc,parentname,IsBase) values('厂家','全部',0),('陶瓷厂','厂家',0)"));
    // Outside a transaction the call throws and creates nothing.
    EXPECT_THROW(EnsureFixedPartner(db(), {QStringLiteral("临时往来单位"), QStringLiteral("期初新增"), std::nullopt}), Error);

    Transaction t(db());
    // An existing name returns its id unchanged. The requested class 销售商 is not created.
    EXPECT_EQ(EnsureFixedPartner(db(), {QStringLiteral("散客"), QStringLiteral("销售商"), std::nullopt}), existing);
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_kh_class where khmc='销售商'")), 0);

    const qint64 made = EnsureFixedPartner(db(), {QStringLiteral("临时往来单位"), QStringLiteral("陶瓷厂"), std::nullopt});
    EXPECT_EQ(made, existing + 1);
    // 期初新增 is not in the tree, so it is made under 全部 with IsBase 0. The remark 勿删 is stored in
    // bz.
    const qint64 other = EnsureFixedPartner(db(), {QStringLiteral("账户往来"), QStringLiteral("期初新增"), QStringLiteral("勿删")});
    EXPECT_EQ(other, existing + 2);
    t.commit();

    // After both creations there is exactly one 全部 row, so no second root was made.
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_kh_class where khmc='全部'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_kh_class where khmc='陶瓷厂' and parentname='厂家'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_kh_class where khmc='期初新增' and parentname='全部' and IsBase=0")), 1);
    Query q(db(), QStringLiteral("select companyinfo, khmc, pym, bz from t_company_info where companyid in (:a,:b) order by companyid"));
    q.bind(QStringLiteral(":a"), made).bind(QStringLiteral(":b"), other).exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.str(QStringLiteral("khmc")), QStringLiteral("陶瓷厂"));
    // pym follows the same first-letter rule: lin shi wang lai dan wei gives "lswldw".
    EXPECT_EQ(q.str(QStringLiteral("pym")), QStringLiteral("lswldw"));
    EXPECT_TRUE(q.isNull(QStringLiteral("bz")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.str(QStringLiteral("khmc")), QStringLiteral("期初新增"));
    EXPECT_EQ(q.str(QStringLiteral("pym")), QStringLiteral("zhwl"));
    EXPECT_EQ(q.str(QStringLiteral("bz")), QStringLiteral("勿删"));
}

TEST_F(PartnersTest, PickerModesAndTheirOpeners)
{
    // Each mode that can pick a partner maps to the name of its opener and to the partner box
    // cxtxtdt1. Modes 0, 2, 15 and -1 are absent and pick nothing.
    const std::pair<int, const char*> openers[] = {
        {1, "Tt_buy_rk"}, {3, "Tt_buy_th"}, {4, "Tt_sale_ck"}, {5, "Tt_sale_th"}, {6, "Tt_sale_dd"},
        {7, "Tt_buy_dd"}, {8, "Tt_yd_rk"},  {9, "Tt_yd_ck"},   {10, "Tt_dwjr"},   {11, "Tt_dwjc"},
        {12, "Tt_qtsr"},  {13, "Tt_qtzc"},  {14, "Tt_bill_zk"},
    };
    for (const auto& [mode, opener] : openers) {
        const PartnerPickTarget t = PartnerPickTargetOf(mode);
        EXPECT_EQ(t.opener, QLatin1String(opener)) << mode;
        EXPECT_EQ(t.partnerBox, QStringLiteral("cxtxtdt1")) << mode;
        EXPECT_TRUE(CompanyModePicks(mode));
    }
    for (int mode : {0, 2, 15, -1})
        EXPECT_FALSE(CompanyModePicks(mode)) << mode;

    // Changing anything from a picker needs 客户管理; the menu's list checked it already.
    db().exec(QStringLiteral("insert into t_user_info(userid,name) values(5,'店员')"));
    Session clerk;
    clerk.userid = 5;
    // List mode is allowed without any right. SaleCk is refused until a t_user_qx row grants 客户管理
    // to userid 5.
    EXPECT_TRUE(CheckPartnerMaintenance(db(), clerk, CompanyPickerMode::List).allowed);
    const EntryCheck c = CheckPartnerMaintenance(db(), clerk, CompanyPickerMode::SaleCk);
    EXPECT_FALSE(c.allowed);
    EXPECT_EQ(c.refusal, QStringLiteral("您没有[客户管理]权限，请联系系统管理赋予权限"));
    db().exec(QStringLiteral("insert into t_user_qx(userid,qxmc) values(5,'客户管理')"));
    EXPECT_TRUE(CheckPartnerMaintenance(db(), clerk, CompanyPickerMode::SaleCk).allowed);
}
