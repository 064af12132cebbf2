#pragma once
// The member operations of Tt_member_cz: recharge, points adjustment, cash reward, points
// conversion and card transfer. Each runs in one transaction with its log row(s), reading
// the card's balances inside it, so two tills never lose each other's change.

#include "core/data/db.h"

#include <QDateTime>
#include <QString>

namespace syt::pos {

enum class MemberMoneyOpMode { Recharge = 1, PointsAdjust = 2, CashReward = 3, PointsConvert = 4, Transfer = 5 };

// The dialog's title and the caption of its input, by mode.
QString MemberMoneyOpTitle(MemberMoneyOpMode mode);
QString MemberMoneyOpInputLabel(MemberMoneyOpMode mode);

struct MemberMoneyOp {
    MemberMoneyOpMode mode = MemberMoneyOpMode::Recharge;
    QString card;        // the card operated on
    double value = 0;    // recharge, adjustment, reward: the amount or points (any sign);
                         // conversion: the points taken
    double money = 0;    // conversion: the amount credited to the wallet
    QString targetCard;  // transfer: the receiving card
};

struct MemberOpResult {
    enum Status { Done, CardMissing, Stopped, BadValue, BadPoints, BadMoney, TargetMissing, SameCard };
    Status status = Done;
    QString message;  // the box to show; empty for Done and CardMissing (nothing happens)
    bool ok() const { return status == Done; }
};

// Runs the operation for the operator userid at now. Recharge: wallet + value, one more
// recharge. Adjustment: points + value. Reward: wallet + value. Conversion: points − value,
// wallet + money, both above 0. Transfer: the card's points and wallet, as stored when the
// transfer runs, move to the target card and the card keeps 0; two log rows. A stopped
// card, a transfer to the same card and a target that does not exist are refused, and so is
// a figure that is no number the books hold (BadValue for the recharge, adjustment and
// reward; NaN is how a screen hands over a box that holds none), and money for the wallet
// (recharge, reward, conversion) with a fraction of a cent.
// Database errors throw; nothing is then stored.
MemberOpResult RunMemberMoneyOp(Db& db, const MemberMoneyOp& op, int userid, const QDateTime& now);

}  // namespace syt::pos
