#pragma once
// Figures that files written by earlier releases hold wrongly, mended once per file by the
// login's named migration "stored-figures-mended". Each step reads first and writes only
// when something needs it.

#include "core/data/db.h"

namespace syt::documents {

// Opening-stock documents written without yjs, wjs and yhje get them: paid in full, as their
// settlement row says. The goods' sales and retail margin rates taken over an amount that
// cancelled to under half a cent are set as MarginRate sets them. Returns whether anything
// changed. Runs in its own transaction unless
// the caller has one open; throws DbError (a file that cannot be written).
bool RepairStoredFigures(Db& db);

}  // namespace syt::documents
