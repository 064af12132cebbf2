#include "support/fixtures.h"

#include "core/data/apppaths.h"
#include "core/shell/newshop.h"
#include "core/shell/session.h"

#include <QFile>

namespace syt::test {

void CopyFreshShop(const QString& path)
{
    // Hashing the administrator's password costs tens of milliseconds: build the fresh shop
    // once per test program and copy it.
    static QTemporaryDir templateDir;
    static const QString templ = [] {
        const QString p = templateDir.path() + QStringLiteral("/fresh.db");
        CreateShopDatabase(p);
        return p;
    }();
    if (!QFile::copy(templ, path))
        throw DbError(QStringLiteral("cannot copy the fresh shop to ") + path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

void LogInAs(int userid, const QString& name)
{
    Session s;
    s.userid = userid;
    s.name = name;
    Session::current() = s;
}

TempShop::TempShop(bool connect) : m_dir(std::make_unique<QTemporaryDir>())
{
    if (!m_dir->isValid())
        throw DbError(QStringLiteral("no temp folder"));
    AppPaths::setProgramDir(m_dir->path());
    CopyFreshShop(dbPath());
    if (connect)
        Db::main().ConnectDatabase(dbPath());
}

TempShop::~TempShop()
{
    Db::main().close();
    Session::current() = Session();
    AppPaths::setProgramDir(QString());
}

QString TempShop::dir() const
{
    return m_dir->path() + QStringLiteral("/");
}

QString TempShop::dbPath() const
{
    return dir() + QStringLiteral("data.db");
}

}  // namespace syt::test
