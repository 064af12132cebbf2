// A server database that belongs to a shop's own role and is reached as that role, as
// scripts/server.sh sets a shop up: a restore refuses the test server's superuser.
#pragma once

#include "core/data/db.h"
#include "core/shell/newshop.h"
#include "support/pg_server.h"

#include <QCoreApplication>
#include <QString>

namespace syt::test {

inline QString ShopRole()
{
    return QStringLiteral("syt_shop");
}

// address with another user.
inline QString AddressAs(const QString& address, const QString& user)
{
    ServerAddress a = *ServerAddress::parse(address);
    a.user = user;
    return a.text();
}

// A new fresh shop of that role named name (a copy of one made once per program); its
// address as that role. Drop it with PgServer::drop.
inline QString ShopRoleDatabase(const QString& name)
{
    static const QString fresh = [] {
        PgServer& pg = PgServer::instance();
        pg.admin(QStringLiteral("do $$ begin if not exists (select from pg_roles where rolname = '%1') then "
                                "create role %1 login; end if; end $$")
                     .arg(ShopRole()));
        const QString n = QStringLiteral("shoprole_fresh_%1").arg(QCoreApplication::applicationPid());
        pg.createEmpty(n);
        pg.admin(QStringLiteral("alter database %1 owner to %2").arg(n, ShopRole()));
        CreateShopDatabase(AddressAs(pg.address(n), ShopRole()));
        return n;
    }();
    PgServer::instance().admin(QStringLiteral("create database \"%1\" template \"%2\" owner %3").arg(name, fresh, ShopRole()));
    return AddressAs(PgServer::instance().address(name), ShopRole());
}

}  // namespace syt::test
