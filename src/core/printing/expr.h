#pragma once
// Expressions of report templates. A text object holds literal text with fields in
// brackets; a field is an expression with an optional pattern after '|':
//   [goodsid]  [price*total|0.00]  [SUM(amount)|#,##0.00]  [COUNT()]  第[PAGE]页 共[PAGES]页
// Names are looked up ignoring letter case: a column of the rows, then a named value
// (firm, title), then PAGE, PAGES, DATE, TIME and ROW (the row's number, from 1).
// SUM, COUNT, MIN and MAX run over the rows of the current group in a group band and over
// every row elsewhere. SUM adds the rows as they print, each rounded to its decimals and
// added in whole units, so that a 合计 is the sum of the figures above it: a column's rows to
// the decimals of the data band's object that prints that column, anything else to the
// decimals of the field the SUM prints in (its pattern), and in millionths where neither has
// any; the rows of a posted document (ReportData::sumsStored) are added exactly, in
// millionths, as its total was. DAXIE(x) writes an amount in Chinese capital figures ("壹佰元整").
// + adds numbers and joins anything else as text; - * / need numbers.
// A field that cannot be compiled or evaluated prints empty.
// Nesting is limited to MaxExprDepth levels, each parenthesis, sign, operator of a chain
// and function around the innermost operand counting one ("[((1))]" nests 2): a deeper
// field is refused like any bad one, so a hand-edited file cannot exhaust the stack.

#include "core/printing/data.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <memory>
#include <vector>

namespace syt::printing {

struct Node;

constexpr int MaxExprDepth = 100;

// The names a template may use: the columns of its rows and the named values.
class NameScope {
public:
    NameScope() = default;
    NameScope(QStringList columns, const ReportValues& values);

    const QStringList& columns() const { return m_columns; }
    int columnIndex(const QString& name) const;
    int valueIndex(const QString& name) const;
    const Value& value(int index) const { return m_values[size_t(index)]; }
    QStringList valueNames() const { return m_valueNames; }

private:
    QStringList m_columns;
    QStringList m_valueNames;
    std::vector<Value> m_values;
};

struct AggregateKey {
    const Node* node;
    int begin, end;
    bool operator==(const AggregateKey&) const = default;
};
size_t qHash(const AggregateKey& k, size_t seed = 0);
using AggregateCache = QHash<AggregateKey, Value>;

struct EvalContext {
    const ReportData* data = nullptr;
    const NameScope* scope = nullptr;
    int row = -1;         // current row, -1 when there is none
    int rangeBegin = 0;   // rows the aggregates run over, [begin, end)
    int rangeEnd = 0;
    int page = 1;
    int pages = 1;
    QDateTime now;
    AggregateCache* cache = nullptr;  // optional; shared over a whole layout
    // The decimals each column's rows print with (the data band's object of that column
    // alone), by column index: SUM adds a column's rows as they print.
    const QHash<int, int>* rowDecimals = nullptr;
    // The decimals of the field being printed, for a SUM of anything else; -1: none.
    int sumDecimals = -1;
};

class CompiledExpr {
public:
    CompiledExpr();
    ~CompiledExpr();
    CompiledExpr(CompiledExpr&&) noexcept;
    CompiledExpr& operator=(CompiledExpr&&) noexcept;

    static CompiledExpr compile(const QString& source, const NameScope& scope);

    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    bool usesPages() const { return m_usesPages; }
    bool usesPage() const { return m_usesPage; }  // PAGE or PAGES
    // ok false on a runtime fault (a division by zero, a text where a number belongs).
    Value evaluate(const EvalContext& ctx, bool* ok = nullptr) const;

private:
    std::unique_ptr<Node> m_root;
    QString m_error;
    bool m_usesPages = false;
    bool m_usesPage = false;
};

class CompiledText {
public:
    static CompiledText compile(const QString& text, const NameScope& scope);

    bool ok() const { return m_error.isEmpty(); }
    // The first compile fault, in Chinese, naming the field.
    QString error() const { return m_error; }
    bool usesPages() const { return m_usesPages; }
    bool usesPage() const { return m_usesPage; }
    bool hasFields() const { return m_hasFields; }
    // fieldsEmpty: set when the text has fields and every one of them printed empty.
    QString evaluate(const EvalContext& ctx, const QString& defaultFormat, bool* fieldsEmpty = nullptr) const;

private:
    struct Part {
        QString literal;
        std::shared_ptr<CompiledExpr> expr;  // null for literal text
        QString format;
        bool hasFormat = false;
        bool broken = false;
    };
    std::vector<Part> m_parts;
    QString m_error;
    bool m_usesPages = false;
    bool m_usesPage = false;
    bool m_hasFields = false;
};

// Fields of a text in order (the expression sources between brackets), for the designer.
QStringList FieldSources(const QString& text);

}  // namespace syt::printing
