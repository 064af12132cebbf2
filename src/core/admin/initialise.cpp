/*
 * Describes the data initialisation operations as fixed lists of steps and runs one of them inside
 * a single transaction. The operations are a whole-system reset, resets of goods, customers, users
 * and members, date-bounded deletes of bill lines by business kind, and stock clearings; they are
 * built once and held in a static. RunInitOperation checks a dated operation's range, then binds
 * :root and :admin, plus :a and :b when dated. It then runs the steps in order. A Delete step
 * binds only the parameters its SQL names, a Log step appends the operation's tag to the log, and
 * a Cash step inserts a fresh cash account row. An operation without a Log step is logged after
 * its steps, before the commit.
 */
#include "core/admin/initialise.h"

#include "core/data/worktables.h"
#include "core/posting/kinds.h"
#include "core/shell/oplog.h"

namespace syt::admin {

namespace {

InitStep del(const char* table, const char* where = "")
{
    // The table is read as Latin-1 and the condition as UTF-8. An empty condition deletes the
    // whole table.
    return {InitStep::Delete, QString::fromLatin1(table), QString::fromUtf8(where)};
}

// The system initialisation: every table of the shop's records but the tree roots, the
// administrator and the settings.
QVector<InitStep> systemSteps()
{
    // The :root conditions keep each tree's root row. Order matters where noted: the log row
    // follows the emptying of t_log, and the cash row follows the emptying of t_yh_detail.
    QVector<InitStep> steps = {
        del("t_bill_detail"), del("t_bill_header"), del("t_bmfl", "bmmc<>:root"), del("t_company_fz"), del("t_company_info"),
        // Document numbers start again at 1: a new order must not look taken over.
        del("t_ddzr"),
        del("t_goods_class", "class<>:root"), del("t_goods_info"), del("t_goods_price"), del("t_jbkq"), del("t_js_detail"),
        del("t_jxc"), del("t_kh_class", "khmc<>:root"), del("t_member"), del("t_member_gz"), del("t_packno"),
        del("t_packthno"), del("t_rc"), del("t_stock"), del("t_store"), del("t_store_info", "store<>:root"),
        del("t_sz_detail"), del("t_qjkq"), del("t_qxjb"), del("t_user_fz"), del("t_log"),
        // After the log was emptied, so that it then holds just this row.
        {InitStep::Log, {}, {}}, del("t_ygkq"), del("t_yfjs_detail"), del("t_yh_detail"),
        // Every posting moves the cash account; it starts again with no money.
        {InitStep::Cash, QStringLiteral("t_yh_detail"), {}}, del("t_ysjs_detail"), del("t_zp_detail")};
    // The unposted lines of every kind (price adjustments go with the goods they adjust), the
    // till's cart and held bills.
    for (const QString& table : UnpostedLineTables())
        steps.push_back({InitStep::Delete, table, QString()});
    return steps;
}

const QString kSuccess = QStringLiteral("数据初始化成功！");
const QString kFailure = QStringLiteral("数据初始化失败！");

InitOperation dated(InitOp op, const QString& what, const QString& confirm, const QString& kinds)
{
    // A dated operation deletes only the t_bill_detail lines whose fsrq lies between :a and :b
    // inclusive and whose kind matches the kinds condition. The true flag makes RunInitOperation
    // require a range.
    return {op,
            true,
            confirm,
            QStringLiteral("正在") + what + QStringLiteral("初始化，请稍候..."),
            QStringLiteral("[") + what + QStringLiteral("初始化]"),
            kSuccess,
            kFailure,
            {{InitStep::Delete, QStringLiteral("t_bill_detail"), QStringLiteral("(fsrq between :a and :b) and (") + kinds + u')'}}};
}

InitOperation stock(InitOp op, const QString& what, const char* table, const char* where)
{
    // Stock operations are undated and use what as the log tag. An empty where clears the whole
    // table, while total=0 clears only the rows with nothing in stock.
    return {op,
            false,
            QStringLiteral("确定进行") + what + QStringLiteral("操作吗(请慎重操作)?"),
            QStringLiteral("正在处理") + what + QStringLiteral("，请稍候..."),
            what,
            what + QStringLiteral("成功！"),
            what + QStringLiteral("失败！"),
            {del(table, where)}};
}

QVector<InitOperation> operations()
{
    return {
        {InitOp::System,
         false,
         QStringLiteral("确定进行系统数据初始化操作吗(请慎重操作,系统数据将全部清空！！！)?"),
         QStringLiteral("正在数据初始化，请稍候..."),
         QStringLiteral("[系统数据初始化]"),
         kSuccess,
         kFailure,
         systemSteps()},
        {InitOp::Goods,
         false,
         QStringLiteral("确定进行商品信息初始化操作吗(请慎重操作)?"),
         QStringLiteral("正在处理商品信息初始化，请稍候..."),
         QStringLiteral("[商品信息初始化]"),
         kSuccess,
         kFailure,
         {del("t_goods_info")}},
        {InitOp::Customers,
         false,
         QStringLiteral("确定进行客户信息初始化操作吗(请慎重操作)?"),
         QStringLiteral("正在处理客户信息初始化，请稍候..."),
         QStringLiteral("[客户信息初始化]"),
         kSuccess,
         kFailure,
         {del("t_company_fz"), del("t_company_info")}},
        {InitOp::Users,
         false,
         QStringLiteral("确定进行用户信息初始化操作吗(请慎重操作)?"),
         QStringLiteral("正在处理用户信息初始化，请稍候..."),
         QStringLiteral("[用户信息初始化]"),
         kSuccess,
         kFailure,
         {del("t_user_info", "name<>:admin"), del("t_user_fz"),
          // The rights of the users that went, which a new user would otherwise inherit.
          del("t_user_qx", "userid not in (select userid from t_user_info)")}},
        {InitOp::Members,
         false,
         QStringLiteral("确定进行会员信息初始化操作吗(请慎重操作)?"),
         QStringLiteral("正在会员信息初始化，请稍候..."),
         QStringLiteral("[会员信息初始化]"),
         kSuccess,
         kFailure,
         {del("t_member"), del("t_member_gz")}},
        dated(InitOp::PurchaseLines, QStringLiteral("采购记录"),
              QStringLiteral("确定进行采购记录初始化操作吗(请慎重操作)?"),
              posting::YwlxIn(posting::KindsOf(posting::Trade::Purchase))),
        dated(InitOp::SalesLines, QStringLiteral("销售记录"), QStringLiteral("确定进行销售记录初始化操作吗(请慎重操作)?"),
              posting::YwlxIn(posting::KindsOf(posting::Trade::Sales))),
        dated(InitOp::GainLossLines, QStringLiteral("盈亏记录"),
              QStringLiteral("确定进行盈亏数据初始化操作吗(请慎重操作)?"), posting::YwlxIn({posting::ywlx::StockCount()})),
        dated(InitOp::SurplusLines, QStringLiteral("报溢记录"),
              QStringLiteral("确定进行报溢记录初始化操作吗(请慎重操作)?"), posting::YwlxIn({posting::ywlx::StockSurplus()})),
        stock(InitOp::StockAll, QStringLiteral("[库存状况]清零"), "t_stock", ""),
        stock(InitOp::StockZero, QStringLiteral("[库存状况]0库存清零"), "t_stock", "total=0"),
        stock(InitOp::StoreAll, QStringLiteral("[库存分布]清零"), "t_store", ""),
        stock(InitOp::StoreZero, QStringLiteral("[库存分布]0库存清零"), "t_store", "total=0"),
    };
}

// The parameters a step's text names, of those an operation has.
Params usedParams(const QString& sql, const Params& all)
{
    // Keeps a parameter only where its name is followed by neither a letter, a digit nor an
    // underscore, so :a is not found inside :admin. For name<>:admin, only :admin is passed.
    Params used;
    for (const auto& p : all) {
        // Scans each occurrence in turn until one ends at a boundary.
        for (int at = sql.indexOf(p.first); at >= 0; at = sql.indexOf(p.first, at + 1)) {
            const int end = at + int(p.first.size());
            if (end == sql.size() || !(sql[end].isLetterOrNumber() || sql[end] == u'_')) {
                used << p;
                break;
            }
        }
    }
    return used;
}

}  // namespace

const QVector<InitOperation>& InitOperations()
{
    // Built on first call and kept for the program's life.
    static const QVector<InitOperation> ops = operations();
    return ops;
}

const InitOperation& InitOperationOf(InitOp op)
{
    for (const InitOperation& o : InitOperations())
        if (o.op == op)
            return o;
    // An op not in the list gets the first entry, the system initialisation.
    return InitOperations().first();
}

QString DateTimeText(const QDateTime& t)
{
    // Midnight prints as a bare date; any other time adds H:mm:ss with an unpadded hour.
    if (t.time() == QTime(0, 0))
        return t.toString(QStringLiteral("yyyy-MM-dd"));
    return t.toString(QStringLiteral("yyyy-MM-dd H:mm:ss"));
}

QString InitLogTag(const InitOperation& operation, const std::optional<DateRange>& range)
{
    // Only a dated operation given a range gets the bounds appended, as tag,起止:start-终止end.
    if (!operation.dated || !range)
        return operation.tag;
    return operation.tag + QStringLiteral(",起止:") + DateTimeText(range->start) + QStringLiteral("-终止") +
           DateTimeText(range->end);
}

QString CheckInitRange(const InitOperation& operation, const std::optional<DateRange>& range)
{
    // An empty string means the range is accepted. Undated operations need none, and equal start
    // and end pass.
    if (!operation.dated)
        return {};
    if (!range || !range->start.isValid() || !range->end.isValid())
        return QStringLiteral("请选择起止和终止日期");
    if (range->start > range->end)
        return QStringLiteral("起止日期不能晚于终止日期，请重新选择");
    return {};
}

void RunInitOperation(Db& db, InitOp op, int userid, const QDateTime& now, const std::optional<DateRange>& range)
{
    const InitOperation& o = InitOperationOf(op);
    const QString refusal = CheckInitRange(o, range);
    // Checked before the transaction opens, so a refusal changes nothing.
    if (!refusal.isEmpty())
        throw InitRefusal(refusal);
    // :root and :admin are offered to every operation; usedParams drops the ones a step does not
    // name.
    Params all = {{QStringLiteral(":root"), QStringLiteral("全部")}, {QStringLiteral(":admin"), QStringLiteral("系统管理员")}};
    if (o.dated)
        all << std::pair{QStringLiteral(":a"), QVariant(range->start)} << std::pair{QStringLiteral(":b"), QVariant(range->end)};
    const QString tag = InitLogTag(o, range);

    // Every step and the log entry share this one transaction, and a throw from any of them skips
    // the commit.
    Transaction t(db);
    bool logged = false;
    for (const InitStep& s : o.steps) {
        switch (s.kind) {
        case InitStep::Delete: {
            // Table and condition come from the fixed table above; values are bound.
            const QString sql = QStringLiteral("delete from ") + s.table +
                                (s.where.isEmpty() ? QString() : QStringLiteral(" where ") + s.where);
            db.exec(sql, usedParams(sql, all));
            break;
        }
        case InitStep::Log:
            AppendLog(db, userid, tag, now);
            // logged keeps the entry from being written again after the loop.
            logged = true;
            break;
        case InitStep::Cash:
            // Inserts one 现金 account with every amount zero.
            db.exec(QStringLiteral("insert into t_yh_detail(yhname, qcje, sr, zc, amount) values('现金', 0, 0, 0, 0)"));
            break;
        }
    }
    // Every operation without a Log step, which is every one but the system reset, gets its entry
    // after its deletes.
    if (!logged)
        AppendLog(db, userid, tag, now);
    t.commit();
}

QString InitLogListSql()
{
    // Ordered by czrq, then by ID to break ties between entries with the same time.
    return QStringLiteral("select czrq, name, czzy from t_log_detail order by czrq, ID");
}

}  // namespace syt::admin
