/*
 * Compiles and evaluates the bracketed fields of report texts. Parser reads one expression by
 * recursive descent into a tree of Node, resolving names against a NameScope to column or
 * named-value indexes and refusing trees deeper than kMaxLevels. eval walks the tree for one
 * EvalContext, and aggregates loop over the context's row range, cached by node and range.
 * CompiledText splits a text into literal runs and "[expr|pattern]" fields and compiles each; its
 * evaluate joins the literals with each field's value formatted by its pattern. A compile keeps
 * its first error, and a field that fails prints nothing.
 */
#include "core/printing/expr.h"

#include "core/printing/capitals.h"
#include "core/util/numbers.h"

#include <QHashFunctions>

namespace syt::printing {

// kind decides which members count: constant for Const, index for Column and NamedValue, a for
// signs, DAXIE and aggregates (none for COUNT()), a and b for the four operators.
struct Node {
    enum Kind {
        Const, Column, NamedValue, Page, Pages, Date, Time, Row,
        Neg, Add, Sub, Mul, Div,
        Sum, Count, Min, Max,
        Capitals,
    };
    Kind kind = Const;
    Value constant;
    int index = -1;
    int depth = 1;  // levels of the tree below and including this node
    std::unique_ptr<Node> a, b;
};

namespace {

// Levels of the tree and of the parser's recursion: the innermost operand is one, each
// parenthesis, sign, operator or function around it one more.
constexpr int kMaxLevels = MaxExprDepth + 1;

bool isIdentStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

// Dots belong to names: views carry columns such as "t_jbr.name".
bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'.';
}

class Parser {
public:
    Parser(const QString& src, const NameScope& scope) : m_src(src), m_scope(scope) {}

    std::unique_ptr<Node> parse()
    {
        // Spaces are skipped first, so a source of spaces alone is reported empty.
        skipSpace();
        if (m_pos >= m_src.size())
            return fail(QStringLiteral("表达式为空"));
        auto n = expr();
        skipSpace();
        // Text left after a whole expression, as the "b" of "a b", is refused.
        if (n && m_pos < m_src.size())
            return fail(QStringLiteral("多余的“%1”").arg(m_src.mid(m_pos)));
        return n;
    }

    QString error;
    bool usesPages = false;
    bool usesPage = false;

private:
    std::unique_ptr<Node> fail(const QString& e)
    {
        // Only the first reason is kept; the failures of the calls unwinding above it do not
        // overwrite it.
        if (error.isEmpty())
            error = e;
        return nullptr;
    }

    QString tooDeep() const { return QStringLiteral("表达式嵌套太深（最多 %1 层）").arg(MaxExprDepth); }

    // One level of the parser's recursion: every parenthesis and sign passes through unary().
    class Level {
    public:
        // Counts one level on entry and gives it back on destruction, so m_nesting is the depth of
        // the current recursion path only.
        explicit Level(Parser& p) : m_p(p), m_ok(++p.m_nesting <= kMaxLevels)
        {
            if (!m_ok)
                p.fail(p.tooDeep());
        }
        ~Level() { --m_p.m_nesting; }
        bool ok() const { return m_ok; }

    private:
        Parser& m_p;
        bool m_ok;
    };

    // A node over its operands, refused when the tree grows too deep for the evaluator.
    std::unique_ptr<Node> node(Node::Kind k, std::unique_ptr<Node> a, std::unique_ptr<Node> b = nullptr)
    {
        auto n = std::make_unique<Node>();
        n->kind = k;
        // In (a+b)*c the leaves are 1, the Add 2 and the Mul 3.
        n->depth = 1 + std::max(a ? a->depth : 0, b ? b->depth : 0);
        n->a = std::move(a);
        n->b = std::move(b);
        if (n->depth > kMaxLevels)
            return fail(tooDeep());
        return n;
    }

    void skipSpace()
    {
        while (m_pos < m_src.size() && m_src[m_pos].isSpace())
            ++m_pos;
    }

