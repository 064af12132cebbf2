#pragma once
// The rows a report prints: a snapshot taken once from a query or a grid's model, so
// printing never moves the screen's current row and the screen's query may change
// while a preview is open.

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

class QAbstractItemModel;

namespace syt {
class Db;
}

namespace syt::printing {

// One cell or expression result.
struct Value {
    enum Type : unsigned char { Null, Number, Text, DateTime };
    enum DateKind : unsigned char { DateAndTime, DateOnly, TimeOnly };
    Type type = Null;
    DateKind dateKind = DateAndTime;
    double num = 0;
    QString text;
    QDateTime dt;

    static Value number(double v)
    {
        Value r;
        r.type = Number;
        r.num = v;
        return r;
    }
    static Value string(const QString& s)
    {
        Value r;
        r.type = Text;
        r.text = s;
        return r;
    }
    static Value dateTime(const QDateTime& d, DateKind kind = DateAndTime)
    {
        Value r;
        r.type = DateTime;
        r.dt = d;
        r.dateKind = kind;
        return r;
    }
    static Value fromVariant(const QVariant& v);

    bool isNull() const { return type == Null; }
    // Number value: numbers as they are, texts that read as numbers; ok false otherwise.
    double toNumber(bool* ok) const;
    // Display text with a grid/report pattern (see FormatValue).
    QString format(const QString& pattern = QString()) const;
};

// Named values a template can print besides the columns: firm name, title, and the like.
using ReportValues = QHash<QString, QVariant>;

class ReportData {
public:
    ReportData() = default;
    explicit ReportData(QStringList columns) : m_columns(std::move(columns)) {}

    // Runs a statement with bound parameters on db and takes its rows.
    static ReportData fromSql(Db& db, const QString& sql, const QVector<std::pair<QString, QVariant>>& params = {});
    // Every row of a model; column names are the record's field names for an SQL model,
    // the horizontal header texts otherwise.
    static ReportData fromModel(const QAbstractItemModel& model);

    const QStringList& columns() const { return m_columns; }
    int columnCount() const { return int(m_columns.size()); }
    int rowCount() const { return int(m_rows.size()); }
    // Index of a column ignoring letter case, or -1.
    int columnIndex(const QString& name) const;

    void addRow(const QVariantList& cells);
    void addValues(std::vector<Value> cells);
    const Value& cell(int row, int column) const;

    // The rows of a posted document, whose sums are its totals: a template's SUM adds their
    // stored figures exactly instead of the figures as they print (core/printing/expr.h), so
    // that its 合计 is the total the document booked and says in capitals.
    void setSumsStored(bool on) { m_sumsStored = on; }
    bool sumsStored() const { return m_sumsStored; }

private:
    QStringList m_columns;
    bool m_sumsStored = false;
    std::vector<std::vector<Value>> m_rows;
};

}  // namespace syt::printing
