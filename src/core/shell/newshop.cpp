/*
 * Creates a new shop database file and can create the program's default file when it is missing.
 * CreateShopDatabase gives Db::CreateDatabase a setup callback that stores the hashed default
 * password for userid 1 and grants that user one t_user_qx row for each node of RightsTree().
 */
#include "core/shell/newshop.h"

#include "core/data/apppaths.h"
#include "core/data/db.h"
#include "core/shell/passwords.h"
#include "core/shell/rights.h"

#include <QDir>
#include <QFileInfo>

namespace syt {

void CreateShopDatabase(const QString& path)
{
    const QString hash = HashPassword(DefaultPassword());
    Db::CreateDatabase(path, [&hash](Db& db) {
        db.exec(QStringLiteral("update t_user_info set pass=:a where userid=1"), {{QStringLiteral(":a"), hash}});
        // Root and group texts are written as rows too, so the administrator holds every node text
        // of the tree.
        for (const RightNode& n : RightsTree())
            db.exec(QStringLiteral("insert into t_user_qx(userid,qxmc) values(1,:b)"), {{QStringLiteral(":b"), n.text}});
    });
}

void EnsureDefaultDatabase(const QString& path)
{
    const QString p = path.trimmed();
    if (p.isEmpty() || QFileInfo::exists(p))
        return;
    // Compared as absolute paths, so a relative or differently spelled path to the default file
    // still matches.
    if (QFileInfo(p).absoluteFilePath() != QFileInfo(AppPaths::defaultDatabase()).absoluteFilePath())
        return;
    CreateShopDatabase(p);
}

}  // namespace syt
