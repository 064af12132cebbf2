#include "support/fixtures.h"

#include "core/data/apppaths.h"
#include "core/shell/session.h"

namespace syt::test {

TempShop::TempShop(bool connect) : m_dir(std::make_unique<QTemporaryDir>())
{
    if (!m_dir->isValid())
        throw DbError(QStringLiteral("no temp folder"));
    AppPaths::setProgramDir(m_dir->path());
    Db::CreateDatabase(dbPath());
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
