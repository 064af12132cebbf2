#pragma once
// The class trees of the report windows (goods classes, partner classes) and the class
// filter: a node and every class below it, found in the database by a recursive query
// with the node's name bound, never pasted into the statement.

#include "core/data/db.h"

#include <QString>
#include <vector>

namespace syt::reports {

enum class ClassTreeKind { None, Goods, Partner };

struct ClassNode {
    QString name;
    std::vector<ClassNode> children;  // in tree order
};

// The node that stands for every class: a click on it filters nothing.
QString AllClassesName();

// The tree as the report window shows it: the roots (isbase=1) in table order, under each
// node its children, each inserted as the node's first child, so siblings show in the
// reverse of table order. A name already placed is not placed again (a damaged parent
// chain cannot loop).
std::vector<ClassNode> LoadClassTree(Db& db, ClassTreeKind kind);

// A node and its descendants, depth-first in tree order (what the filter selects).
QStringList ClassSubtree(const ClassNode& node);

// The condition "column in (<the class bound to param and every class below it>)"; column
// is the rows' class column ("class", "khmc", or a qualified "c.khmc").
QString ClassCondition(ClassTreeKind kind, const QString& column, const QString& param = QStringLiteral(":cls"));

}  // namespace syt::reports
