/*
 * Converts SQL text into PostgreSQL syntax by parsing it into a tree of nodes, rewriting the tree
 * in place, and printing it back. parse keeps spaces and "--" comments as Space nodes and nests
 * parenthesised text as Group nodes, so print reproduces the input exactly except where rewrite
 * edits it. rewrite first turns "collate nocase" into casts, then recurses into every group, then
 * walks the words at its own depth to rename functions, reshape their arguments and add explicit
 * null placement to ORDER BY items. The sql helpers build engine-specific expressions for text
 * conversion and calendar quarters.
 */
#include "core/data/dialect.h"

#include <QStringList>
#include <QVector>
#include <memory>

namespace syt {

namespace {

// A statement as a tree: words, quoted text, spaces and signs, and parenthesised groups.
struct Node {
    // Space holds both whitespace runs and "--" line comments, so every step that skips spaces
    // also skips comments.
    enum Kind { Word, Space, Quoted, Sign, Group } kind = Sign;
    QString text;                 // all but Group
    QVector<Node> children;       // Group: what stands between its parentheses
    // Matches case-insensitively and only Word nodes, so text inside Quoted nodes is never treated
    // as a keyword.
    bool isWord(const char* w) const { return kind == Word && text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0; }
};

// Reads nodes from sql[i] up to the closing parenthesis of the group (closed) or the end.
QVector<Node> parse(const QString& sql, int& i, bool& closed)
{
    QVector<Node> out;
    closed = false;
    const int n = int(sql.size());
    while (i < n) {
        const QChar c = sql[i];
        // A closing parenthesis ends the current group and is consumed; the caller decides what it
        // means at top level.
        if (c == u')') {
            ++i;
            closed = true;
            return out;
        }
        Node node;
        if (c == u'(') {
            ++i;
            node.kind = Node::Group;
            // A group whose '(' is never closed runs to the end of the text, and print still
            // writes a ')' after it.
            bool inner = false;
            node.children = parse(sql, i, inner);
        } else if (c == u'\'' || c == u'"' || c == u'`') {
            int j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    // A doubled quote character is an escape, so 'it''s' stays one Quoted node.
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            node.kind = Node::Quoted;
            // For an unterminated quote j reaches n, so the text runs to the end and i becomes n +
            // 1, which ends the loop.
            node.text = sql.mid(i, std::min(j + 1, n) - i);
            i = j + 1;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            // The newline is left out of the comment and becomes the next Space node.
            int j = int(sql.indexOf(u'\n', i));
            if (j < 0)
                j = n;
            node.kind = Node::Space;
            node.text = sql.mid(i, j - i);
            i = j;
        } else if (c.isSpace()) {
            int j = i;
            while (j < n && sql[j].isSpace())
                ++j;
            node.kind = Node::Space;
            node.text = sql.mid(i, j - i);
            i = j;
        } else if (c.isLetterOrNumber() || c == u'_' || c == u'$') {
            int j = i;
            // Dots are word characters, so "t.col" and "1.5" each form one Word.
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == u'_' || sql[j] == u'$' || sql[j] == u'.'))
                ++j;
            node.kind = Node::Word;
            node.text = sql.mid(i, j - i);
            i = j;
        } else {
            node.kind = Node::Sign;
            // Every other character is its own Sign, so "<=" becomes two Signs.
            node.text = c;
            ++i;
        }
        out.append(node);
    }
    return out;
}

QString print(const QVector<Node>& nodes);

QString print(const Node& n)
{
    return n.kind == Node::Group ? u'(' + print(n.children) + u')' : n.text;
}

QString print(const QVector<Node>& nodes)
{
    QString out;
    for (const Node& n : nodes)
        out += print(n);
    return out;
}

// The arguments of a call: the group's nodes split at its top-level commas, trimmed.
QVector<QVector<Node>> arguments(const QVector<Node>& group)
{
    // Starts with one empty argument so the first nodes have somewhere to go; commas inside nested
    // groups sit in their children and never split here.
    QVector<QVector<Node>> args(1);
    for (const Node& n : group) {
        if (n.kind == Node::Sign && n.text == QLatin1String(","))
            args.append(QVector<Node>());
        else
            args.last().append(n);
    }
    for (QVector<Node>& a : args) {
        while (!a.isEmpty() && a.first().kind == Node::Space)
            a.removeFirst();
        while (!a.isEmpty() && a.last().kind == Node::Space)
            a.removeLast();
    }
    // "f()" yields no arguments, while "f(,)" yields two empty ones.
    if (args.size() == 1 && args[0].isEmpty())
        args.clear();
    return args;
}

