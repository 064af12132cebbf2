#pragma once
// The sales delivery (销售出库, business type "销售出库"): goods a customer takes out of the
// shop's warehouses. Each line leaves its warehouse at that warehouse's moving average cost,
// and the goods' overall stock row by the same value; the line carries its cost and margin, the
// wholesale statistics their running margin; the customer's receivable rises and the money
// received is booked as settlement, cash-book income and account inflow.

#include "core/posting/posting.h"

namespace syt::documents {

// Cost and margin of a sales line of quantity q and amount a issued or taken back at cost c:
// cb = Round6(q x c), ml = Round6(a - q x c), both as positive figures for either direction;
// mll = MarginRate(ml, sign x a), so a return's rate has the sign of its negative amount.
struct LineMargin {
    double cb = 0;
    double ml = 0;
    double mll = 0;
};
LineMargin SalesLineMargin(double q, double a, double c, int sign);
// The same for a line whose stock moved by the value `cost` (q x c, or what a new row took).
LineMargin SalesLineMarginOfCost(double cost, double a, int sign);

// The end of a sales line of either direction (frame.sign): the document line with its cost
// and margin at the value its stock moved by (cost), then the cost records t_packno (counter
// nP) and t_packthno (nR), both taking the goods' cost k.
void WriteSalesLine(Db& db, const posting::PostingFrame& frame, const posting::PostingLine& line, double cost, double k, int nP, int nR);

// Work table t_sale_ck, sign +1, receivable side, "收销售款" into the account.
const posting::TradeKind& SalesDeliveryKind();

// Posts t_sale_ck with the header boxes. Returns the document number, 0 when the work table
// is empty. Throws Refusal for a check (nothing written; a line whose goods record is gone
// is refused by name, as it would be charged without leaving stock); any other exception
// means the posting failed and was rolled back ("出货失败"), the work table keeping its lines.
qint64 PostSalesDelivery(Db& db, const posting::DocumentEntry& entry, const posting::LineProgress& progress = {});

}  // namespace syt::documents
