#pragma once
// A report's rows a page at a time (core/reports/paging.h) as the grid's row source: the
// count is read at once, with the footer sums where they are kept beside the rows (else the
// sums, which read every row, when first asked for: the footer shows them once the rows are on
// screen), the rows as the view, an export or a print asks, and a sort is the database's
// (GridRowSource::sorted), so that neither holds more than a few pages of rows.

#include "core/reports/paging.h"
#include "ui/kit/grid.h"

namespace syt::ui {

// Reads the count and the columns now (throws on a database error).
std::shared_ptr<const GridRowSource> PagedRowSource(const reports::PagedStatement& statement, Db& db = Db::main());

// Shows a report statement's rows (as it runs on the program's database, reports::Settled) in
// the grid a page at a time, with the footer sums the definition asks for; a database error
// empties the grid and is shown. Returns whether the rows came.
bool LoadPagedRows(Grid& grid, const reports::ReportDef& def, const reports::ReportStatement& statement,
                   QWidget* parent);

// The same for a definition that groups its rows: the groups with their counts and sums are
// read at once, each group's rows a page at a time, so that a grid of millions of lines opens
// on its first page. The statement runs as reports::Settled gives it on db.
std::shared_ptr<const GridRowSource> GroupedPagedRowSource(const reports::ReportDef& def,
                                                           const reports::ReportStatement& statement,
                                                           Db& db = Db::main());
bool LoadGroupedPagedRows(Grid& grid, const reports::ReportDef& def, const reports::ReportStatement& statement,
                          QWidget* parent);

}  // namespace syt::ui