Node word(const QString& w)
{
    Node n;
    n.kind = Node::Word;
    n.text = w;
    return n;
}

Node space()
{
    Node n;
    n.kind = Node::Space;
    n.text = QStringLiteral(" ");
    return n;
}

Node sign(const QString& s)
{
    Node n;
    n.kind = Node::Sign;
    n.text = s;
    return n;
}

Node group(const QVector<Node>& children)
{
    Node n;
    n.kind = Node::Group;
    n.children = children;
    return n;
}

// Rebuilds a group with ", " between the arguments, replacing whatever spacing followed the
// original commas.
Node join(const QVector<QVector<Node>>& args)
{
    QVector<Node> children;
    for (int i = 0; i < args.size(); ++i) {
        if (i > 0) {
            children.append(sign(QStringLiteral(",")));
            children.append(space());
        }
        children += args[i];
    }
    return group(children);
}

// cast(x as numeric) as nodes.
QVector<Node> castTo(const QVector<Node>& x, const QString& type)
{
    QVector<Node> inner = x;
    inner << space() << word(QStringLiteral("as")) << space() << word(type);
    // The group follows "cast" directly, so print gives "cast(x as numeric)" and rewrite's
    // no-space call test recognises it.
    return {word(QStringLiteral("cast")), group(inner)};
}

// The index of the next node that is not a space, from i on; -1 when none.
int nextSolid(const QVector<Node>& nodes, int i)
{
    while (i < nodes.size() && nodes[i].kind == Node::Space)
        ++i;
    return i < nodes.size() ? i : -1;
}

int previousSolid(const QVector<Node>& nodes, int i)
{
    // Returns -1 when nothing solid lies at or before i, as nextSolid does past the end.
    while (i >= 0 && nodes[i].kind == Node::Space)
        --i;
    return i;
}

// Words that end an ORDER BY list at its own depth.
bool endsOrderBy(const Node& n)
{
    if (n.kind == Node::Sign && n.text == QLatin1String(";"))
        return true;
    // A closing parenthesis also ends the list, because a group's contents live in a separate
    // vector.
    for (const char* w : {"limit", "offset", "union", "except", "intersect", "for", "window", "rows", "range", "groups"})
        if (n.isWord(w))
            return true;
    return false;
}

// An ORDER BY item: "x nulls first", "x desc nulls last", unless it says where nulls go.
QVector<Node> orderItem(QVector<Node> item)
{
    for (const Node& n : item)
        if (n.isWord("nulls"))
            return item;
    const int last = previousSolid(item, int(item.size()) - 1);
    if (last < 0)
        return item;
    // "name desc" becomes "name desc nulls last" and "id" becomes "id nulls first"; an item that
    // already says "nulls" is kept as is.
    const bool desc = item[last].isWord("desc");
    item.insert(last + 1, space());
    item.insert(last + 2, word(QStringLiteral("nulls")));
    item.insert(last + 3, space());
    item.insert(last + 4, word(desc ? QStringLiteral("last") : QStringLiteral("first")));
    return item;
}

// "x collate nocase" as cast(x as citext), before ORDER BY lists are rebuilt around it.
void rewriteCollate(QVector<Node>& nodes)
{
    for (int i = 0; i < nodes.size(); ++i) {
        if (!nodes[i].isWord("collate"))
            continue;
        const int c = nextSolid(nodes, i + 1);
        const int p = previousSolid(nodes, i - 1);
        if (c >= 0 && nodes[c].isWord("nocase") && p >= 0) {
            // The operand: a call, a :name parameter, or one node.
            int from = p;
            // "lower(x) collate nocase" takes the call word with its group and ":name collate
            // nocase" takes the colon too; otherwise only one node is cast, so in "a + b collate
            // nocase" only b is.
            if (from > 0 && nodes[p].kind == Node::Group && nodes[p - 1].kind == Node::Word)
                --from;
            else if (from > 0 && nodes[p].kind == Node::Word && nodes[p - 1].kind == Node::Sign
                     && nodes[p - 1].text == QLatin1String(":"))
                --from;
            const QVector<Node> cast = castTo(nodes.mid(from, p - from + 1), QStringLiteral("citext"));
            // Removes from the operand's start through "nocase", so the collate words disappear
            // with the operand.
            nodes.remove(from, c - from + 1);
            for (int k = 0; k < cast.size(); ++k)
                nodes.insert(from + k, cast[k]);
            // Resumes after the inserted cast so the loop does not rescan it.
            i = from + int(cast.size()) - 1;
        }
    }
}

