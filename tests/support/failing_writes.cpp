#include "failing_writes.h"

namespace syt::test {

namespace {

QString functionOf(const QString& name)
{
    return QStringLiteral("syt_fail_%1").arg(name);
}

}  // namespace

void FailWrites(Db& db, const QString& name, const QString& event, const QString& table, const QString& when,
                const QString& state)
{
    const QString condition = when.isEmpty() ? QString() : QStringLiteral(" when (%1)").arg(when);
    if (db.engine() == Engine::Postgres) {
        db.execScript(QStringLiteral("create or replace function %1() returns trigger language plpgsql as "
                                     "$$ begin raise exception using message = '%2', errcode = '%6'; end $$;"
                                     "create trigger %2 before %3 on %4 for each row%5 execute function %1()")
                          .arg(functionOf(name), name, event, table, condition,
                               state.isEmpty() ? QStringLiteral("P0001") : state));
        return;
    }
    db.execScript(QStringLiteral("create trigger %1 before %2 on %3%4 begin select raise(abort, '%1'); end")
                      .arg(name, event, table, condition));
}

void CutConnectionAt(Db& db, const QString& name, const QString& event, const QString& table)
{
    if (db.engine() != Engine::Postgres)
        return;
    // A sequence counts outside the transaction, which the cut undoes.
    db.execScript(QStringLiteral("create sequence %1_once;"
                                 "create or replace function %2() returns trigger language plpgsql as "
                                 "$$ begin if nextval('%1_once') = 1 then perform pg_terminate_backend(pg_backend_pid()); end if; "
                                 "return new; end $$;"
                                 "create trigger %1 before %3 on %4 for each row execute function %2()")
                      .arg(name, functionOf(name), event, table));
}

void StopFailingWrites(Db& db, const QString& name, const QString& table)
{
    if (db.engine() == Engine::Postgres) {
        db.execScript(QStringLiteral("drop trigger %1 on %2; drop function %3(); drop sequence if exists %1_once")
                          .arg(name, table, functionOf(name)));
        return;
    }
    db.execScript(QStringLiteral("drop trigger %1").arg(name));
}

}  // namespace syt::test
