#pragma once
// The member's side of a retail sale and a retail return, for the till's postings: the
// points of the bill (whole-order and per-item rules of the settings row), the stored-value
// checks, the member id of the lines, and the card's totals with its log row. The posting
// owns the transaction; the steps here require it.
//
//     BillPoints points(PostingPointsSettings(db));        // BillPoints(.., -1) for a return
//     for (each cart line) {
//         const BillPoints::Line lp = points.addLine(g.dpjfqy, g.dpjf, t, a_d, hs);
//         // the document line stores lp.jf and lp.jfbs
//     }
//     header.jfamount = points.billPoints(s);              // nullopt: left empty
//     PostMemberSale(db, {card, s, header.jfamount, czje, bseqid, remark, userid, czrq});

#include "core/data/db.h"
#include "core/pos/members.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace syt::pos {

// The points columns of the settings row t_jbsz.
struct PointsSettings {
    bool wholeOrder = false;      // ZHENGDAN
    double wholeOrderBase = 1;    // ZHENGDANJIFEN: the amount that earns one unit
    double wholeOrderFactor = 1;  // ZHENGDANBEISHU
    bool perItem = false;         // DANPIN
    double perItemFactor = 1;     // DANPINBEISHU
};
PointsSettings LoadPointsSettings(Db& db);
// The settings a sale or return earns by: the settings refuse a base of 0, and a file that
// has one earns no whole-order points instead of failing every posting.
PointsSettings PostingPointsSettings(Db& db);

// The points of one bill, added up line by line as the posting writes its lines. sign is
// +1 for a sale and -1 for a return (whose lines are given with positive quantities and
// amounts, and whose points are taken from the card).
class BillPoints {
public:
    explicit BillPoints(const PointsSettings& settings, int sign = 1);

    // What the document line stores: jf (empty unless per-item points are on and the goods
    // earns them) and jfbs (empty for a line sold in the conversion unit).
    struct Line {
        std::optional<double> jf;
        std::optional<bool> jfbs;
    };
    // pointsGoods and goodsPoints: the goods' dpjfqy and dpjf; quantity and amount: the line's
    // quantity t and its discounted amount; converted: sold in the conversion unit (takes
    // no part in points, its amount still counts for whole-order points).
    Line addLine(bool pointsGoods, double goodsPoints, double quantity, double amount, bool converted);

    // The header's jfamount for the bill sum (positive for a return too): per-item points
    // when they are on, else whole-order points, else none. Throws Error when whole-order
    // points are on with a base of 0.
    std::optional<double> billPoints(double billSum) const;

    double perItemSum() const { return m_perItem; }
    double nonPointsAmount() const { return m_nonPoints; }

private:
    PointsSettings m_settings;
    int m_sign;
    double m_perItem = 0;    // J, signed as stored
    double m_nonPoints = 0;  // N
};

// The memberid the lines carry: the card's, none when the card is blank or unknown.
std::optional<int> MemberIdOfCard(Db& db, const QString& card);

// The stored-value checks before settling: an empty text when paying czje from the card's
// wallet is allowed (czje 0 always is), else the message to show.
QString CheckStoredValuePayment(Db& db, const QString& card, double czje);

struct MemberSale {
    QString card;        // the till's card box (blank: no member)
    double amount = 0;   // the bill sum s, after the whole-order discount
    std::optional<double> points;  // the header's jfamount
    double storedValue = 0;        // 充值卡: paid from the wallet
    int bseqid = 0;
    QString remark;      // 摘要
    int userid = 0;
    QDateTime czrq;      // the entry time
};
// A posted sale on the card: one more visit, the bill's points added, the stored value
// paid taken from the wallet, and the "零售出库" log row. Returns false (and writes
// nothing) when the card is blank or unknown. Throws InputRefusal when the wallet no longer covers
// the stored value paid (another till spent it since the check).
bool PostMemberSale(Db& db, const MemberSale& sale);
// The same with the card's member as the posting read it under its lock (FindMemberByCard):
// nothing between changes the member, so it is not read again.
bool PostMemberSale(Db& db, const MemberSale& sale, const std::optional<Member>& member);

struct MemberReturn {
    QString card;
    double amount = 0;             // the returned total S, positive
    std::optional<double> points;  // the header's jfamount (negative or 0)
    int bseqid = 0;
    int userid = 0;
    QDateTime czrq;
};
// A posted return on the card: one more visit, the points taken back, the "零售退回" log
// row with amount −S; the wallet is not touched. False when the card is blank or unknown.
bool PostMemberReturn(Db& db, const MemberReturn& ret);

}  // namespace syt::pos