void rewrite(QVector<Node>& nodes)
{
    // Runs before the ORDER BY rebuild so the added "nulls" words land after the cast instead of
    // between the operand and "collate".
    rewriteCollate(nodes);
    // Inner groups are rewritten before this level, so a cast group added here is not scanned
    // again by the recursion.
    for (Node& n : nodes)
        if (n.kind == Node::Group)
            rewrite(n.children);
    for (int i = 0; i < nodes.size(); ++i) {
        Node& n = nodes[i];
        if (n.kind != Node::Word)
            continue;
        const int g = nextSolid(nodes, i + 1);
        // A call needs the group right after the word with no space; "max (a, b)" is not treated
        // as a call.
        const bool call = g == i + 1 && nodes[g].kind == Node::Group;
        if (call && n.isWord("ifnull")) {
            n.text = QStringLiteral("coalesce");
        } else if (call && n.isWord("instr") && arguments(nodes[g].children).size() == 2) {
            n.text = QStringLiteral("strpos");
        } else if (call && (n.isWord("max") || n.isWord("min")) && arguments(nodes[g].children).size() >= 2) {
            n.text = n.isWord("max") ? QStringLiteral("greatest") : QStringLiteral("least");
        } else if (call && n.isWord("round")) {
            QVector<QVector<Node>> args = arguments(nodes[g].children);
            if (args.size() == 2) {
                // "round(x, 2)" becomes "round(cast(x as numeric), 2)"; one-argument round is left
                // alone.
                args[0] = castTo(args[0], QStringLiteral("numeric"));
                nodes[g] = join(args);
            }
        } else if (call && n.isWord("group_concat")) {
            QVector<QVector<Node>> args = arguments(nodes[g].children);
            if (!args.isEmpty()) {
                // "distinct x" stays in front of the cast.
                QVector<Node> head;
                // "group_concat(distinct x)" becomes "string_agg(distinct cast(x as text), ',')".
                if (!args[0].isEmpty() && args[0].first().isWord("distinct")) {
                    head << args[0].first() << space();
                    args[0].removeFirst();
                    while (!args[0].isEmpty() && args[0].first().kind == Node::Space)
                        args[0].removeFirst();
                }
                QVector<Node> first = head + castTo(args[0], QStringLiteral("text"));
                QVector<Node> sep;
                if (args.size() > 1)
                    sep = args[1];
                else
                    sep << Node{Node::Quoted, QStringLiteral("','"), {}};
                n.text = QStringLiteral("string_agg");
                nodes[g] = join({first, sep});
            }
        } else if (call && n.isWord("cast")) {
            QVector<Node>& inner = nodes[g].children;
            const int t = previousSolid(inner, int(inner.size()) - 1);
            // The type is the last solid node inside the cast, so "cast(x as integer)" becomes
            // "cast(x as bigint)".
            if (t >= 0 && inner[t].isWord("real"))
                inner[t].text = QStringLiteral("double precision");
            else if (t >= 0 && inner[t].isWord("integer"))
                inner[t].text = QStringLiteral("bigint");
        } else if (n.isWord("like")) {
            // Every "like" word changes, so "not like" becomes "not ilike".
            n.text = QStringLiteral("ilike");
        } else if (n.isWord("is")) {
            int b = nextSolid(nodes, i + 1);
            bool negated = false;
            if (b >= 0 && nodes[b].isWord("not")) {
                negated = true;
                b = nextSolid(nodes, b + 1);
            }
            // "a is b" becomes "a is not distinct from b" and "a is not b" becomes "a is distinct
            // from b"; is null, is true, is false and is distinct stay as written.
            if (b >= 0 && !nodes[b].isWord("null") && !nodes[b].isWord("true") && !nodes[b].isWord("false")
                && !nodes[b].isWord("distinct")) {
                n.text = negated ? QStringLiteral("is distinct from") : QStringLiteral("is not distinct from");
                if (negated)
                    nodes.remove(i + 1, nextSolid(nodes, i + 1) - i);  // the "not" and the space before it
            }
        } else if (n.isWord("order")) {
            const int by = nextSolid(nodes, i + 1);
            if (by < 0 || !nodes[by].isWord("by"))
                continue;
            int end = by + 1;
            // Scans at this depth only, up to an ending word, a ';' or the end of the node list.
            while (end < nodes.size() && !endsOrderBy(nodes[end]))
                ++end;
            QVector<QVector<Node>> items(1);
            for (int k = by + 1; k < end; ++k) {
                if (nodes[k].kind == Node::Sign && nodes[k].text == QLatin1String(","))
                    items.append(QVector<Node>());
                else
                    items.last().append(nodes[k]);
            }
            QVector<Node> rebuilt;
            for (int k = 0; k < items.size(); ++k) {
                if (k > 0)
                    rebuilt.append(sign(QStringLiteral(",")));
                // Keep the item's own spacing; a trailing space goes after the added words.
                QVector<Node> item = items[k];
                QVector<Node> trailing;
                // Trailing spaces move after the added words: "x desc " before "limit" becomes "x
                // desc nulls last " rather than "x desc  nulls last".
                while (!item.isEmpty() && item.last().kind == Node::Space)
                    trailing.prepend(item.takeLast());
                rebuilt += orderItem(item);
                rebuilt += trailing;
            }
            nodes.remove(by + 1, end - by - 1);
            for (int k = 0; k < rebuilt.size(); ++k)
                nodes.insert(by + 1 + k, rebuilt[k]);
            // Continues past the rebuilt list so its "nulls", "first" and "last" words are not
            // scanned again.
            i = by + int(rebuilt.size());
        }
    }
}

}  // namespace

