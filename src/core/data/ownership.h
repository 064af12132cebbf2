#pragma once
// Whether the login's role on a server owns the shop's objects: only an object's owner may
// make it anew, drop it or give it a rule, and the login's steps do all of that. A database
// restored by an administrator as the superuser holds the shop's rows under objects the shop's
// role may read and write but not change: the login says so before its first step, naming
// the owner and what the administrator runs, and changes nothing (the release that had the
// shop keeps it meanwhile). A file has no owners: nothing to check there.
//
//     if (const std::optional<NotOwned> n = ObjectsNotOwned(db)) ... refuse with NotOwnedText(*n)

#include "core/data/db.h"

#include <QString>
#include <optional>

namespace syt {

struct NotOwned {
    QString object;  // one of them, in the shop's words ("数据表 t_bill_header")
    QString owner;   // its owner
    QString role;    // the login's role
    int count = 0;   // how many the role does not own
};

// The tables, views, sequences and functions of the shop's schema that the login's role does
// not own (those of an extension aside); none on a file. One read of the catalogue. Throws
// DbError.
std::optional<NotOwned> ObjectsNotOwned(Db& db);

// "数据库中有63个对象（如数据表 t_bill_header）属于数据库角色 postgres，不属于登录用的角色 shop，…"
QString NotOwnedText(const NotOwned& n);

}  // namespace syt
