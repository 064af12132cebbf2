/*
 * Builds goods or partner class trees from a table of names and parent names, lists a node's
 * subtree, and writes an SQL condition that matches a class with all its descendants.
 * LoadClassTree reads rows in ID order, indexes them by lowercased parent name, and descends from
 * the rows marked as base through addChildren. A set of lowercased names, shared by the whole
 * walk, places each name at most once.
 */
#include "core/reports/classfilter.h"

#include <QHash>
#include <QSet>

namespace syt::reports {

QString AllClassesName()
{
    return QStringLiteral("全部");
}

namespace {

struct Row {
    QString name;
    QString parent;
};

void addChildren(ClassNode& node, const QHash<QString, QVector<int>>& byParent, const QVector<Row>& rows,
                 QSet<QString>& placed)
{
    const auto it = byParent.constFind(node.name.toLower());
    if (it == byParent.cend())
        return;
    for (int i : *it) {
        const QString& name = rows[i].name;
        // A name already placed, in any letter case, is skipped with its subtree, so a parent
        // chain that loops back on itself ends instead of recursing forever.
        if (placed.contains(name.toLower()))
            continue;
        placed.insert(name.toLower());
        ClassNode child{name, {}};
        addChildren(child, byParent, rows, placed);
        // Rows are visited in ID order and each goes to the front, so children come out reversed:
        // A (ID 1) and B (ID 2) under one parent end as B, A.
        node.children.insert(node.children.begin(), std::move(child));  // inserted as the first child
    }
}

void collect(const ClassNode& node, QStringList& out)
{
    // Depth first, with each node before its children.
    out << node.name;
    for (const ClassNode& c : node.children)
        collect(c, out);
}

}  // namespace

std::vector<ClassNode> LoadClassTree(Db& db, ClassTreeKind kind)
{
    std::vector<ClassNode> roots;
    // No tree is read and no query is run.
    if (kind == ClassTreeKind::None)
        return roots;
    const QString sql = kind == ClassTreeKind::Goods
                            ? QStringLiteral("select class as name, parentname, isbase from t_goods_class order by ID")
                            : QStringLiteral("select khmc as name, parentname, isbase from t_kh_class order by ID");
    Query q(db, sql);
    q.exec();
    QVector<Row> rows;
    QVector<int> rootRows;
    QHash<QString, QVector<int>> byParent;  // names ignore letter case, as the tables' lookups do
    while (q.next()) {
        const int i = int(rows.size());
        rows.push_back({q.str(QStringLiteral("name")), q.str(QStringLiteral("parentname"))});
        if (q.toInt(QStringLiteral("isbase")) == 1)
            rootRows << i;
        byParent[rows[i].parent.toLower()] << i;
    }
    QSet<QString> placed;
    for (int i : rootRows) {
        // A root already reached as the child of an earlier root keeps that place and is not
        // listed again.
        if (placed.contains(rows[i].name.toLower()))
            continue;
        placed.insert(rows[i].name.toLower());
        ClassNode root{rows[i].name, {}};
        addChildren(root, byParent, rows, placed);
        roots.push_back(std::move(root));
    }
    return roots;
}

QStringList ClassSubtree(const ClassNode& node)
{
    QStringList out;
    collect(node, out);
    return out;
}

// The param text is spliced into the SQL as it stands, so it must be a placeholder or expression
// that the caller binds.
QString ClassCondition(ClassTreeKind kind, const QString& column, const QString& param)
{
    // union (not union all) stops at a name already reached, so a looping chain ends.
    if (kind == ClassTreeKind::Partner)
        return column + QStringLiteral(" in (with recursive sub(n) as (select ") + param +
               QStringLiteral(" union select k.khmc from t_kh_class k join sub on k.parentname=sub.n) select n from sub)");
    return column + QStringLiteral(" in (with recursive sub(n) as (select ") + param +
           QStringLiteral(" union select g.class from t_goods_class g join sub on g.parentname=sub.n) select n from sub)");
}

}  // namespace syt::reports
