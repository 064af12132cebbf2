/*
 * Reads and saves trading partners (t_company_info) and their contact rows (t_company_fz), and
 * builds the list statements of the partner screen. Saves first normalize the name and check the
 * required fields. Then, inside a transaction, they refuse a name held by another partner before
 * writing, and a rename also rewrites the name on the payable and receivable bills. Deletion
 * re-checks open bills and balances inside its own transaction. The list functions return ListSql
 * statements with params for the grid to run, and EnsureFixedPartner creates a named partner and
 * its class on demand within the caller's transaction.
 */
#include "core/masterdata/partners.h"

#include "core/masterdata/codetree.h"
#include "core/shell/keys.h"
#include "core/shell/session.h"
#include "core/util/names.h"
#include "core/util/numbers.h"
#include "core/util/pinyin.h"
#include "core/util/search.h"

#include <iterator>

namespace syt {

namespace {

// The column list shared by the loaders and the list statements; partnerOf reads only part of it.
const QString kColumns = QStringLiteral(
    "select companyid, companyinfo, khmc, pym, address, khh, zh, khxm, sh, sf, name, bz, "
    "amountyf, yfyjs, yfwjs, amountys, ysyjs, yswjs from t_company_info");
const QString kOrder = QStringLiteral(" order by companyid");
// A contact whose name is empty or null shows the company name instead.
const QString kContactColumns = QStringLiteral(
    "select ID, companyid, company, coalesce(nullif(name,''), company) as name, bgdh, yddh, czdh, zzdh, email, bm, zw, "
    "bz from t_company_fz");

// Builds a refusing result; CheckPartnerRequired and checkTaken return a default result when
// nothing refuses, which callers test with ok().
PartnerSaveResult refusal(PartnerSaveResult::Status s, const QString& message)
{
    PartnerSaveResult r;
    r.status = s;
    r.message = message;
    return r;
}

// Reads the partner fields from the current row; name and the amount columns of kColumns are not
// taken.
Partner partnerOf(const Query& q)
{
    Partner p;
    p.companyid = q.toInt(QStringLiteral("companyid"));
    p.companyinfo = q.str(QStringLiteral("companyinfo"));
    p.khmc = q.str(QStringLiteral("khmc"));
    p.pym = q.str(QStringLiteral("pym"));
    p.address = q.str(QStringLiteral("address"));
    p.khh = q.str(QStringLiteral("khh"));
    p.zh = q.str(QStringLiteral("zh"));
    p.khxm = q.str(QStringLiteral("khxm"));
    p.sh = q.str(QStringLiteral("sh"));
    p.sf = q.str(QStringLiteral("sf"));
    p.bz = q.str(QStringLiteral("bz"));
    return p;
}

// Another partner (not companyid) of the same name refuses the save.
PartnerSaveResult checkTaken(Db& db, const QString& name, int companyid)
{
    // Looks in t_company_info_detail; excluding companyid lets a partner keep its own name, and
    // AddPartner passes 0.
    Query q(db, QStringLiteral("select companyinfo from t_company_info_detail where companyinfo=:a and companyid<>:id"));
    q.bind(QStringLiteral(":a"), name).bind(QStringLiteral(":id"), companyid).exec();
    if (q.next())
        return refusal(PartnerSaveResult::NameTaken,
                       QStringLiteral("\"") + q.str(QStringLiteral("companyinfo")) + QStringLiteral("\"已经存在,请重新输入"));
    return {};
}

// Every value is trimmed, and pym is recomputed from the trimmed name, so each save refreshes it.
Params partnerParams(const Partner& p)
{
    const QString name = p.companyinfo.trimmed();
    return {{QStringLiteral(":companyinfo"), name},       {QStringLiteral(":khmc"), p.khmc.trimmed()},
            {QStringLiteral(":pym"), PinyinInitials(name)}, {QStringLiteral(":address"), p.address.trimmed()},
            {QStringLiteral(":khh"), p.khh.trimmed()},       {QStringLiteral(":zh"), p.zh.trimmed()},
            {QStringLiteral(":khxm"), p.khxm.trimmed()},     {QStringLiteral(":sh"), p.sh.trimmed()},
            {QStringLiteral(":sf"), p.sf.trimmed()},         {QStringLiteral(":bz"), p.bz.trimmed()}};
}

Params contactParams(const PartnerContact& c)
{
    return {{QStringLiteral(":bgdh"), c.bgdh.trimmed()},   {QStringLiteral(":yddh"), c.yddh.trimmed()},
            {QStringLiteral(":czdh"), c.czdh.trimmed()},   {QStringLiteral(":zzdh"), c.zzdh.trimmed()},
            {QStringLiteral(":email"), c.email.trimmed()}, {QStringLiteral(":bm"), c.bm.trimmed()},
            {QStringLiteral(":zw"), c.zw.trimmed()},       {QStringLiteral(":bz"), c.bz.trimmed()}};
}

}  // namespace

std::optional<Partner> LoadPartner(Db& db, int companyid)
{
    Query q(db, kColumns + QStringLiteral(" where companyid=:a"));
    q.bind(QStringLiteral(":a"), companyid).exec();
    if (!q.next())
        return std::nullopt;
    return partnerOf(q);
}

// When several partners share the name, the one with the lowest companyid comes first.
std::optional<Partner> FindPartnerByName(Db& db, const QString& name)
{
    Query q(db, kColumns + QStringLiteral(" where companyinfo=:a") + kOrder);
    q.bind(QStringLiteral(":a"), name.trimmed()).exec();
    if (!q.next())
        return std::nullopt;
    return partnerOf(q);
}

// The name is checked before the class, so only the first missing field is reported.
PartnerSaveResult CheckPartnerRequired(const Partner& p)
{
    if (p.companyinfo.trimmed().isEmpty())
        return refusal(PartnerSaveResult::MissingName, QStringLiteral("请输入单位名称"));
    if (p.khmc.trimmed().isEmpty())
        return refusal(PartnerSaveResult::MissingClass, QStringLiteral("请输入客户类别"));
    return {};
}

// The name is made plain before the checks. The name test, the new id and the insert run in one
// transaction, and a refusal returns before commit.
PartnerSaveResult AddPartner(Db& db, const Partner& given)
{
    Partner p = given;
    p.companyinfo = PlainName(p.companyinfo);
    PartnerSaveResult r = CheckPartnerRequired(p);
    if (!r.ok())
        return r;
    Transaction t(db);
    r = checkTaken(db, p.companyinfo.trimmed(), 0);
    if (!r.ok())
        return r;
    const int id = NextCompanyId(db);
    Params params = partnerParams(p);
    params << std::pair{QStringLiteral(":id"), QVariant(id)};
    db.exec(QStringLiteral("insert into t_company_info(companyid,companyinfo,khmc,pym,address,khh,zh,khxm,sh,sf,bz) "
                           "values(:id,:companyinfo,:khmc,:pym,:address,:khh,:zh,:khxm,:sh,:sf,:bz)"),
            params);
    t.commit();
    r.companyid = id;
    return r;
}

// Same steps as AddPartner, updating by companyid; zero rows changed means the partner was deleted
// meanwhile.
PartnerSaveResult ModifyPartner(Db& db, const Partner& given)
{
    Partner p = given;
    p.companyinfo = PlainName(p.companyinfo);
    PartnerSaveResult r = CheckPartnerRequired(p);
    if (!r.ok())
        return r;
    Transaction t(db);
    r = checkTaken(db, p.companyinfo.trimmed(), p.companyid);
    if (!r.ok())
        return r;
    Params params = partnerParams(p);
    params << std::pair{QStringLiteral(":id"), QVariant(p.companyid)};
    if (db.exec(QStringLiteral("update t_company_info set companyinfo=:companyinfo,khmc=:khmc,pym=:pym,address=:address,"
                               "khh=:khh,zh=:zh,khxm=:khxm,sh=:sh,sf=:sf,bz=:bz where companyid=:id"),
                params)
        == 0)
        return refusal(PartnerSaveResult::Gone, QStringLiteral("该单位已经不存在！"));
    // Bills carry a copy of the partner name and are rewritten to the new one within the same
    // transaction.
    const Params bills{{QStringLiteral(":a"), p.companyinfo.trimmed()}, {QStringLiteral(":id"), p.companyid}};
    db.exec(QStringLiteral("update t_ysjs_detail set companyinfo=:a where companyid=:id"), bills);
    db.exec(QStringLiteral("update t_yfjs_detail set companyinfo=:a where companyid=:id"), bills);
    t.commit();
    r.companyid = p.companyid;
    return r;
}

// Refuses when the partner has any payable or receivable bill, or when either stored open total is
// not zero as Money. The message names the bill count when there are bills, otherwise the open
// balance, and shows both totals with two decimals.
EntryCheck CheckPartnerDelete(Db& db, int companyid)
{
    // Money is open where a bill is, or where the open totals hold a cent (a voucher's).
    Query q(db, QStringLiteral("select companyinfo, coalesce(yfwjs,0) as yf, coalesce(yswjs,0) as ys, "
                               "(select count(*) from t_yfjs_detail where companyid=:a) + "
                               "(select count(*) from t_ysjs_detail where companyid=:a) as bills "
                               "from t_company_info where companyid=:a"));
    q.bind(QStringLiteral(":a"), companyid).exec();
    if (!q.next())
        return EntryCheck::refuse(QStringLiteral("该单位已经不存在！"));
    const double yf = q.dbl(QStringLiteral("yf"));
    const double ys = q.dbl(QStringLiteral("ys"));
    const int bills = q.toInt(QStringLiteral("bills"));
    if (bills == 0 && Money::FromStored(yf).isZero() && Money::FromStored(ys).isZero())
        return EntryCheck::allow();
    const QString open = bills > 0 ? QStringLiteral("还有%1张未结票据").arg(bills) : QStringLiteral("还有未结算余额");
    return EntryCheck::refuse(QStringLiteral("往来单位\"%1\"%2（应付未结算%3，应收未结算%4），请结清后再删除")
                                  .arg(q.str(QStringLiteral("companyinfo")), open, FormatFloat(QStringLiteral("0.00"), yf),
                                       FormatFloat(QStringLiteral("0.00"), ys)));
}

// Contacts are deleted before the partner row; on success the allowing check is returned.
EntryCheck DeletePartner(Db& db, int companyid)
{
    const Params p{{QStringLiteral(":a"), companyid}};
    Transaction t(db);
    // Read again under the write lock: a bill posted meanwhile at another workstation counts.
    const EntryCheck check = CheckPartnerDelete(db, companyid);
    if (!check.allowed)
        return check;
    db.exec(QStringLiteral("delete from t_company_fz where companyid=:a"), p);
    db.exec(QStringLiteral("delete from t_company_info where companyid=:a"), p);
    t.commit();
    return check;
}

// Must run in the caller's transaction. It returns the lowest companyid already holding
// partner.name. Otherwise it makes sure the class exists under the root, creating the root first
// when missing, and inserts the partner with a new id.
qint64 EnsureFixedPartner(Db& db, const FixedPartner& partner)
{
    RequireTransaction(db, partner.name);
    const QVariant found = db.scalar(QStringLiteral("select companyid from t_company_info where companyinfo=:a "
                                                    "order by companyid limit 1"),
                                     {{QStringLiteral(":a"), partner.name}});
    if (found.isValid())
        return found.toLongLong();
    const QString root = CodeRootName();
    if (!db.scalar(QStringLiteral("select 1 from t_kh_class where khmc=:b"), {{QStringLiteral(":b"), partner.khmc}}).isValid()) {
        if (!db.scalar(QStringLiteral("select 1 from t_kh_class where khmc=:a and IsBase=1"), {{QStringLiteral(":a"), root}})
                 .isValid())
            db.exec(QStringLiteral("insert into t_kh_class(khmc,parentname,IsBase) values(:a,'',1)"),
                    {{QStringLiteral(":a"), root}});
        db.exec(QStringLiteral("insert into t_kh_class(khmc,parentname,IsBase) values(:b,:a,0)"),
                {{QStringLiteral(":a"), root}, {QStringLiteral(":b"), partner.khmc}});
    }
    const qint64 id = NextCompanyId(db);
    db.exec(QStringLiteral("insert into t_company_info(companyid,companyinfo,khmc,pym,bz) values(:id,:n,:k,:p,:bz)"),
            {{QStringLiteral(":id"), id},
             {QStringLiteral(":n"), partner.name},
             {QStringLiteral(":k"), partner.khmc},
             {QStringLiteral(":p"), PinyinInitials(partner.name)},
             {QStringLiteral(":bz"), partner.bz ? QVariant(*partner.bz) : QVariant()}});
    return id;
}

std::optional<PartnerContact> LoadPartnerContact(Db& db, int id)
{
    Query q(db, QStringLiteral("select * from t_company_fz where ID=:a"));
    q.bind(QStringLiteral(":a"), id).exec();
    if (!q.next())
        return std::nullopt;
    PartnerContact c;
    c.id = q.toInt(QStringLiteral("ID"));
    c.companyid = q.toInt(QStringLiteral("companyid"));
    c.company = q.str(QStringLiteral("company"));
    c.bgdh = q.str(QStringLiteral("bgdh"));
    c.yddh = q.str(QStringLiteral("yddh"));
    c.czdh = q.str(QStringLiteral("czdh"));
    c.zzdh = q.str(QStringLiteral("zzdh"));
    c.email = q.str(QStringLiteral("email"));
    c.bm = q.str(QStringLiteral("bm"));
    c.zw = q.str(QStringLiteral("zw"));
    c.bz = q.str(QStringLiteral("bz"));
    return c;
}

// Returns the new ID from lastInsertId; the company name is trimmed and companyid is stored as
// given.
int AddPartnerContact(Db& db, const PartnerContact& c)
{
    Params p = contactParams(c);
    p << std::pair{QStringLiteral(":companyid"), QVariant(c.companyid)}
      << std::pair{QStringLiteral(":company"), QVariant(c.company.trimmed())};
    db.exec(QStringLiteral("insert into t_company_fz(companyid,company,bgdh,yddh,czdh,zzdh,email,bm,zw,bz) "
                           "values(:companyid,:company,:bgdh,:yddh,:czdh,:zzdh,:email,:bm,:zw,:bz)"),
            p);
    return int(db.lastInsertId());
}

// A modify changes neither companyid nor company.
void ModifyPartnerContact(Db& db, const PartnerContact& c)
{
    Params p = contactParams(c);
    p << std::pair{QStringLiteral(":id"), QVariant(c.id)};
    db.exec(QStringLiteral("update t_company_fz set bgdh=:bgdh,yddh=:yddh,czdh=:czdh,zzdh=:zzdh,email=:email,bm=:bm,"
                           "zw=:zw,bz=:bz where ID=:id"),
            p);
}

void DeletePartnerContact(Db& db, int id)
{
    db.exec(QStringLiteral("delete from t_company_fz where ID=:a"), {{QStringLiteral(":a"), id}});
}

QStringList PartnerSearchModes()
{
    return {QStringLiteral("按[拼音码]"), QStringLiteral("按[代号]"), QStringLiteral("按[单位名称]"),
            QStringLiteral("按[省份]"), QStringLiteral("按[开户银行]")};
}

ListSql PartnerListAll()
{
    return {kColumns + kOrder, {}};
}

// Code mode matches the whole number whether fuzzy or not: an empty text searches 0, and a text
// that is not a number binds -1.
ListSql PartnerListSearch(PartnerSearch mode, bool fuzzy, const QString& text)
{
    const QString t = text.trimmed();
    CheckSearchText(t);
    const QString a = QStringLiteral(":a");
    if (mode == PartnerSearch::Code) {
        // Both modes look for the whole number.
        bool ok = false;
        const qint64 id = (t.isEmpty() ? QStringLiteral("0") : t).toLongLong(&ok);
        return {kColumns + QStringLiteral(" where companyid=:a") + kOrder, {{a, ok ? QVariant(id) : QVariant(-1)}}};
    }
    QString column;
    switch (mode) {
    case PartnerSearch::Pinyin: column = QStringLiteral("pym"); break;
    case PartnerSearch::Name: column = QStringLiteral("companyinfo"); break;
    case PartnerSearch::Province: column = QStringLiteral("sf"); break;
    case PartnerSearch::Bank: column = QStringLiteral("khh"); break;
    // Handled above; listed so the switch covers each enumerator.
    case PartnerSearch::Code: break;
    }
    if (fuzzy)
        return {kColumns + QStringLiteral(" where ") + LikeSql(column, a) + kOrder, {{a, ContainsPattern(t)}}};
    return {kColumns + QStringLiteral(" where %1=:a").arg(column) + kOrder, {{a, t}}};
}

ListSql PartnerListOfClass(const QString& khmc)
{
    return {kColumns + QStringLiteral(" where khmc in ") + CodeSubtreeSelect(CodeTable::PartnerClasses) + kOrder,
            {{QStringLiteral(":node"), khmc}}};
}

ListSql PartnerContactsOf(int companyid)
{
    return {kContactColumns + QStringLiteral(" where companyid=:a order by ID"), {{QStringLiteral(":a"), companyid}}};
}

ListSql AllPartnerContacts()
{
    return {kContactColumns + QStringLiteral(" order by ID"), {}};
}

// Indexed by mode. Null entries (0 and 2) and modes outside the table give an empty target, which
// CompanyModePicks reads as no pick. Example: mode 4 gives Tt_sale_ck.
PartnerPickTarget PartnerPickTargetOf(int mode)
{
    static const char* const openers[] = {
        nullptr,    "Tt_buy_rk", nullptr,   "Tt_buy_th", "Tt_sale_ck", "Tt_sale_th", "Tt_sale_dd", "Tt_buy_dd",
        "Tt_yd_rk", "Tt_yd_ck",  "Tt_dwjr", "Tt_dwjc",   "Tt_qtsr",    "Tt_qtzc",    "Tt_bill_zk",
    };
    if (mode < 1 || mode >= int(std::size(openers)) || !openers[mode])
        return {};
    return {QString::fromLatin1(openers[mode]), QStringLiteral("cxtxtdt1")};
}

bool CompanyModePicks(int mode)
{
    return !PartnerPickTargetOf(mode).opener.isEmpty();
}

// List needs no right; every other mode checks the session user's right by its name.
EntryCheck CheckPartnerMaintenance(Db& db, const Session& session, CompanyPickerMode mode)
{
    if (mode == CompanyPickerMode::List)
        return EntryCheck::allow();
    return CheckRight(db, session.userid, QStringLiteral("客户管理"));
}

}  // namespace syt
