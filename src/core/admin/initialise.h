#pragma once
// Data initialisation: each operation empties business tables, wholly or by document kind
// and date range, or clears the stock records; all of it in one transaction with its row
// in the operation log t_log. What each operation clears is the table InitOperations().

#include "core/data/db.h"
#include "core/util/error.h"

#include <QDateTime>
#include <QString>
#include <QVector>
#include <optional>

namespace syt::admin {

enum class InitOp {
    System,         // 系统数据初始化
    Goods,          // 商品信息初始化
    Customers,      // 客户信息初始化
    Users,          // 用户信息初始化
    Members,        // 会员信息初始化
    PurchaseLines,  // [采购明细]初始化, by date range
    SalesLines,     // [销售明细]初始化
    GainLossLines,  // [盈亏明细]初始化
    SurplusLines,   // [报溢明细]初始化
    StockAll,       // [库存状况]清零
    StockZero,      // [库存状况]0库存清零
    StoreAll,       // [库存分布]清零
    StoreZero,      // [库存分布]0库存清零
};

// One statement of an operation. Delete: "delete from <table> [where <where>]", whose
// :root is "全部" (the root node a tree keeps) and :a, :b the date range. Log: the
// operation's log row goes here. Cash: the cash account "现金" is made anew with no money.
struct InitStep {
    enum Kind { Delete, Log, Cash };
    Kind kind = Delete;
    QString table;
    QString where;
};

struct InitOperation {
    InitOp op;
    bool dated = false;  // the four document-line clearings take a date range
    QString confirm;     // the Yes/No question ("小提示")
    QString wait;        // the wait window
    QString tag;         // the log text (dated: followed by the range, InitLogTag)
    QString success;
    QString failure;
    QVector<InitStep> steps;  // in order; an operation without a Log step logs last
};

// A table of a new subsystem that an operation must empty goes into its steps here (and
// the test fills every table the operations name).
const QVector<InitOperation>& InitOperations();
const InitOperation& InitOperationOf(InitOp op);

struct DateRange {
    QDateTime start;
    QDateTime end;
};

// The log text: the tag, and for a dated operation ",起止:" start "-终止" end, both as the
// program writes date-times ("yyyy-MM-dd H:mm:ss", the date alone at midnight).
QString InitLogTag(const InitOperation& operation, const std::optional<DateRange>& range);
// A date-time as the program writes it in texts: "yyyy-MM-dd H:mm:ss", the date alone at
// midnight.
QString DateTimeText(const QDateTime& t);

// A request the operation refuses before asking: a range whose start is after its end.
class InitRefusal : public InputRefusal {
public:
    using InputRefusal::InputRefusal;
};
// Empty when the range may run, else the refusal to show.
QString CheckInitRange(const InitOperation& operation, const std::optional<DateRange>& range);

// Runs the operation's steps in one transaction and writes its log row (now cut to the
// second, the operator's userid). Throws InitRefusal for a refused range (nothing runs),
// DbError when a step fails (everything rolled back).
void RunInitOperation(Db& db, InitOp op, int userid, const QDateTime& now,
                      const std::optional<DateRange>& range = std::nullopt);

// The log tab's list, oldest first.
QString InitLogListSql();

}  // namespace syt::admin
