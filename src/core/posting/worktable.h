#pragma once
// Unposted lines: each document screen keeps its lines in its own work table, stored at
// once, so that an unfinished document survives closing the screen and a restart.

#include "core/data/db.h"
#include "core/posting/kinds.h"

#include <QString>
#include <QStringList>

namespace syt::posting {

struct NewWorkLine {
    int goodsid = 0;
    QString store;            // the line's warehouse, may be empty
    double price = 0;         // as typed; stored through "%.6f"
    double quantity = 0;      // as typed; stored through "%.6f"
    bool copySize = true;     // jj and cc from the goods (the sales delivery leaves them empty)
    bool goodsRemark = false; // bz from the goods record instead of empty
};
// Appends a line with the goods' texts: price Round6(price), total Round6(quantity), amount
// Round6(quantity x price); a till's table marks it with the connection's workstation.
// Returns the new row's ID, 0 when the goods does not exist.
// Throws syt::Error when a figure is no number the books can hold (NumberInRange).
qint64 AddWorkLine(Db& db, WorkTable table, const NewWorkLine& line);
// The refusal of a line whose quantity times price leaves the range of the books.
QString LineAmountRefusal();
void DeleteWorkLine(Db& db, WorkTable table, qint64 id);
// Empties the work table (作废); a till's table only of the connection's workstation, as
// every function here reads and changes only those lines of it.
void VoidWorkTable(Db& db, WorkTable table);
int WorkLineCount(Db& db, WorkTable table);
// The statement of the screen's grid: every line of the work table in entry order, with
// the values it binds (a till's table: :ws, the workstation).
QString WorkLinesSql(WorkTable table);
Params WorkLinesParams(Db& db, WorkTable table);
// " where workstation=:ws" for a till's table, else empty: the lines of the table that are
// the connection's, bound with WorkLinesParams.
QString OwnLinesClause(WorkTable table);

// Every warehouse name of t_store_info in table order (the warehouse box's list).
QStringList WarehouseNames(Db& db);
// The number of the latest posted document of a business type, 0 when there is none.
qint64 LastDocumentOf(Db& db, const QString& ywlx);

}  // namespace syt::posting