    bool accept(QChar c)
    {
        skipSpace();
        if (m_pos < m_src.size() && m_src[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }

    std::unique_ptr<Node> expr()
    {
        auto left = term();
        // Left-associative: a-b-c builds (a-b)-c; + and - bind looser than * and /, which term
        // handles.
        while (left) {
            if (accept(u'+'))
                left = binaryOrNull(Node::Add, std::move(left), term());
            else if (accept(u'-'))
                left = binaryOrNull(Node::Sub, std::move(left), term());
            else
                break;
        }
        return left;
    }

    std::unique_ptr<Node> term()
    {
        auto left = unary();
        while (left) {
            if (accept(u'*'))
                left = binaryOrNull(Node::Mul, std::move(left), unary());
            else if (accept(u'/'))
                left = binaryOrNull(Node::Div, std::move(left), unary());
            else
                break;
        }
        return left;
    }

    std::unique_ptr<Node> binaryOrNull(Node::Kind k, std::unique_ptr<Node> a, std::unique_ptr<Node> b)
    {
        // A failed right operand has already recorded its reason; the left one is dropped.
        if (!b)
            return nullptr;
        return node(k, std::move(a), std::move(b));
    }

    std::unique_ptr<Node> unary()
    {
        // Every operand and parenthesis passes through here, so each parenthesis costs one level.
        const Level level(*this);
        if (!level.ok())
            return nullptr;
        if (accept(u'-')) {
            auto inner = unary();
            if (!inner)
                return nullptr;
            return node(Node::Neg, std::move(inner));
        }
        // A plus sign adds no node.
        if (accept(u'+'))
            return unary();
        return primary();
    }

    std::unique_ptr<Node> primary()
    {
        skipSpace();
        if (m_pos >= m_src.size())
            return fail(QStringLiteral("表达式不完整"));
        const QChar c = m_src[m_pos];
        if (c == u'(') {
            ++m_pos;
            auto n = expr();
            // An inner expression that failed keeps its own reason rather than this one.
            if (n && !accept(u')'))
                return fail(QStringLiteral("缺少“)”"));
            return n;
        }
        // A number has no sign (-5 is Neg over 5) and may start with a dot (.5); a run such as
        // 1.2.3 fails to read.
        if (c.isDigit() || c == u'.')
            return number();
        if (c == u'\'' || c == u'"')
            return string(c);
        if (isIdentStart(c))
            return name();
        return fail(QStringLiteral("无法识别的“%1”").arg(c));
    }

    std::unique_ptr<Node> number()
    {
        const int start = int(m_pos);
        while (m_pos < m_src.size() && (m_src[m_pos].isDigit() || m_src[m_pos] == u'.'))
            ++m_pos;
        bool ok = false;
        const double v = m_src.mid(start, m_pos - start).toDouble(&ok);
        if (!ok)
            return fail(QStringLiteral("数字“%1”写法不对").arg(m_src.mid(start, m_pos - start)));
        auto n = std::make_unique<Node>();
        n->constant = Value::number(v);
        return n;
    }

    std::unique_ptr<Node> string(QChar quote)
    {
        ++m_pos;
        QString s;
        while (m_pos < m_src.size()) {
            const QChar c = m_src[m_pos++];
            if (c == quote) {
                // A doubled quote is one quote in the text: 'it''s' gives it's.
                if (m_pos < m_src.size() && m_src[m_pos] == quote) {
                    s += c;
                    ++m_pos;
                    continue;
                }
                auto n = std::make_unique<Node>();
                n->constant = Value::string(s);
                return n;
            }
            s += c;
        }
        return fail(QStringLiteral("文字缺少结束的引号"));
    }

    std::unique_ptr<Node> name()
    {
        const int start = int(m_pos);
        while (m_pos < m_src.size() && isIdentChar(m_src[m_pos]))
            ++m_pos;
        const QString id = m_src.mid(start, m_pos - start);
        // A name followed by '(' is always a function call, whatever the columns are named.
        if (accept(u'('))
            return call(id);
        auto n = std::make_unique<Node>();
        // Columns first, then named values, then the built-in names, each ignoring case; a column
        // called page hides PAGE.
        if ((n->index = m_scope.columnIndex(id)) >= 0) {
            n->kind = Node::Column;
            return n;
        }
        if ((n->index = m_scope.valueIndex(id)) >= 0) {
            n->kind = Node::NamedValue;
            return n;
        }
        const QString up = id.toUpper();
        if (up == QLatin1String("PAGE"))
            n->kind = Node::Page, usesPage = true;
        else if (up == QLatin1String("PAGES"))
            n->kind = Node::Pages, usesPages = usesPage = true;
        else if (up == QLatin1String("DATE"))
            n->kind = Node::Date;
        else if (up == QLatin1String("TIME"))
            n->kind = Node::Time;
        else if (up == QLatin1String("ROW"))
            n->kind = Node::Row;
        else
            return fail(QStringLiteral("没有名为“%1”的字段").arg(id));
        return n;
    }

    std::unique_ptr<Node> call(const QString& id)
    {
        const QString up = id.toUpper();
        // DAXIE takes part in no aggregate check, so DAXIE(SUM(amount)) is allowed.
        if (up == QLatin1String("DAXIE")) {
            // An amount in Chinese capital figures; its argument may be a total.
            auto inner = expr();
            if (!inner)
                return nullptr;
            if (!accept(u')'))
                return fail(QStringLiteral("DAXIE 缺少“)”"));
            return node(Node::Capitals, std::move(inner));
        }
        auto n = std::make_unique<Node>();
        if (up == QLatin1String("SUM"))
            n->kind = Node::Sum;
        else if (up == QLatin1String("COUNT"))
            n->kind = Node::Count;
        else if (up == QLatin1String("MIN"))
            n->kind = Node::Min;
        else if (up == QLatin1String("MAX"))
            n->kind = Node::Max;
        else
            return fail(QStringLiteral("没有名为“%1”的函数").arg(id));
        // Empty parentheses are only for COUNT, which then counts every row of the range.
        if (accept(u')')) {
            if (n->kind != Node::Count)
                return fail(QStringLiteral("%1 需要一个参数").arg(up));
            return n;
        }
        // Set while the argument is parsed, so SUM(MAX(x)) is refused.
        if (m_inAggregate)
            return fail(QStringLiteral("汇总函数不能嵌套"));
        m_inAggregate = true;
        auto inner = expr();
        m_inAggregate = false;
        if (!inner)
            return nullptr;
        if (!accept(u')'))
            return fail(QStringLiteral("%1 缺少“)”").arg(up));
        return node(n->kind, std::move(inner));
    }

    const QString& m_src;
    const NameScope& m_scope;
    qsizetype m_pos = 0;
    int m_nesting = 0;
    bool m_inAggregate = false;
};

QString displayText(const Value& v)
{
    return v.format();
}

// Numbers for - * /: null counts as 0, a text must read as a number.
bool numberOf(const Value& v, double* out)
{
    if (v.isNull()) {
        *out = 0;
        return true;
    }
    bool ok = false;
    *out = v.toNumber(&ok);
    // A null counts as 0 and a text "12" as 12; a text "abc" or a date makes the operation fail.
    return ok && v.type != Value::DateTime;
}

// Ordering for MIN and MAX: numerically when both read as numbers, else by their text.
bool lessThan(const Value& a, const Value& b)
{
    bool oa = false, ob = false;
    // The texts "10" and "9" compare as numbers, 9 first; two dates compare by their moment;
    // anything else by display text.
    const double da = a.toNumber(&oa), db = b.toNumber(&ob);
    if (oa && ob)
        return da < db;
    if (a.type == Value::DateTime && b.type == Value::DateTime)
        return a.dt < b.dt;
    return displayText(a) < displayText(b);
}

Value eval(const Node& n, const EvalContext& ctx, bool& ok, int depth = 1);

// The decimals a SUM adds its rows in (see expr.h).
int sumDecimals(const Node& n, const EvalContext& ctx)
{
    // The rows of a posted document are added in millionths. Otherwise a column argument takes its
    // own decimals from rowDecimals when given, then the decimals of the field's pattern
    // (ctx.sumDecimals, set by CompiledText::evaluate), then millionths.
    if (n.kind != Node::Sum || !n.a || (ctx.data && ctx.data->sumsStored()))
        return ShownSum::kMillionths;
    if (n.a->kind == Node::Column && ctx.rowDecimals) {
        const auto it = ctx.rowDecimals->constFind(n.a->index);
        if (it != ctx.rowDecimals->cend())
            return *it;
    }
    return ctx.sumDecimals >= 0 ? ctx.sumDecimals : ShownSum::kMillionths;
}

Value aggregate(const Node& n, const EvalContext& ctx, bool& ok, int depth)
{
    // The key is the node's address with the row range, so the same aggregate over the same rows
    // is worked out once per cache.
    const AggregateKey key{&n, ctx.rangeBegin, ctx.rangeEnd};
    if (ctx.cache) {
        const auto it = ctx.cache->constFind(key);
        if (it != ctx.cache->constEnd())
            return it.value();
    }
    // A copy with the row changed each time, so the caller's context keeps its row.
    EvalContext rowCtx = ctx;
    ShownSum sum(sumDecimals(n, ctx));
    int count = 0;
    Value best;
    for (int r = ctx.rangeBegin; r < ctx.rangeEnd && ok; ++r) {
        // COUNT() without argument counts each row of the range.
        if (!n.a) {
            ++count;
            continue;
        }
        rowCtx.row = r;
        const Value v = eval(*n.a, rowCtx, ok, depth + 1);
        if (!ok)
            break;
        // Null and empty text neither count nor take part in SUM, MIN or MAX.
        if (v.isNull() || (v.type == Value::Text && v.text.isEmpty()))
            continue;
        ++count;
        if (n.kind == Node::Sum) {
            double d = 0;
            // One row that reads as no number makes the whole SUM fail.
            if (!numberOf(v, &d)) {
                ok = false;
                break;
            }
            sum.add(d);
        } else if (n.kind == Node::Min || n.kind == Node::Max) {
            if (best.isNull() || (n.kind == Node::Min ? lessThan(v, best) : lessThan(best, v)))
                best = v;
        }
    }
    // A failure is not cached, and the field prints nothing.
    if (!ok)
        return Value();
    Value result;
    switch (n.kind) {
    case Node::Sum: result = Value::number(sum.value()); break;
    case Node::Count: result = Value::number(count); break;
    // MIN or MAX over no values gives Null.
    default: result = best; break;
    }
    if (ctx.cache)
        ctx.cache->insert(key, result);
    return result;
}

// depth: this node's level; the parser builds no deeper trees, this keeps it so.
Value eval(const Node& n, const EvalContext& ctx, bool& ok, int depth)
{
    if (depth > kMaxLevels) {
        ok = false;
        return Value();
    }
    switch (n.kind) {
    case Node::Const:
        return n.constant;
    case Node::Column:
        // Without data a column reads null.
        return ctx.data ? ctx.data->cell(ctx.row, n.index) : Value();
    case Node::NamedValue:
        return ctx.scope->value(n.index);
    case Node::Page:
        return Value::number(ctx.page);
    case Node::Pages:
        return Value::number(ctx.pages);
    case Node::Date:
        return Value::dateTime(ctx.now, Value::DateOnly);
    case Node::Time:
        return Value::dateTime(ctx.now, Value::TimeOnly);
    case Node::Row:
        // Rows count from 0, ROW from 1; outside a row (row -1) it is null.
        return ctx.row >= 0 ? Value::number(ctx.row + 1) : Value();
    case Node::Capitals: {
        double d = 0;
        const Value v = eval(*n.a, ctx, ok, depth + 1);
        // DAXIE wants a number: "12.5" as text works, and a null gives 0, which reads 零元整.
        if (!ok || !numberOf(v, &d)) {
            ok = false;
            return Value();
        }
        return Value::string(MoneyInCapitals(d));
    }
    case Node::Neg: {
        double d = 0;
        const Value v = eval(*n.a, ctx, ok, depth + 1);
        if (!ok || !numberOf(v, &d)) {
            ok = false;
            return Value();
        }
        return Value::number(-d);
    }
    case Node::Add: {
        const Value a = eval(*n.a, ctx, ok, depth + 1);
        const Value b = ok ? eval(*n.b, ctx, ok, depth + 1) : Value();
        if (!ok)
            return Value();
        // Numbers and nulls add, a null as 0; anything else joins the display texts, so 'No.' +
        // ROW prints No. and the row number, and the text "12" plus 3 is joined rather than added,
        // unlike "12" - 3, which gives 9.
        const bool an = a.type == Value::Number || a.isNull();
        const bool bn = b.type == Value::Number || b.isNull();
        if (an && bn)
            return Value::number(a.num + b.num);
        return Value::string(displayText(a) + displayText(b));
    }
    case Node::Sub:
    case Node::Mul:
    case Node::Div: {
        const Value a = eval(*n.a, ctx, ok, depth + 1);
        const Value b = ok ? eval(*n.b, ctx, ok, depth + 1) : Value();
        double x = 0, y = 0;
        if (!ok || !numberOf(a, &x) || !numberOf(b, &y)) {
            ok = false;
            return Value();
        }
        if (n.kind == Node::Sub)
            return Value::number(x - y);
        if (n.kind == Node::Mul)
            return Value::number(x * y);
        // Division by zero fails the field instead of printing infinity.
        if (y == 0) {
            ok = false;
            return Value();
        }
        return Value::number(x / y);
    }
    case Node::Sum:
    case Node::Count:
    case Node::Min:
    case Node::Max:
        return aggregate(n, ctx, ok, depth);
    }
    // Reached only for a kind not listed above.
    ok = false;
    return Value();
}

// Splits "expr|pattern" at the last '|' outside quotes.
void splitFormat(const QString& field, QString* expr, QString* format, bool* hasFormat)
{
    // "amount|#,##0.00" gives amount and #,##0.00; in "a|b|c" the last bar splits off c; a bar
    // inside quotes, as in 'x|y', never splits.
    QChar quote;
    int bar = -1;
    for (int i = 0; i < field.size(); ++i) {
        const QChar c = field[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'|') {
            bar = i;
        }
    }
    *hasFormat = bar >= 0;
    *expr = bar >= 0 ? field.left(bar) : field;
    *format = bar >= 0 ? field.mid(bar + 1) : QString();
}

// Walks the text: literal runs and bracketed fields. A field without its ']' runs to the end.
template <typename OnLiteral, typename OnField>
void scanText(const QString& text, OnLiteral onLiteral, OnField onField)
{
    QString lit;
    int i = 0;
    const int n = int(text.size());
    while (i < n) {
        const QChar c = text[i];
        if (c != u'[') {
            lit += c;
            ++i;
            continue;
        }
        // "[[" writes one '['; a ']' outside a field is plain text.
        if (i + 1 < n && text[i + 1] == u'[') {
            lit += u'[';
            i += 2;
            continue;
        }
        if (!lit.isEmpty()) {
            onLiteral(lit);
            lit.clear();
        }
        QChar quote;
        int j = i + 1;
        for (; j < n; ++j) {
            const QChar d = text[j];
            if (!quote.isNull()) {
                if (d == quote)
                    quote = QChar();
            } else if (d == u'\'' || d == u'"') {
                quote = d;
            } else if (d == u']') {
                break;
            }
        }
        // closed is false when the text ended before ']'; i then moves past the end.
        onField(text.mid(i + 1, j - i - 1), j < n);
        i = j + 1;
    }
    if (!lit.isEmpty())
        onLiteral(lit);
}

}  // namespace

size_t qHash(const AggregateKey& k, size_t seed)
{
    return qHashMulti(seed, k.node, k.begin, k.end);
}

NameScope::NameScope(QStringList columns, const ReportValues& values) : m_columns(std::move(columns))
{
    // Names and values are kept in two parallel lists in the hash's iteration order; the indexes a
    // compile stores are positions in these lists.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        m_valueNames << it.key();
        m_values.push_back(Value::fromVariant(it.value()));
    }
}

int NameScope::columnIndex(const QString& name) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int NameScope::valueIndex(const QString& name) const
{
    for (int i = 0; i < m_valueNames.size(); ++i)
        if (m_valueNames[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Defined here, where Node is a complete type, as destroying or moving the unique_ptr to it
// requires.
CompiledExpr::CompiledExpr() = default;
CompiledExpr::~CompiledExpr() = default;
CompiledExpr::CompiledExpr(CompiledExpr&&) noexcept = default;
CompiledExpr& CompiledExpr::operator=(CompiledExpr&&) noexcept = default;

CompiledExpr CompiledExpr::compile(const QString& source, const NameScope& scope)
{
    CompiledExpr e;
    Parser p(source, scope);
    e.m_root = p.parse();
    e.m_error = p.error;
    // A parse that failed without a reason still gets one, so a null root always carries an error.
    if (!e.m_root && e.m_error.isEmpty())
        e.m_error = QStringLiteral("表达式写法不对");
    e.m_usesPages = p.usesPages;
    e.m_usesPage = p.usesPage;
    return e;
}

Value CompiledExpr::evaluate(const EvalContext& ctx, bool* ok) const
{
    // A failed compile evaluates to Null with ok false.
    bool good = m_root != nullptr;
    Value v = good ? eval(*m_root, ctx, good) : Value();
    if (ok)
        *ok = good;
    return good ? v : Value();
}

CompiledText CompiledText::compile(const QString& text, const NameScope& scope)
{
    CompiledText t;
    scanText(
        text,
        [&](const QString& lit) {
            Part p;
            p.literal = lit;
            t.m_parts.push_back(std::move(p));
        },
        [&](const QString& field, bool closed) {
            t.m_hasFields = true;
            Part p;
            QString src;
            splitFormat(field, &src, &p.format, &p.hasFormat);
            p.expr = std::make_shared<CompiledExpr>(CompiledExpr::compile(src, scope));
            // A missing ']' outranks the expression's own error.
            QString why = closed ? p.expr->error() : QStringLiteral("缺少“]”");
            if (!why.isEmpty()) {
                // A broken field prints nothing; only the first one's reason is recorded, with a
                // field over 60 characters cut to 60 and an ellipsis.
                p.broken = true;
                // A field as long as a page would drown the reason.
                if (t.m_error.isEmpty())
                    t.m_error = QStringLiteral("[%1]：%2").arg(field.size() > 60 ? field.left(60) + u'…' : field, why);
            }
            t.m_usesPages = t.m_usesPages || p.expr->usesPages();
            t.m_usesPage = t.m_usesPage || p.expr->usesPage();
            t.m_parts.push_back(std::move(p));
        });
    return t;
}

QString CompiledText::evaluate(const EvalContext& ctx, const QString& defaultFormat, bool* fieldsEmpty) const
{
    // fieldsEmpty starts true when the text has fields and turns false once one of them prints
    // text; without fields it stays false. A caller can thus tell a text whose fields all came out
    // empty.
    if (fieldsEmpty)
        *fieldsEmpty = m_hasFields;
    // A single literal is returned as is.
    if (m_parts.size() == 1 && !m_parts[0].expr)
        return m_parts[0].literal;
    QString out;
    for (const Part& p : m_parts) {
        if (!p.expr) {
            out += p.literal;
            continue;
        }
        if (p.broken)
            continue;
        bool ok = false;
        const QString pattern = p.hasFormat ? p.format : defaultFormat;
        EvalContext fieldCtx = ctx;
        // Each field's SUM adds in the decimals PatternDecimals reads from that field's pattern,
        // or from defaultFormat when it has none.
        fieldCtx.sumDecimals = PatternDecimals(pattern);
        const Value v = p.expr->evaluate(fieldCtx, &ok);
        // A field that fails at run time prints nothing and leaves the rest of the text.
        if (!ok)
            continue;
        const QString field = v.format(pattern);
        if (fieldsEmpty && !field.isEmpty())
            *fieldsEmpty = false;
        out += field;
    }
    return out;
}

// Raw sources, patterns included, also of fields without a closing ']'.
QStringList FieldSources(const QString& text)
{
    QStringList out;
    scanText(
        text, [](const QString&) {}, [&](const QString& field, bool) { out << field; });
    return out;
}

}  // namespace syt::printing
