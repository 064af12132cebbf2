#pragma once
// The member reports: the member tracking log (Tt_member_gz) over t_member_gz_detail with
// its kind boxes, and the member consumption summary (Tt_member_xs_hz) and detail
// (Tt_member_xs_detail) over the posted lines that carry a member.

#include "core/reportdef/reportdef.h"

#include <QVector>

namespace syt::reports {

// Open modes of Tt_member_gz, by their openers.
enum class MemberTrackingMode {
    MemberList = 1,  // key: the card's memberid; every date
    Pos = 2,         // today
    Menu = 3,        // today
    PosReturn = 4,   // today
    Gift = 5,        // key: the gift's name; its redemptions, every date
};

// Open modes of Tt_member_xs_hz.
enum class MemberSalesSummaryMode { Menu = 1, MemberList = 2 /* key: the card number */ };

// Open modes of Tt_member_xs_detail.
enum class MemberSalesDetailMode {
    Menu = 1,
    FromSummary = 2,   // key: memberid; today
    MemberList = 3,    // key: memberid; every date
    Pos = 4,
    PosReturn = 5,
    FromTracking = 6,  // key: bseqid; every date, the tracking log's period shown
};

const ReportDef& MemberGzDef();
const ReportDef& MemberXsHzDef();
const ReportDef& MemberXsDetailDef();

// The tracking log's kind boxes, in the order their terms are joined: caption and the
// log kind (cznr) it selects.
struct MemberKindBox {
    QString caption;
    QString kind;
};
const QVector<MemberKindBox>& MemberTrackingKindBoxes();
// The name under which a tracking screen hands its ticked kinds to the statement
// (ReportRequest::extra, a QStringList of kinds).
QString TrackingKindsKey();
// Log rows of these kinds lead to the consumption detail of their bill.
bool TrackingRowHasBill(const QString& kind);

}  // namespace syt::reports
