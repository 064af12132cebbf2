#pragma once
// The member log t_member_gz: one row per event that moves a card's points or wallet (a
// card transfer two). Rows are only appended, always inside the transaction of the event
// they record, so a card's balances and its log never disagree.

#include "core/data/db.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace syt::pos {

// The kinds of event (cznr).
QString MemberSaleKind();        // 零售出库
QString MemberReturnKind();      // 零售退回
QString MemberRedeemKind();      // 积分兑换礼品
QString MemberRechargeKind();    // 会员充值
QString MemberConvertKind();     // 会员积分转换
QString MemberAdjustKind();      // 会员积分调整
QString MemberRewardKind();      // 会员现金奖励
QString MemberTransferKind();    // 会员过户

// One row. Columns a kind does not use stay empty (null).
struct MemberLogRow {
    QString card;  // stored trimmed
    QString cznr;
    std::optional<double> amount;  // retail rows: the bill amount
    std::optional<double> xfjf;    // change of points, signed
    std::optional<double> xfqb;    // change of the wallet, signed
    QString dhzp;                  // redemption: the gift
    std::optional<double> total;   // redemption: the number of gifts
    QString xcard;                 // transfer, source card's row: the receiving card
    QDateTime fsrq;                // stored to the second
    int userid = 0;
    std::optional<int> bseqid;     // retail rows: the bill
    QString bz;                    // retail sale: the sale's remark
};

// Appends the row; a step of the operation that owns the transaction.
void AppendMemberLog(Db& db, const MemberLogRow& row);

}  // namespace syt::pos
