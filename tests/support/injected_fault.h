#pragma once
// A write made to fail for a test, the same on either engine: the database refuses every row
// that an insert, update or delete of a table writes (where a condition holds), as a full disk
// or a refused row would fail the statement, until the fault is removed. On the file it is a
// temporary trigger of the test's connection that raises abort; on a server, a trigger of the
// shop's database whose PL/pgSQL function raises the error.
//
//     InjectedFault full(db(), QStringLiteral("before insert"), QStringLiteral("t_sz_detail"),
//                        QStringLiteral("磁盘已满"));                 // every insert fails
//     InjectedFault some(db(), QStringLiteral("before update of store"), QStringLiteral("t_sale_ck"),
//                        QStringLiteral("stopped"), QStringLiteral("new.store<>'主仓'"));

#include "core/data/db.h"

#include <QString>

namespace syt::test {

class InjectedFault {
public:
    // event: "before insert", "before update", "before update of <column>", "before delete".
    // when: a condition over new.<column> / old.<column>, empty for every row. state: the
    // server's SQLSTATE of the failure (P0001, a raised exception, unless given: 53100 for a
    // full disk); the file's failure is a refusal whatever it says.
    InjectedFault(Db& db, const QString& event, const QString& table, const QString& message, const QString& when = QString(),
                  const QString& state = QString());
    ~InjectedFault();
    InjectedFault(const InjectedFault&) = delete;
    InjectedFault& operator=(const InjectedFault&) = delete;

    // Writes go through again.
    void remove();

private:
    Db& m_db;
    QString m_name;
    QString m_table;
    bool m_on = false;
};

}  // namespace syt::test
