/*
 * Reads one sheet of a goods, member or customer workbook into rows for a staging table, and
 * lists, counts, deletes and voids those staged rows. Each kind's ImportSpec is built once and
 * returned by ImportSpecOf. It fixes the sheet name, the staging table, and the header-to-column
 * mapping with each column's type. ReadImportSheet maps the first row's headers to spec columns
 * and converts every later cell through StagedValue, adding the row and header to any refusal. It
 * then copies each merged range's first value down its rows. WriteStagedSheet inserts the rows in
 * one transaction, and ImportWorkbook runs the read and then the write on the caller's thread.
 */
#include "core/admin/import.h"

#include "core/data/bulkinsert.h"
#include "core/util/names.h"
#include "core/util/numbers.h"

#include <QHash>
#include <QRegularExpression>

#include <cmath>
#include <limits>
#include <optional>

namespace syt::admin {

namespace {

using T = ColumnType;

// Columns listed without a type are Text. The order of the list is the order of each staged row's
// values and of the insert's column names.
ImportSpec goodsSpec()
{
    return {ImportKind::Goods,
            QStringLiteral("商品导入"),
            QStringLiteral("t_goods_dr"),
            QStringLiteral("商品导入.xls"),
            {{QStringLiteral("分类"), QStringLiteral("class")},
             {QStringLiteral("厂家产地"), QStringLiteral("spec")},
             {QStringLiteral("规格"), QStringLiteral("cc")},
             {QStringLiteral("等级"), QStringLiteral("color")},
             {QStringLiteral("色号"), QStringLiteral("jj")},
             {QStringLiteral("品牌品名"), QStringLiteral("company"), T::Name},
             {QStringLiteral("单位"), QStringLiteral("unit")},
             {QStringLiteral("进价"), QStringLiteral("price"), T::Number},
             {QStringLiteral("数量"), QStringLiteral("total"), T::Number},
             {QStringLiteral("零售价"), QStringLiteral("lsj"), T::Number},
             {QStringLiteral("会员价"), QStringLiteral("hyj"), T::Number},
             {QStringLiteral("批发价"), QStringLiteral("pfj"), T::Number},
             {QStringLiteral("奖金提成"), QStringLiteral("jjtc"), T::Number},
             {QStringLiteral("上限"), QStringLiteral("kcsx"), T::Number},
             {QStringLiteral("下限"), QStringLiteral("kcxx"), T::Number},
             {QStringLiteral("积分"), QStringLiteral("dpjf"), T::Number},
             {QStringLiteral("启用积分"), QStringLiteral("dpjfqy"), T::YesNo},
             {QStringLiteral("货架编号"), QStringLiteral("gtbh")},
             {QStringLiteral("条码"), QStringLiteral("tm")},
             {QStringLiteral("自编条码"), QStringLiteral("zbtm")},
             {QStringLiteral("备注"), QStringLiteral("bz")}},
            QStringLiteral("正在导入商品信息，请稍候..."),
            QStringLiteral("商品批量导入EXCEL成功!"),
            QStringLiteral("商品批量导入EXCEL失败!")};
}

ImportSpec membersSpec()
{
    // Only the member sheet has Integer, Money and Date columns. Its Name column is stored in
    // member, the field StagingNameField gives for members.
    return {ImportKind::Members,
            QStringLiteral("会员导入"),
            QStringLiteral("t_member_dr"),
            QStringLiteral("会员导入.xls"),
            {{QStringLiteral("等级"), QStringLiteral("hydj")},
             {QStringLiteral("卡号"), QStringLiteral("card")},
             {QStringLiteral("会员"), QStringLiteral("member"), T::Name},
             {QStringLiteral("性别"), QStringLiteral("sex")},
             {QStringLiteral("年龄"), QStringLiteral("age"), T::Integer},
             {QStringLiteral("消费次数"), QStringLiteral("xfcs"), T::Integer},
             {QStringLiteral("积分"), QStringLiteral("jf"), T::Number},
             {QStringLiteral("已兑积分"), QStringLiteral("ydjf"), T::Number},
             {QStringLiteral("电子钱包"), QStringLiteral("dzqb"), T::Money},
             {QStringLiteral("充值次数"), QStringLiteral("czcs"), T::Integer},
             {QStringLiteral("手机"), QStringLiteral("sj")},
             {QStringLiteral("电话"), QStringLiteral("dh")},
             {QStringLiteral("出生日期"), QStringLiteral("csrq"), T::Date},
             {QStringLiteral("身份证"), QStringLiteral("sfz")},
             {QStringLiteral("地址"), QStringLiteral("address")},
             {QStringLiteral("建档日期"), QStringLiteral("jdrq"), T::Date},
             {QStringLiteral("备注"), QStringLiteral("bz")}},
            QStringLiteral("正在导入会员信息，请稍候..."),
            QStringLiteral("会员批量导入EXCEL成功!"),
            QStringLiteral("会员批量导入EXCEL失败!")};
}

ImportSpec customersSpec()
{
    // Every customer column is text, and 单位名称 is the Name column stored in company.
    return {ImportKind::Customers,
            QStringLiteral("客户导入"),
            QStringLiteral("t_company_dr"),
            QStringLiteral("客户导入.xls"),
            {{QStringLiteral("单位名称"), QStringLiteral("company"), T::Name},
             {QStringLiteral("联系人"), QStringLiteral("name")},
             {QStringLiteral("地址"), QStringLiteral("address")},
             {QStringLiteral("开户银行"), QStringLiteral("khh")},
             {QStringLiteral("账号"), QStringLiteral("zh")},
             {QStringLiteral("开户名称"), QStringLiteral("khmc")},
             {QStringLiteral("税号"), QStringLiteral("sh")},
             {QStringLiteral("省份"), QStringLiteral("sf")},
             {QStringLiteral("办公电话"), QStringLiteral("bgdh")},
             {QStringLiteral("传真电话"), QStringLiteral("czdh")},
             {QStringLiteral("移动电话"), QStringLiteral("yddh")},
             {QStringLiteral("住宅电话"), QStringLiteral("zzdh")},
             {QStringLiteral("电邮"), QStringLiteral("email")},
             {QStringLiteral("备注"), QStringLiteral("bz")}},
            QStringLiteral("正在导入客户信息，请稍候..."),
            QStringLiteral("客户批量导入EXCEL成功!"),
            QStringLiteral("客户批量导入EXCEL失败!")};
}

// Puts the cell as shown in quotation marks before the reason: shown abc with 不是数字 gives
// “abc”不是数字.
ImportError bad(const QString& shown, const QString& what)
{
    return ImportError(QStringLiteral("“") + shown + QStringLiteral("”") + what);
}

// How a cell reads as text in the reasons.
QString shownText(const Cell& c)
{
    // A Bool cell keeps its value in number, so any nonzero value reads as TRUE. Text and any
    // other kind are shown trimmed.
    switch (c.kind) {
    case Cell::Number:
        return FloatToStr(c.number);
    case Cell::Date:
        return c.date.toString(QStringLiteral("yyyy-MM-dd"));
    case Cell::Bool:
        return c.number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    default:
        return c.text.trimmed();
    }
}

// Gives nullopt when the trimmed text does not parse in full or parses to a value that is not
// finite, so such text is refused as not a number.
std::optional<double> numberOfText(const QString& text)
{
    QString t = text.trimmed();
    // Thousands separators as a spreadsheet shows them: 1,234.50
    static const QRegularExpression grouped(QStringLiteral("^[-+]?\\d{1,3}(,\\d{3})+(\\.\\d*)?$"));
    if (grouped.match(t).hasMatch())
        t.remove(u',');
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QDate dateOfText(const QString& text)
{
    QString t = text.trimmed();
    // A time after the date is dropped: staged dates are days.
    const int blank = t.indexOf(u' ');
    // The text was trimmed, so any space follows some date text; 2024-03-05 08:30 keeps
    // 2024-03-05.
    if (blank > 0)
        t = t.left(blank);
    // Chinese, slash and dot separators all become hyphens, so 2024年3月5日, 2024/3/5 and 2024.3.5
    // each become 2024-3-5.
    t.replace(u'年', u'-').replace(u'月', u'-').remove(u'日');
    t.replace(u'/', u'-').replace(u'.', u'-');
    // The hyphenated form is tried first; eight plain digits such as 20240305 fall to the second
    // pattern.
    for (const char* f : {"yyyy-M-d", "yyyyMMdd"}) {
        const QDate d = QDate::fromString(t, QLatin1String(f));
        if (d.isValid())
            return d;
    }
    // An invalid QDate tells StagedValue the text is not a date.
    return {};
}

// Used for Text columns, so a phone number in a number cell, such as 13800138000, is stored as
// those digits rather than in exponent form. Fractions and larger values go through FloatToStr.
QString digitsOf(double v)
{
    // Whole numbers up to 2^53 are exact in a double.
    if (v == std::floor(v) && std::fabs(v) <= 9007199254740992.0)
        return QString::number(qint64(v));
    return FloatToStr(v);
}

}  // namespace

// The three specs live in function-local statics built on first call, so the returned reference
// stays valid for the program's life. Any kind not listed in the switch gets the goods spec.
const ImportSpec& ImportSpecOf(ImportKind kind)
{
    static const ImportSpec goods = goodsSpec();
    static const ImportSpec members = membersSpec();
    static const ImportSpec customers = customersSpec();
    switch (kind) {
    case ImportKind::Members:
        return members;
    case ImportKind::Customers:
        return customers;
    case ImportKind::Goods:
        break;
    }
    return goods;
}

QVariant StagedValue(const Cell& c, ColumnType type)
{
    // A blank cell is null for every type. Error cells and formulas stored without a result are
    // refused before the type is looked at.
    if (c.blank())
        return {};
    if (c.kind == Cell::ErrorValue)
        throw ImportError(QStringLiteral("单元格是错误值") + c.text);
    if (c.kind == Cell::NoResult)
        throw ImportError(QStringLiteral("单元格的公式没有保存计算结果，请在表格程序中打开工作簿、重新计算并保存后再导入"));
    switch (type) {
    case ColumnType::Name: {
        // A Name goes through the Text conversion first, so a number cell is named by its digits
        // before PlainName. A name that comes out empty is stored as null, like a blank cell.
        const QString name = PlainName(StagedValue(c, ColumnType::Text).toString());
        return name.isEmpty() ? QVariant() : QVariant(name);
    }
    case ColumnType::Text:
        switch (c.kind) {
        case Cell::Number:
            return digitsOf(c.number);
        case Cell::Date:
            // A date cell at midnight is stored as a day; any other time is kept to the second.
            return c.date.time() == QTime(0, 0) ? c.date.toString(QStringLiteral("yyyy-MM-dd"))
                                                : c.date.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        case Cell::Bool:
            return shownText(c);
        default:
            return c.text.trimmed();
        }
    case ColumnType::Number:
    case ColumnType::Money:
    case ColumnType::Integer: {
        std::optional<double> v;
        // A Bool cell counts as its number, 1 or 0. A Date cell leaves v empty and is refused as
        // not a number.
        if (c.kind == Cell::Number || c.kind == Cell::Bool)
            v = c.number;
        else if (c.kind == Cell::Text)
            v = numberOfText(c.text);
        if (!v)
            throw bad(shownText(c), QStringLiteral("不是数字"));
        // The range check comes before the type checks, so an out-of-range amount reports 超出有效范围
        // rather than the cents message.
        if (!NumberInRange(*v))
            throw bad(shownText(c), QStringLiteral("超出有效范围"));
        if (type == ColumnType::Number)
            return *v;
        if (type == ColumnType::Money) {
            if (!WholeCents(*v))
                throw bad(shownText(c), QStringLiteral("不是到分的金额（最多两位小数）"));
            return *v;
        }
        // Refuses any fraction and any magnitude above the int maximum: 3.5 and 3e9 both fail. The
        // int minimum is refused too, because its absolute value is one more than the maximum.
        if (*v != std::floor(*v) || std::fabs(*v) > double(std::numeric_limits<int>::max()))
            throw bad(shownText(c), QStringLiteral("不是整数"));
        return int(*v);
    }
    case ColumnType::YesNo: {
        // For number and check cells any nonzero value is 1. Text is trimmed and lower-cased
        // before the lists are searched, so YES and Y count as yes.
        if (c.kind == Cell::Number || c.kind == Cell::Bool)
            return c.number != 0 ? 1 : 0;
        const QString t = c.text.trimmed().toLower();
        static const QStringList yes = {QStringLiteral("是"), QStringLiteral("yes"), QStringLiteral("y"),
                                        QStringLiteral("true"), QStringLiteral("1"), QStringLiteral("√")};
        static const QStringList no = {QStringLiteral("否"), QStringLiteral("no"), QStringLiteral("n"),
                                       QStringLiteral("false"), QStringLiteral("0"), QStringLiteral("×")};
        if (c.kind == Cell::Text && yes.contains(t))
            return 1;
        if (c.kind == Cell::Text && no.contains(t))
            return 0;
        // A Date cell, or text on neither list, ends here.
        throw bad(shownText(c), QStringLiteral("应填“是”或“否”"));
    }
    case ColumnType::Date: {
        QDate d;
        // A number cell is taken as a day serial through SerialToDateTime. Any time of day is
        // dropped in every branch.
        if (c.kind == Cell::Date)
            d = c.date.date();
        else if (c.kind == Cell::Number)
            d = SerialToDateTime(c.number).date();
        else if (c.kind == Cell::Text)
            d = dateOfText(c.text);
        if (!d.isValid())
            throw bad(shownText(c), QStringLiteral("不是日期"));
        return d;
    }
    }
    return {};
}

StagedSheet ReadImportSheet(ImportKind kind, const QString& path, WorkbookRead& read)
{
    const ImportSpec& spec = ImportSpecOf(kind);
    StagedSheet out;
    out.kind = kind;
    QVector<int> importColumn;  // per column of the sheet: the import column it fills, or -1
    QVector<MergedRange> merges;
    bool headerSeen = false;
    try {
        // The first row the reader delivers is taken as the header row; every later call is a data
        // row.
        ReadWorkbookSheet(path, spec.sheet, [&](int row, const QVector<RowCell>& cells) {
            if (!headerSeen) {
                headerSeen = true;
                QHash<QString, int> found;
                for (const RowCell& c : cells) {
                    // Headers are read as Text, so a numeric header matches by its digits. When a
                    // header repeats, its first column wins.
                    const QString h = StagedValue(c.cell, ColumnType::Text).toString();
                    if (!h.isEmpty() && !found.contains(h))
                        found.insert(h, c.column);
                }
                QStringList missing;
                // Maps each found sheet column to its spec index. importColumn grows as needed,
                // and columns in between stay -1.
                for (int i = 0; i < spec.columns.size(); ++i) {
                    const int at = found.value(spec.columns[i].header, -1);
                    if (at < 0) {
                        missing << spec.columns[i].header;
                        continue;
                    }
                    if (importColumn.size() <= at)
                        importColumn.resize(at + 1, -1);
                    importColumn[at] = i;
                }
                // All missing headers are named at once, joined by 、, before any data row is read.
                if (!missing.isEmpty())
                    throw ImportError(QStringLiteral("工作表“") + spec.sheet + QStringLiteral("”第1行缺少列标题：") +
                                      missing.join(QStringLiteral("、")));
                return;
            }
            // Has one null slot per spec column, so a cell absent from the row stays null. A row
            // with no mapped cells is still appended.
            QVector<QVariant> values(spec.columns.size());
            // Estimates the row's memory: the slots plus 32, then 32 plus two bytes per UTF-16
            // unit for each string. A 10-character string therefore adds 52.
            qint64 bytes = qint64(sizeof(QVariant)) * values.size() + 32;
            for (const RowCell& c : cells) {
                // Sheet columns past the header's width, or without a spec header, are skipped.
                const int i = c.column < importColumn.size() ? importColumn[c.column] : -1;
                if (i < 0)
                    continue;
                try {
                    values[i] = StagedValue(c.cell, spec.columns[i].type);
                } catch (const ImportError& e) {
                    // row is the number the reader passes, giving messages such as
                    // 第3行“进价”列：“abc”不是数字.
                    throw ImportError(QStringLiteral("第%1行“%2”列：").arg(row).arg(spec.columns[i].header) + e.message());
                }
                if (values[i].typeId() == QMetaType::QString)
                    bytes += 32 + 2 * qint64(values[i].toString().size());
            }
            // The row is charged to read before it is kept.
            read.hold(bytes);
            out.rows.append(std::move(values));
        }, read, [&](const MergedRange& m) { merges << m; });
    } catch (const WorkbookError& e) {
        throw ImportError(e.message());
    }
    // No callback ran, so the sheet had no header row.
    if (!headerSeen)
        throw ImportError(QStringLiteral("工作表“") + spec.sheet + QStringLiteral("”是空的：第1行应是列标题"));
    // Row 1 is the column titles, so data row n is out.rows[n - 2]. A range that begins in
    // the titles gives the rows below nothing; one that reaches past the last row with a
    // value of its own adds no rows.
    for (const MergedRange& m : merges) {
        // Only the range's first column is filled. A range is skipped when that column is
        // unmapped, when it starts in the header row, or when its first row lies past the rows
        // read.
        const int i = m.firstColumn < importColumn.size() ? importColumn[m.firstColumn] : -1;
        if (i < 0 || m.firstRow < 2 || m.firstRow - 2 >= out.rows.size())
            continue;
        // Sheet row n is out.rows[n-2]. A range over rows 3 to 5 copies out.rows[1][i] into
        // out.rows[2] and out.rows[3].
        const QVariant value = out.rows[m.firstRow - 2][i];
        // Only strings are charged again, at the same estimate used for a row's strings.
        const qint64 bytes = value.typeId() == QMetaType::QString ? 32 + 2 * qint64(value.toString().size()) : 0;
        // The size bound stops at the last row read, so a range reaching below it adds no rows.
        for (qsizetype r = m.firstRow - 1; r <= m.lastRow - 2 && r < out.rows.size(); ++r) {
            read.hold(bytes);
            out.rows[r][i] = value;
        }
    }
    return out;
}

int WriteStagedSheet(Db& db, const StagedSheet& sheet)
{
    const ImportSpec& spec = ImportSpecOf(sheet.kind);
    // The names follow spec order, the same order ReadImportSheet used to build each row's values.
    QStringList names;
    for (const ImportColumn& c : spec.columns)
        names << c.column;
    // Table and column names come from the fixed spec; cell values are bound.
    Transaction t(db);
    // A throw from InsertRows skips the commit.
    InsertRows(db, spec.table, names, sheet.rows);
    t.commit();
    // Counts every row read, blank rows included, narrowed to int.
    return int(sheet.rows.size());
}

int ImportWorkbook(Db& db, ImportKind kind, const QString& path)
{
    // A fresh WorkbookRead serves only this one read.
    WorkbookRead read;
    return WriteStagedSheet(db, ReadImportSheet(kind, path, read));
}

ListSql StagingList(ImportKind kind)
{
    // The table name comes from the fixed spec. Ordering by ID gives staging order.
    return {QStringLiteral("select * from %1 order by ID").arg(ImportSpecOf(kind).table), {}};
}

int StagingCount(Db& db, ImportKind kind)
{
    return db.scalar(QStringLiteral("select count(*) from %1").arg(ImportSpecOf(kind).table)).toInt();
}

void DeleteStagingRow(Db& db, ImportKind kind, qint64 id)
{
    // The id is bound, not written into the SQL text.
    db.exec(QStringLiteral("delete from %1 where ID=:id").arg(ImportSpecOf(kind).table), {{QStringLiteral(":id"), id}});
}

void VoidStaging(Db& db, ImportKind kind)
{
    // Deletes every row of the kind's staging table, with no condition.
    db.exec(QStringLiteral("delete from %1").arg(ImportSpecOf(kind).table));
}

QString StagingDeleteQuestion(ImportKind kind, const QString& name)
{
    switch (kind) {
    case ImportKind::Members:
        return QStringLiteral("确定删除导入会员:") + name + QStringLiteral("吗？");
    case ImportKind::Customers:
        return QStringLiteral("确定删除导入客户:") + name + QStringLiteral("吗？");
    case ImportKind::Goods:
        break;
    }
    // Goods use the brand wording.
    return QStringLiteral("确定删除品牌:") + name + QStringLiteral("吗？");
}

QString StagingNameField(ImportKind kind)
{
    // Goods and customers both name their rows by company; only members use member.
    return kind == ImportKind::Members ? QStringLiteral("member") : QStringLiteral("company");
}

QString VoidStagingQuestion()
{
    return QStringLiteral("确定作废本次导入数据吗？");
}

}  // namespace syt::admin
