#pragma once
// The books check: after any posting, the stored records must agree with each other.
//   - every posted line has its header, every header of a kind with lines has them, and
//     the header's amount is the sum of its lines' amounts;
//   - money rows of a document (settlement, cash book, open bill) have its header, an open
//     bill carries the header's amount, settled and open figures, and a posting wrote all
//     the money rows its figures call for;
//   - stock quantity and value per warehouse and goods (t_store) and per goods (t_stock)
//     equal the sums of the posted movements; each goods row equals the sum of its
//     warehouse rows; no cost is negative;
//   - each partner's payable and receivable totals equal the sums of its documents and of
//     the vouchers booked on it;
//   - every money account's amount = qcje + sr - zc;
//   - a retail header's cash, bank card, stored value and write-off add up to its lines'
//     amount, and its cash kept is what was received less the change;
//   - the trade summaries' buckets (t_bill_sums) equal the posted lines added up.
//   - goods tracking's kinds (t_kind_sums) equal the posted lines added up by kind and month,
//     each line's figures in whole cents.
//
// Each kind of the registry (core/posting/kinds.h) says how its rows moved the books
// (BooksKind): its partner side and sign from the registry, the rest from books.cpp, where a
// kind whose rows move the stock otherwise than at their line amounts has its case. A
// business type the registry does not know is reported, so no posting can slip past the
// check.
//
//   EXPECT_TRUE(syt::test::BooksBalance(db()));

#include "core/data/db.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <optional>

namespace syt::test {

// How one business type (ywlx) moved the books. Expressions are SQL over a posted line d
// (t_bill_detail) or its header h (t_bill_header), fixed texts of this table. An empty value
// expression means the kind's lines do not record the value it moved; the check then leaves
// the value of the stock rows it touched unchecked.
struct BooksKind {
    QString ywlx;
    bool movesStock = true;
    QString storeQty = QStringLiteral("d.total");   // moved on t_store (d.store, d.goodsid)
    QString storeValue = QStringLiteral("d.amount");
    QString stockQty = QStringLiteral("d.total");   // moved on t_stock (d.goodsid)
    QString stockValue = QStringLiteral("d.amount");
    bool needsLines = true;                         // a header without lines is partial
    bool headerIsLineSum = true;                    // h.amount = sum(d.amount)
    // The partner side the kind books (0 none, 1 payable, 2 receivable), and what the
    // header added to the partner's total, settled and open figures.
    int side = 0;
    QString partnerTotal = QStringLiteral("h.amount");
    QString partnerSettled = QStringLiteral("h.yjs");
    QString partnerOpen = QStringLiteral("h.wjs");
    // The posting writes a settlement row when P+D is not 0 and a cash-book row when P+D is
    // above 0 (sign turns the header's yjs back into P+D). Checked on documents no later
    // settlement has touched.
    bool moneyRows = false;
    int sign = 1;  // 0: the sign of the header's amount (a price adjustment up or down)
    // What a document with partner money owes (h.amount, whole cents): its lines' sum as shown,
    // or, for a document that grows by entries each paid as shown, the sum of its lines each
    // as shown.
    bool owesEachLine = false;
};
const QVector<BooksKind>& BooksKinds();

// Every fault found, in words; empty when the books balance.
QStringList CheckBooks(Db& db);

// For gtest: success, or failure listing the faults.
::testing::AssertionResult BooksBalance(Db& db);

}  // namespace syt::test
