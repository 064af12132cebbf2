#pragma once
// The names of the named migrations (core/login/migrations.h) in the order they run: the one
// place each name is written. The login's steps take their names from here, and a new
// server's database records every one of them as applied (core/data/pgschema.h), since this
// build makes it current; the steps themselves stay in core/login.

#include <QString>
#include <QStringList>

namespace syt::migration {

inline const QString kTillLines = QStringLiteral("till-lines-own-workstation");
inline const QString kStoredFigures = QStringLiteral("stored-figures-mended");
inline const QString kKeptTotals = QStringLiteral("kept-totals");
inline const QString kPartnerTotals = QStringLiteral("partner-totals-from-documents");
inline const QString kStockGrain = QStringLiteral("stock-quantities-to-grain");
inline const QString kTillTakings = QStringLiteral("till-takings-into-cash-account");
inline const QString kGoodsStock = QStringLiteral("goods-stock-from-warehouses");
inline const QString kMemberFiguresIndex = QStringLiteral("member-figures-index");
inline const QString kBillSumsKindsPlain = QStringLiteral("bill-sums-kinds-plain");
inline const QString kOpenBillsOfNoCent = QStringLiteral("open-bills-of-no-cent");
inline const QString kServerPageIndexes = QStringLiteral("server-page-indexes");
inline const QString kPageKindAmountIndex = QStringLiteral("page-kind-amount-index");
inline const QString kLedgerSums = QStringLiteral("ledger-sums");
inline const QString kKindSumsInCents = QStringLiteral("kind-sums-in-cents");
inline const QString kMoneyInWholeCents = QStringLiteral("money-in-whole-cents");
inline const QString kAccountsInWholeCents = QStringLiteral("account-balances-in-whole-cents");

// Every name above, in the order the steps run (Migrations() runs them so: a test holds it).
inline const QStringList& AllNames()
{
    static const QStringList names{kTillLines,    kStoredFigures, kKeptTotals,         kPartnerTotals,      kStockGrain,
                                   kTillTakings,  kGoodsStock,    kMemberFiguresIndex, kBillSumsKindsPlain, kOpenBillsOfNoCent,
                                   kServerPageIndexes, kPageKindAmountIndex, kLedgerSums, kKindSumsInCents,
                                   kMoneyInWholeCents, kAccountsInWholeCents};
    return names;
}

}  // namespace syt::migration
