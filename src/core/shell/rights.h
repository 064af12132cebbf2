#pragma once
// The fixed rights tree and the right check. A row (userid, right name) of t_user_qx
// grants a right; the texts are stored data and must match exactly.

#include "core/data/db.h"

#include <QString>
#include <QVector>

namespace syt {

struct RightNode {
    enum Kind { Root, Group, Right };
    Kind kind;
    QString text;
};

// Root 全部权限, eight groups and their rights, in tree order (the order a save writes).
const QVector<RightNode>& RightsTree();

// True when the user holds the right.
bool HasRight(Db& db, int userid, const QString& right);

// The two refusal wordings: "系统管理" (A) and "系统管理员" (B).
enum class RefusalWording { A, B };
QString RefusalText(const QString& right, RefusalWording wording = RefusalWording::A);

// What a business rule says of an operation: allowed, or the refusal to show. Screens ask
// core for it and only show the refusal.
struct EntryCheck {
    bool allowed = false;
    QString refusal;

    static EntryCheck allow() { return {true, {}}; }
    static EntryCheck refuse(const QString& text) { return {false, text}; }
};
// The right check: allowed when the user holds the right, else its refusal. Throws DbError.
EntryCheck CheckRight(Db& db, int userid, const QString& right, RefusalWording wording = RefusalWording::A);

// Replaces the user's rights with the given names, in one transaction.
void SaveRights(Db& db, int userid, const QStringList& names);
QStringList LoadRights(Db& db, int userid);

// The users the rights editor lists: everyone but the hidden user "sys", by userid.
struct RightsUser {
    int userid;
    QString name;
};
QVector<RightsUser> RightsEditorUsers(Db& db);

}  // namespace syt
