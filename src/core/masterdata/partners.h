#pragma once
// Trading partners: suppliers and customers alike live in t_company_info, told apart only by
// their class (t_kh_class); t_company_fz holds their contact entries. Documents, vouchers and
// postings find a partner by its name (companyinfo), so names are unique (letter case
// ignored). A rename carries the new name into the partner's open bills (t_yfjs_detail,
// t_ysjs_detail) in the same transaction; posted documents keep the partner's id.

#include "core/data/db.h"
#include "core/masterdata/listsql.h"
#include "core/shell/rights.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace syt {

struct Partner {
    int companyid = 0;
    QString companyinfo;  // 单位名称
    QString khmc;         // 类别, a partner class
    QString pym;          // made from the name on every save
    QString address, khh, zh, khxm, sh, sf, bz;
};

std::optional<Partner> LoadPartner(Db& db, int companyid);
// The partner of that name (letter case ignored), as the document screens find it.
std::optional<Partner> FindPartnerByName(Db& db, const QString& name);

struct PartnerSaveResult {
    enum Status { Saved, MissingName, MissingClass, NameTaken, Gone };
    Status status = Saved;
    QString message;     // the box to show; empty when saved
    int companyid = 0;   // the saved row
    bool ok() const { return status == Saved; }
};

// The required fields, in the order they are checked: name, class.
PartnerSaveResult CheckPartnerRequired(const Partner& p);
// A new partner (also a copy of another) with the next partner id; texts stored trimmed, the
// name plain (PlainName, core/util/names.h), pym made from it, balances empty. Refused when the name is taken.
PartnerSaveResult AddPartner(Db& db, const Partner& p);
// Rewrites partner p.companyid but its id and balances, refused when another partner has the
// name or when the partner is no longer there; a new name goes into the partner's open bills of both sides in the same transaction.
// Contact entries keep the name they were made with.
PartnerSaveResult ModifyPartner(Db& db, const Partner& p);
// A partner with open bills or an open balance (应付 or 应收 未结算 not 0.00) is not deleted:
// its bills could never be settled again. The refusal names how many bills are open.
EntryCheck CheckPartnerDelete(Db& db, int companyid);
// Removes the partner and its contact entries in one transaction, checked again there; a
// refusal removes nothing and is returned. Throws DbError and removes nothing then.
// Documents and ledgers keep the id.
EntryCheck DeletePartner(Db& db, int companyid);

// A partner the postings book against by itself (the opening stock's "期初新增", the
// transfers' "临时往来单位", the vouchers' "账户往来", the till's walk-in customer): its name,
// its class (a child of the root "全部") and its remark (none: left empty).
struct FixedPartner {
    QString name;
    QString khmc;
    std::optional<QString> bz;
};
// The companyid of the partner of that name; when there is none it is made with the next
// partner id and its search code, and its class first when missing (the root too). Runs
// inside the caller's transaction, so the new partner stands or falls with the posting.
qint64 EnsureFixedPartner(Db& db, const FixedPartner& partner);

// Contact entries of a partner.
struct PartnerContact {
    int id = 0;  // ID of t_company_fz
    int companyid = 0;
    QString company;  // the partner's name when the entry was made
    QString bgdh, yddh, czdh, zzdh, email, bm, zw, bz;
};

std::optional<PartnerContact> LoadPartnerContact(Db& db, int id);
// Stores a new entry (texts trimmed) and returns its ID.
int AddPartnerContact(Db& db, const PartnerContact& c);
// Rewrites bgdh to bz of entry c.id; partner and name stay.
void ModifyPartnerContact(Db& db, const PartnerContact& c);
void DeletePartnerContact(Db& db, int id);

// Searches of the partner list, in the order of the search-mode box.
enum class PartnerSearch { Pinyin = 0, Code = 1, Name = 2, Province = 3, Bank = 4 };
QStringList PartnerSearchModes();

ListSql PartnerListAll();
// A text that is no whole number finds no partner by 代号; an empty one looks for 0.
ListSql PartnerListSearch(PartnerSearch mode, bool fuzzy, const QString& text);
// The partners of a class and of every class below it.
ListSql PartnerListOfClass(const QString& khmc);
// Contact entries; the 联系人 column (name) shows the name the entry was made with.
ListSql PartnerContactsOf(int companyid);
ListSql AllPartnerContacts();

// The partner picker's open modes: 2 is the list of the menu (no picking), every other
// mode is a picker for the screen named.
enum class CompanyPickerMode {
    BuyRk = 1,
    List = 2,  // 客户管理
    BuyTh = 3,
    SaleCk = 4,
    SaleTh = 5,
    SaleDd = 6,
    BuyDd = 7,
    YdRk = 8,
    YdCk = 9,
    Dwjr = 10,
    Dwjc = 11,
    Qtsr = 12,
    Qtzc = 13,
    BillZk = 14,
};

// What the picker hands back. Openers put companyinfo into their partner box and find the
// partner by it when they post.
struct PartnerChoice {
    int companyid = 0;
    QString companyinfo;
    QString khmc;
};

// Per mode: the opener and its partner box (cxtxtdt1 everywhere). Mode 2 and unknown modes
// pick nothing (empty opener).
struct PartnerPickTarget {
    QString opener;
    QString partnerBox;
};
PartnerPickTarget PartnerPickTargetOf(int mode);
bool CompanyModePicks(int mode);

struct Session;
// Changing partners, contacts or partner classes from a picker needs the right 客户管理, as
// the menu's list does (which checked it before opening).
EntryCheck CheckPartnerMaintenance(Db& db, const Session& session, CompanyPickerMode mode);

}  // namespace syt
