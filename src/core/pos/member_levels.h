#pragma once
// Member levels (t_member_dj): a name, a points figure shown only, and the discount the
// till gives the level's cards when the level's discount is enabled. Cards carry the level
// by name and a copy of its discount (t_member.hydj, djzk); changing a level changes no card.

#include "core/data/db.h"

#include <QString>
#include <optional>

namespace syt::pos {

// Open modes of the level list Tt_member_dj.
enum class MemberLevelMode { Maintain = 1, Pick = 2 };
// Open modes of the level editor Tt_member_dj_wh.
enum class MemberLevelEditMode { Add = 0, Change = 1 };

struct MemberLevel {
    int id = 0;  // ID of t_member_dj
    QString hydj;
    double djjf = 0;
    int djzk = 0;
    bool zkqy = false;
    QString bz;
};

std::optional<MemberLevel> LoadMemberLevel(Db& db, int id);

struct LevelSaveResult {
    enum Status { Saved, MissingName, BadPoints, DiscountOutOfRange };
    Status status = Saved;
    QString message;  // the box to show; empty when saved
    int id = 0;
    bool ok() const { return status == Saved; }
};

// The name is stored trimmed, the remark as typed. Names need not be unique. An enabled
// discount outside 1..100 is refused: 0 would give the level's goods away, above 100
// overcharge; a level whose discount is not enabled may keep any, 0 among them.
LevelSaveResult AddMemberLevel(Db& db, const MemberLevel& level);
LevelSaveResult ChangeMemberLevel(Db& db, const MemberLevel& level);
// Cards of the level keep its name and their copy of the discount.
void DeleteMemberLevel(Db& db, int id);

// "确定删除会员等级"<name>"信息吗?"
QString MemberLevelDeleteQuestion(const QString& name);
// The editor's check box, which tells the user what the switch does at the till.
QString LevelDiscountSwitchText();

// Every level, in table order.
QString MemberLevelListSql();

// What the level picker hands to the card editor: 等级 and 等级折扣.
struct LevelPick {
    QString hydj;
    int djzk = 0;
};

// The till's price of a goods for a member card: with the card's level found and its
// discount enabled, the level's current discount of the retail price (零售价) rounded to the
// cent; otherwise the member price (会员价), 0 when the goods has none. Nothing when the
// card is blank or unknown: the till then prices by its price strategy.
std::optional<double> MemberLinePrice(Db& db, const QString& card, int goodsid);

}  // namespace syt::pos
