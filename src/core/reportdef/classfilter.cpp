/*
 * Turns the code tree read from the class tables into the report window's class nodes, and builds
 * the class filter. LoadClassTree maps the tree kind to a code table and copies each code node's
 * name and children recursively. ClassSubtree walks a node depth-first. ClassCondition appends
 * that same table's subtree select, with the parameter name, to the column.
 */
#include "core/reportdef/classfilter.h"

#include "core/masterdata/codetree.h"

namespace syt::reports {

QString AllClassesName()
{
    return QStringLiteral("全部");
}

namespace {

CodeTable tableOf(ClassTreeKind kind)
{
    // Any kind other than Partner, None included, maps to the goods classes.
    return kind == ClassTreeKind::Partner ? CodeTable::PartnerClasses : CodeTable::GoodsClasses;
}

ClassNode convert(const CodeNode& n)
{
    ClassNode out{n.name, {}};
    out.children.reserve(size_t(n.children.size()));
    for (const CodeNode& c : n.children)
        out.children.push_back(convert(c));
    return out;
}

void collect(const ClassNode& node, QStringList& out)
{
    out << node.name;
    for (const ClassNode& c : node.children)
        collect(c, out);
}

}  // namespace

std::vector<ClassNode> LoadClassTree(Db& db, ClassTreeKind kind)
{
    std::vector<ClassNode> roots;
    if (kind == ClassTreeKind::None)
        return roots;
    for (const CodeNode& n : LoadCodeTree(db, tableOf(kind)))
        roots.push_back(convert(n));
    return roots;
}

QStringList ClassSubtree(const ClassNode& node)
{
    QStringList out;
    collect(node, out);
    return out;
}

QString ClassCondition(ClassTreeKind kind, const QString& column, const QString& param)
{
    return column + QStringLiteral(" in ") + CodeSubtreeSelect(tableOf(kind), param);
}

}  // namespace syt::reports
