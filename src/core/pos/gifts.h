#pragma once
// Gifts (t_zp_detail) and the redemption of points for a gift: the card loses the points
// and counts them as redeemed, the log records the redemption and the gift counts the
// pieces handed out and their cost, all in one transaction.

#include "core/data/db.h"
#include "core/masterdata/employees.h"  // ListSql

#include <QDateTime>
#include <QString>
#include <optional>

namespace syt::pos {

// Open modes of the redemption dialog Tt_member_zp, the gift list Tt_zp_detail and the
// gift editor Tt_zp_wh.
enum class PointsRedeemMode { MemberList = 1, Pos = 2 };
enum class GiftPickerMode { Pick = 1 };
enum class GiftEditMode { Add = 1, Change = 2 };

struct Gift {
    int id = 0;  // ID of t_zp_detail
    QString zpmc;
    double xfjf = 0;  // points asked for one gift
    double cb = 0;    // cost of one gift
    double ydsl = 0;  // redeemed so far (the redemption moves it)
    double cbje = 0;  // their cost
};

std::optional<Gift> LoadGift(Db& db, int id);

struct GiftSaveResult {
    enum Status { Saved, MissingName, BadPoints, BadCost };
    Status status = Saved;
    QString message;
    int id = 0;
    bool ok() const { return status == Saved; }
};

// Name (trimmed), points and cost; the redeemed counts are never written here. Points and
// cost must be numbers the books hold (NumberInRange).
GiftSaveResult AddGift(Db& db, const Gift& g);
GiftSaveResult ChangeGift(Db& db, const Gift& g);
void DeleteGift(Db& db, int id);
QString GiftDeleteQuestion(const QString& name);  // "确定删除赠品:" + name + "吗？"

ListSql GiftListAll();

// The redemption's card lookup: the messages for a blank and an unknown card number.
QString RedeemCardBlankText();    // 请输入检查会员卡号
QString RedeemCardUnknownText();  // 请检查会员卡号输入是否正确
QString RedeemFailedText();       // 兑换失败！
QString RedeemWaitText();         // 正在处理兑换数据！请稍候...

struct Redemption {
    QString card;
    QString gift;         // the name as typed or picked
    double points = 0;    // the points of the whole redemption (not per piece)
    double quantity = 1;  // pieces handed out
};

struct RedeemResult {
    enum Status { Done, MissingGift, BadPoints, BadQuantity, CardMissing };
    Status status = Done;
    QString message;
    bool ok() const { return status == Done; }
};

// Takes the points from the card (which may go below 0 points), raises
// its redeemed points, logs the redemption and, when a gift of that name exists (the first
// one), adds the pieces and their cost to it. A name typed by hand changes no gift. Points
// and pieces that are no numbers the books hold are refused. Database errors throw;
// nothing is then stored.
RedeemResult RedeemGift(Db& db, const Redemption& r, int userid, const QDateTime& now);

}  // namespace syt::pos
