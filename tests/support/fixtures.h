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

// Where a test's shop lives: as the run says (a file, or the test server when the run sets
// SYT_TEST_SERVER), or in a file on every run, for a test of the SQLite file itself.
enum class ShopOn { Either, File };

class TempShop {
public:
    // Makes the temp folder the program folder and creates data.db from the schema.
    // With connect, Db::main() is connected to it.
    explicit TempShop(bool connect = true, ShopOn on = ShopOn::Either);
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

// Makes the user the logged-in operator (the fresh shop's administrator, 1, holds every right).
void LogInAs(int userid, const QString& name = QStringLiteral("系统管理员"));

// gtest fixture holding a TempShop connected through Db::main().
class ShopTest : public ::testing::Test {
protected:
    explicit ShopTest(ShopOn on = ShopOn::Either) : m_on(on) {}
    void SetUp() override { shop = std::make_unique<TempShop>(true, m_on); }
    void TearDown() override { shop.reset(); }
    Db& db() { return Db::main(); }
    std::unique_ptr<TempShop> shop;

private:
    ShopOn m_on;
};

// The same for a test of the SQLite file itself (its backup, locks, WAL, size): a file shop
// on every run.
class FileShopTest : public ShopTest {
protected:
    FileShopTest() : ShopTest(ShopOn::File) {}
};

}  // namespace syt::test
