#pragma once
// Shared test fixtures: a fresh shop database in a temp folder, which is also the
// program folder (config.ini, Layout/, prints/ land there).

#include "core/data/db.h"

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace syt::test {

// Writes a fresh shop database (schema, administrator, rights) to path.
void CopyFreshShop(const QString& path);

// Where a test's shop lives: where the run puts shops (the test server with
// SYT_TEST_SERVER, else a file), or whatever the run in a file (a test about the file
// itself) or on the test server (one about the server's own plans).
enum class ShopPlace { AsRun, File, Server };

class TempShop {
public:
    // Makes the temp folder the program folder and creates data.db from the schema.
    // With connect, Db::main() is connected to it.
    explicit TempShop(bool connect = true, ShopPlace place = ShopPlace::AsRun);
    ~TempShop();

    QString dir() const;           // with trailing '/'
    QString dbPath() const;        // dir() + "data.db", or the shop's address on the test server
    bool onServer() const { return !m_server.isEmpty(); }
    QString file(const QString& name) const { return dir() + name; }
    Db& db() { return Db::main(); }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_server;  // the shop's database on the test server (support/pg_server.h)
};

// The whole of a file a test wrote or the program wrote (a receipt port, output.txt); a file
// that cannot be read fails the test, naming it.
QByteArray FileBytes(const QString& path);

// Makes the user the logged-in operator (the fresh shop's administrator, 1, holds every right).
void LogInAs(int userid, const QString& name = QStringLiteral("系统管理员"));

// gtest fixture holding a TempShop connected through Db::main().
class ShopTest : public ::testing::Test {
protected:
    void SetUp() override { shop = std::make_unique<TempShop>(true, place); }
    void TearDown() override { shop.reset(); }
    Db& db() { return Db::main(); }
    std::unique_ptr<TempShop> shop;
    ShopPlace place = ShopPlace::AsRun;  // a fixture's constructor may keep its shops in files
};

// The same for a test of the SQLite file itself (its backup, locks, WAL, size): a file shop
// on every run.
class FileShopTest : public ShopTest {
protected:
    FileShopTest() { place = ShopPlace::File; }
};

// A program folder of its own in a temp folder, with no database and nobody logged in, for
// the tests of the login and the choice of a database; afterwards the connection is closed
// and nobody is logged in.
class ProgramFolderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    QString path(const char* name = "data.db") const { return dir.filePath(QLatin1String(name)); }

    QTemporaryDir dir;
};

// A shop in a file and a shop on the test server side by side, whichever pass runs the test
// (so it needs the test server in both), for a test that compares the two engines; the
// administrator logged in. The temp folder is the program folder.
class FileAndServerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    QString engineName(const Db& db) const { return &db == &m_pg ? QStringLiteral("server") : QStringLiteral("file"); }

    QTemporaryDir m_dir;
    QString m_server;  // the server shop's database
    Db m_file{QStringLiteral("side-by-side-file")};
    Db m_pg{QStringLiteral("side-by-side-pg")};
};

}  // namespace syt::test