QString ToPostgres(const QString& sql)
{
    int i = 0;
    QVector<Node> nodes;
    // A stray closing parenthesis ends parse() early: keep it and read on.
    for (bool closed = true; closed;) {
        nodes += parse(sql, i, closed);
        if (closed)
            nodes.append(sign(QStringLiteral(")")));
    }
    rewrite(nodes);
    return print(nodes);
}

namespace sql {

QString AsText(Engine e, const QString& expr)
{
    // Other engines get the expression unchanged.
    return e == Engine::Postgres ? QStringLiteral("cast(%1 as text)").arg(expr) : expr;
}

QString QuarterOf(Engine e, const QString& time)
{
    // The non-Postgres form takes the first five characters and appends Q and the quarter; month
    // digits 08 give (8+2)/3 = 3 with whole-number division.
    return e == Engine::Postgres ? QStringLiteral("kept_quarter(%1)").arg(time)
                                 : QStringLiteral("substr(%1, 1, 5)||'Q'||((substr(%1, 6, 2)+2)/3)").arg(time);
}

std::pair<QString, QString> QuarterMonths(Engine e, const QString& time)
{
    // The quarter's first and last month number, from the month's digits as QuarterOf reads
    // them. Put together without arg(), which would take printf's "%02d" for a place marker.
    const QString month = e == Engine::Postgres ? QStringLiteral("kept_month(") + time + u')'
                                                : QStringLiteral("substr(") + time + QStringLiteral(", 6, 2)");
    const QString year = QStringLiteral("substr(") + time + QStringLiteral(", 1, 4)");
    // Builds year, hyphen and two-digit month, zero-padded by lpad for Postgres and by printf's
    // %02d otherwise.
    const auto text = [&](const QString& number) {
        return e == Engine::Postgres ? year + QStringLiteral("||'-'||lpad(cast(") + number + QStringLiteral(" as text), 2, '0')")
                                     : QStringLiteral("printf('%s-%02d', ") + year + QStringLiteral(", ") + number + u')';
    };
    // For month 8 the quarter is 3, giving first month 3*3-2 = 7 and last month 9, printed as 07
    // and 09.
    return {text(u'(' + month + QStringLiteral("+2)/3*3-2")), text(u'(' + month + QStringLiteral("+2)/3*3"))};
}

}  // namespace sql

}  // namespace syt
