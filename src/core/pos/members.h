#pragma once
// Member cards (t_member): a unique card number, personal data, a level with the copy of
// its discount, points, the wallet and counters. The member list, its search and birthday
// view, the card editor's checks, and what the member picker hands back to the till and
// the retail return screen.

#include "core/data/db.h"
#include "core/masterdata/employees.h"  // ListSql
#include "core/reportdef/search.h"

#include <QDate>
#include <QString>
#include <QVector>
#include <optional>

namespace syt::pos {

// Open modes of the member list Tt_member.
enum class MemberPickerMode { Manage = 1, Pos = 2, PosReturn = 3 };
// Open modes of the card editor Tt_member_wh.
enum class MemberEditMode { Add = 1, Change = 2 };

struct Member {
    int memberid = 0;
    QString card;
    QString member;
    QString pym;
    QString sex;
    int age = 0;
    QDate csrq;  // invalid: none
    QString sfz, sj, dh, address;
    QDate jdrq;
    QString hydj;
    double djzk = 0;
    bool ty = false;
    QString bz;
    // Counters, moved by the till and the member operations only; empty reads as 0.
    int xfcs = 0;
    int czcs = 0;
    double jf = 0;
    double ydjf = 0;
    double dzqb = 0;
};

std::optional<Member> LoadMember(Db& db, int memberid);
// The card with that number (trimmed, letter case ignored); none for a blank number.
std::optional<Member> FindMemberByCard(Db& db, const QString& card);

struct MemberSaveResult {
    enum Status { Saved, MissingCard, MissingLevel, CardTaken };
    Status status = Saved;
    QString message;  // the box to show
    int memberid = 0;
    bool ok() const { return status == Saved; }
};

// A new card: the next member id, the name plain (PlainName, core/util/names.h) and pym from
// it, jdrq today, every text trimmed; the counters start at 0. Refused when the card number
// is blank, the level is blank, or another card (a stopped one too) has the number.
MemberSaveResult AddMember(Db& db, const Member& m, const QDate& today);
// Rewrites card m.memberid except its id and counters, jdrq today. The card number must
// stay unique, as every lookup by card number would otherwise find either card.
MemberSaveResult ChangeMember(Db& db, const Member& m, const QDate& today);
// Only the card's row: its log rows and bills keep the card number.
void DeleteMember(Db& db, int memberid);

// "确定删除会员:" + name + "吗？"
QString MemberDeleteQuestion(const QString& name);
// "会员" + name + "新增成功"
QString MemberAddedText(const QString& name);

// The member list.
ListSql MemberListAll();
// The search field combo: captions and the columns they search, in combo order.
const QVector<reports::SearchKey>& MemberSearchFields();
// The cards whose field (index into MemberSearchFields) contains (fuzzy) or equals (exact)
// the trimmed text. A field out of range lists nothing.
ListSql MemberSearch(int field, bool fuzzy, const QString& text);
// The picker's list: cards whose name, card number, mobile, identity number or initials
// contain the caller's member text (trimmed); every card for an empty text.
ListSql MemberPickerList(const QString& filter);
// Cards whose birthday falls, by month and day, on today or the next two days.
ListSql MemberBirthdays(const QDate& today);

// What the picker writes into its caller's boxes, in this order: 会员, 等级, 卡号, 积分
// (general format), 折扣 (the card's copy of the level discount, general format).
struct MemberPick {
    QString member;
    QString hydj;
    QString card;
    QString jf;
    QString djzk;
};
MemberPick PickOf(const Member& m);

// "会员卡" + card + "已经停用": the picker and the member operations refuse a stopped card.
QString StoppedCardText(const QString& card);
// A pick from an empty list.
QString EmptyMemberPickText();

}  // namespace syt::pos
