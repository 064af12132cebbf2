/*
 * Adds a failing trigger to a table and drops it again, on either engine. The constructor names it
 * test_fault_<n> and creates it at once. remove(), also run by the destructor, drops it no more
 * than once.
 */
#include "support/injected_fault.h"

namespace syt::test {

namespace {

QString quoted(QString text)
{
    // Doubles single quotes for an SQL literal: it's becomes 'it''s'.
    text.replace(u'\'', QStringLiteral("''"));
    return u'\'' + text + u'\'';
}

}  // namespace

InjectedFault::InjectedFault(Db& db, const QString& event, const QString& table, const QString& message, const QString& when,
                             const QString& state)
    : m_db(db), m_table(table)
{
    static int n = 0;
    m_name = QStringLiteral("test_fault_%1").arg(++n);
    // when "new.x<>1" becomes " when (new.x<>1)", and stays empty for every row.
    const QString condition = when.isEmpty() ? QString() : QStringLiteral(" when (%1)").arg(when);
    if (db.engine() == Engine::Postgres) {
        // On the server the function must exist before the trigger that calls it; without a state
        // the code is P0001.
        db.execScript(QStringLiteral("create function %1() returns trigger language plpgsql as $$ begin "
                                     "raise exception using message = %2, errcode = %3; end $$")
                          .arg(m_name, quoted(message), quoted(state.isEmpty() ? QStringLiteral("P0001") : state)));
        db.execScript(QStringLiteral("create trigger %1 %2 on %3 for each row%4 execute function %1()")
                          .arg(m_name, event, table, condition));
    } else {
        // A temp trigger lives in the connection's temp schema, so the table is named as
        // main.<table>, and remove() drops temp.<name>.
        db.execScript(QStringLiteral("create temp trigger %1 %2 on main.%3%4 begin select raise(abort, %5); end")
                          .arg(m_name, event, table, condition, quoted(message)));
    }
    // Set only once creation has succeeded, so remove() drops only what exists.
    m_on = true;
}

InjectedFault::~InjectedFault()
{
    try {
        remove();
    } catch (...) {
        // The test's shop goes with the test.
    }
}

void InjectedFault::remove()
{
    if (!m_on)
        return;
    // Cleared before the drop, so a drop that throws is not tried again by the destructor.
    m_on = false;
    if (m_db.engine() == Engine::Postgres)
        m_db.execScript(QStringLiteral("drop trigger %1 on %2; drop function %1()").arg(m_name, m_table));
    else
        m_db.execScript(QStringLiteral("drop trigger temp.%1").arg(m_name));
}

}  // namespace syt::test
