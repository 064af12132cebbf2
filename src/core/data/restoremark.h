#pragma once
// A restore replaces the whole shop under every program that has it open (core/admin/backup.h),
// and the restored data says so in itself: the row "restored" of t_schema_state
// (core/data/schemastate.h) holds a value of that restore, new with each one. A connection
// reads it as it connects; one that finds another value later (when it begins a write, and
// when a server connection of it is re-made) works on a shop replaced under it: every write
// of it is refused from then on (ShopRestoredRefusal, thrown by Transaction and by a writing
// Query outside one, before anything is written), until the program logs in again.
//
// While a restore runs, the shop is closed (core/data/openmarks.h: ShopClosure): a login is
// refused with RestoringText(), and so is a program's server connection made meanwhile
// (ShopRestoring).

#include "core/data/db.h"
#include "core/util/error.h"

#include <QString>

namespace syt {

// The name of the row in t_schema_state.
inline const QString kRestoredState = QStringLiteral("restored");

// The restore's value in db's database, empty where no restore wrote one. Throws DbError.
QString RestoreMarkOf(Db& db);
// A value of a new restore: never one an earlier restore wrote.
QString NewRestoreMark();

// "正在恢复数据，请稍后再登录"
QString RestoringText();

// A server's connection made while a restore has the shop closed: nothing is held of it.
class ShopRestoring : public DbError {
public:
    ShopRestoring() : DbError(RestoringText()) {}
};

// A write of a program whose shop was restored under it: nothing was written. No failure of
// the program (shown as a warning, not logged): "数据已被恢复为备份中的数据，本次没有保存：请重新登录".
class ShopRestoredRefusal : public InputRefusal {
public:
    ShopRestoredRefusal();
};

}  // namespace syt
