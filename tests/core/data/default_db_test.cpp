/*
 * Checks that EnsureDefaultDatabase makes a database only at the default path under the program
 * directory and never replaces an existing file. It also checks that the configured path falls
 * back to that default and is stored without surrounding spaces.
 */
#include "core/data/apppaths.h"
#include "core/data/db.h"
#include "core/data/dbsettings.h"
#include "core/shell/newshop.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace syt;

TEST(DefaultDatabase, CreatedOnlyAtTheDefaultPath)
{
    QTemporaryDir dir;
    AppPaths::setProgramDir(dir.path());
    EXPECT_EQ(DatabasePath(), AppPaths::defaultDatabase());  // no config.ini yet

    const QString other = dir.filePath(QStringLiteral("elsewhere.db"));
    // A path other than the default is ignored: no file appears, so connecting to it throws.
    EnsureDefaultDatabase(other);
    EXPECT_FALSE(QFile::exists(other));
    Db db(QStringLiteral("t-default"));
    EXPECT_THROW(db.ConnectDatabase(other), DbError);

    EnsureDefaultDatabase(AppPaths::defaultDatabase());
    ASSERT_TRUE(QFile::exists(AppPaths::defaultDatabase()));
    db.ConnectDatabase(AppPaths::defaultDatabase());
    // A newly made database holds exactly one user row.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from t_user_info")).toInt(), 1);
    db.exec(QStringLiteral("insert into t_log(czzy) values('kept')"));
    db.close();
    // An existing file is never replaced.
    EnsureDefaultDatabase(AppPaths::defaultDatabase());
    db.ConnectDatabase(AppPaths::defaultDatabase());
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from t_log")).toInt(), 1);
    db.close();

    SetDatabasePath(QStringLiteral(" /srv/shop.db "));
    EXPECT_EQ(DatabasePath(), QStringLiteral("/srv/shop.db"));
    // Clears the program directory set above, whose folder is removed along with dir at the end of
    // the test.
    AppPaths::setProgramDir(QString());
}
