/*
 * Turns query results and model cells into Value cells and formats them for print. fromSql and
 * fromModel read every row once into m_rows, converting each cell through Value::fromVariant, and
 * cell hands out one shared null Value for any index outside the table. Value::format chooses by
 * the pattern's kind: numbers go through FormatFloat or FloatToStr, dates through QDateTime
 * patterns, and texts that read as a number or a stored date are formatted as such, else printed
 * as stored.
 */
#include "core/printing/data.h"

#include "core/data/db.h"
#include "core/util/numbers.h"

#include <QAbstractItemModel>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <cmath>

namespace syt::printing {

namespace {

// One shared null, so cell can return a reference for indexes outside the table.
const Value& nullValue()
{
    static const Value v;
    return v;
}

// A pattern is a number pattern when it holds a digit placeholder; a date pattern when it
// holds date or time letters and no digit placeholder.
bool isNumberPattern(const QString& p)
{
    // "#,##0.00" is a number pattern and "yyyy-MM-dd" a date pattern; one with both, as "0.0 mm",
    // counts as a number pattern.
    return p.contains(u'0') || p.contains(u'#');
}

bool isDatePattern(const QString& p)
{
    if (isNumberPattern(p))
        return false;
    for (const QChar c : p)
        if (c == u'y' || c == u'M' || c == u'd' || c == u'h' || c == u'H' || c == u'm' || c == u's')
            return true;
    return false;
}

// A text value read as a number: any finite decimal, unlike a typed figure, whose range is
// limited (a long barcode still formats under a number pattern).
double textNumber(const QString& text, bool* ok)
{
    bool good = false;
    // Surrounding spaces are dropped, so " 12.5 " reads 12.5; a result that is not finite is
    // refused and gives 0.
    const double v = text.trimmed().toDouble(&good);
    *ok = good && std::isfinite(v);
    return *ok ? v : 0.0;
}

QDateTime parseStoredDate(const QString& s)
{
    // Chosen by length: 19 characters as a full stamp, 10 as a date at midnight; any other text
    // gives an invalid date, and format then prints the text as stored.
    if (s.size() == 19)
        return QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (s.size() == 10)
        return QDateTime(QDate::fromString(s, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    return QDateTime();
}

QString defaultDateText(const Value& v)
{
    switch (v.dateKind) {
    case Value::DateOnly: return v.dt.toString(QStringLiteral("yyyy-MM-dd"));
    case Value::TimeOnly: return v.dt.toString(QStringLiteral("hh:mm:ss"));
    case Value::DateAndTime: break;
    }
    return v.dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

}  // namespace

Value Value::fromVariant(const QVariant& v)
{
    // Invalid and SQL null variants become Null and print empty rather than 0.
    if (!v.isValid() || v.isNull())
        return Value();
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return number(v.toDouble());
    case QMetaType::Bool:
        // Flags become 1 or 0, so they add up and take number patterns.
        return number(v.toBool() ? 1 : 0);
    case QMetaType::QDateTime:
        return dateTime(v.toDateTime());
    case QMetaType::QDate:
        return dateTime(QDateTime(v.toDate(), QTime(0, 0)), DateOnly);
    case QMetaType::QTime:
        // A time is set on a fixed day; TimeOnly makes its default text the time alone.
        return dateTime(QDateTime(QDate(2000, 1, 1), v.toTime()), TimeOnly);
    default:
        return string(v.toString());
    }
}

double Value::toNumber(bool* ok) const
{
    bool good = false;
    double r = 0;
    // Null and DateTime values give 0 with ok false.
    if (type == Number) {
        good = true;
        r = num;
    } else if (type == Text) {
        r = textNumber(text, &good);
    }
    if (ok)
        *ok = good;
    return r;
}

QString Value::format(const QString& pattern) const
{
    switch (type) {
    case Null:
        return QString();
    case Number:
        // Any pattern but a date one applies, also one without digits ("√;√; " for flags).
        return pattern.isEmpty() || isDatePattern(pattern) ? FloatToStr(num) : FormatFloat(pattern, num);
    case DateTime:
        // A date under an empty or number pattern prints the default text of its kind, such as
        // "yyyy-MM-dd" for DateOnly.
        return isDatePattern(pattern) ? dt.toString(pattern) : defaultDateText(*this);
    case Text:
        // A text such as "00123" under "0.00" is formatted as the number 123; one that reads as no
        // number or date falls through to its own text.
        if (isNumberPattern(pattern)) {
            bool ok = false;
            const double d = textNumber(text, &ok);
            if (ok)
                return FormatFloat(pattern, d);
        } else if (isDatePattern(pattern)) {
            const QDateTime d = parseStoredDate(text);
            if (d.isValid())
                return d.toString(pattern);
        }
        return text;
    }
    return QString();
}

ReportData ReportData::fromSql(Db& db, const QString& sql, const QVector<std::pair<QString, QVariant>>& params)
{
    Query q(db, sql);
    q.bind(params).exec();
    // Every row of the driver's query, the columns by the names its result gives them.
    QSqlQuery& query = q.sqlQuery();
    const QSqlRecord rec = query.record();
    QStringList cols;
    // Names as the result gives them; with two equal names columnIndex finds the first.
    for (int i = 0; i < rec.count(); ++i)
        cols << rec.fieldName(i);
    ReportData d(cols);
    while (query.next()) {
        std::vector<Value> row;
        row.reserve(size_t(cols.size()));
        for (int i = 0; i < cols.size(); ++i)
            row.push_back(Value::fromVariant(query.value(i)));
        d.m_rows.push_back(std::move(row));
    }
    return d;
}

ReportData ReportData::fromModel(const QAbstractItemModel& model)
{
    QStringList cols;
    const auto* sqlModel = qobject_cast<const QSqlQueryModel*>(&model);
    for (int c = 0; c < model.columnCount(); ++c) {
        QString name;
        if (sqlModel)
            name = sqlModel->record().fieldName(c);
        // A field without a name, or a model that is no QSqlQueryModel (a proxy over one
        // included), takes the header text.
        if (name.isEmpty())
            name = model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        cols << name;
    }
    ReportData d(cols);
    // SQL models (and proxies over them) fetch lazily; a report prints every row, not
    // only those fetched so far. Fetching leaves the view's current row alone.
    auto& fetcher = const_cast<QAbstractItemModel&>(model);
    while (fetcher.canFetchMore(QModelIndex()))
        fetcher.fetchMore(QModelIndex());
    const int rows = model.rowCount();
    d.m_rows.reserve(size_t(rows));
    for (int r = 0; r < rows; ++r) {
        std::vector<Value> row;
        row.reserve(size_t(cols.size()));
        for (int c = 0; c < cols.size(); ++c)
            row.push_back(Value::fromVariant(model.data(model.index(r, c), Qt::EditRole)));
        d.m_rows.push_back(std::move(row));
    }
    return d;
}

int ReportData::columnIndex(const QString& name) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void ReportData::addRow(const QVariantList& cells)
{
    std::vector<Value> row;
    row.reserve(size_t(m_columns.size()));
    for (int i = 0; i < m_columns.size(); ++i)
        row.push_back(i < cells.size() ? Value::fromVariant(cells[i]) : Value());
    m_rows.push_back(std::move(row));
}

void ReportData::addValues(std::vector<Value> cells)
{
    // Padding with Null or cutting keeps each row columnCount long, which cell relies on after
    // checking only the column count.
    cells.resize(size_t(m_columns.size()));
    m_rows.push_back(std::move(cells));
}

const Value& ReportData::cell(int row, int column) const
{
    // A column read outside any row (row -1) lands here too and reads null.
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return nullValue();
    return m_rows[size_t(row)][size_t(column)];
}

}  // namespace syt::printing
