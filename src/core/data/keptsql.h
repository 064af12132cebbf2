#pragma once
// The kept tables: the buckets the posted lines and headers are added up in as they are
// posted, so that a summary reads a few buckets instead of every line. Each table's rules are
// written down once, as plain data (KeptTables), and written out from there for each engine
// by the one writer of this module: a file's triggers (schema.sql's line
// "-- {triggers of <table>}"), a server's PL/pgSQL trigger functions and their triggers (the
// same line in schema_pg.sql), and the statements that count a table anew from the rows of an
// older database (core/login/kepttotals.h). What the engines write differently is the
// dialect's (core/data/dialect.h) or said below where it is written.
//
// The rules, for a row of the source (a posted line or header) of a trigger's kinds with a
// business time:
//   - on insert it is added to one bucket per KeptBucket: the bucket keyed by its kind, the
//     dim, the grain, the period of its business time (yf: month 'yyyy-MM', year 'yyyy',
//     quarter 'yyyy-Qn' or the time itself) and its key column (-2147483648 where it has
//     none, 0 for a bucket keyed by none), as the table's primary key names them; n counts
//     the rows, each figure adds the row's figure (null while no row has one), minprice and
//     maxprice keep the lowest and highest price where the trigger keeps prices;
//   - on delete it is taken off again, a bucket left without rows goes, and a bucket whose
//     lowest or highest price the row held looks them up again among the rows of its period;
//   - a table that follows updates takes a changed row off its old buckets and adds it to
//     its new ones (the new first: a file fires the newer trigger first, a server by name);
//   - a line of a trigger that goes by document adds itself only where its header is written
//     already, or where it has none; the header's insert adds up the lines written before it
//     once per key (the table's document trigger), as a posting writes its lines first.
// A figure is added as the table keeps it: as it stands, in whole millionths or in whole
// cents as the lists show it (core/data/billsums.h's micro() and shown(); a file's trigger
// writes them out, as a trigger calls no function of the program).
//
// A new bucket, or a rule changed, is a row here and no more: a database of an earlier build
// has the table counted anew from its documents by its login, in slices, since the rules it
// records differ (KeptTablesToCount, core/login/kepttotals.h); no named migration. A new kept
// table is a row here, its table in schema.sql with the line where its triggers go, and the
// named migration that builds it on an older database.

#include "core/data/db.h"
#include "core/data/dialect.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace syt {

struct KeptBucket {
    QChar dim;     // the value of the table's column dim; none for a table without one
    QChar grain;   // 'm' month, 'y' year, 'q' quarter, 'd' the business time itself
    QString key;   // the source's column the bucket is keyed by; empty: 0
};

// The buckets one list of kinds is added up in, kept by one pair of triggers (tr_<name>_ins,
// tr_<name>_del; tr_<name>_upd_old and tr_<name>_upd_new for a table that follows updates).
struct KeptTriggers {
    QString name;
    // The kinds whose rows it adds up, as WithKinds names a list (core/data/kindsql.h): a
    // dim's letters, "takings", "statement"; empty: every row with a kind.
    QString kinds;
    QVector<KeptBucket> buckets;
    bool prices = false;      // keeps the lowest and highest price of its rows
    bool byDocument = false;  // its lines are added with their header (kinds of dim letters)
};

enum class KeptScale {
    AsTheyStand,
    Millionths,  // whole millionths, each rounded half away from zero
    Cents,       // whole cents of each figure as a list of "0.00" shows it
};

struct KeptTable {
    QString table;
    QString source;           // t_bill_detail or t_bill_header
    QStringList key;          // its primary key, of ywlx, dim, grain, yf and k, in order
    QStringList figures;      // the columns added up, each the source's of that name
    KeptScale scale = KeptScale::AsTheyStand;
    bool prices = false;      // it has minprice and maxprice (from the source's price)
    bool caselessKind = false;  // its ywlx ignores letter case (else byte for byte, text on a server)
    bool untimed = false;     // a row without a business time has a bucket of its own (yf '')
    bool followsUpdates = false;
    QString documentTrigger;  // tr_<documentTrigger>_ins on t_bill_header, for byDocument triggers
    QVector<KeptTriggers> triggers;
};

// Every kept table, in the order schema.sql makes them.
const QVector<KeptTable>& KeptTables();
// Tests only: the rules changed (a rule of a later build, say) for the life of a ScopedHook;
// empty: the build's own again. Every text written from them is written anew
// (core/data/schematext.h).
using KeptRulesHook = std::function<void(QVector<KeptTable>& tables)>;
KeptRulesHook SetKeptRulesHook(KeptRulesHook hook);

// What a kept table's rows were counted by: the digest of everything this build writes from
// its rules (both engines' triggers and the statements that count it anew). A database
// records the digest each table was counted by as the value of KeptStateName(table)
// (core/data/schemastate.h); the login counts a table anew where it differs
// (core/login/kepttotals.h). Throws DbError for a table it does not know.
QString KeptRulesDigest(const QString& table);
QString KeptStateName(const QString& table);  // "kept:<table>"
// The table's rules. Throws DbError where it is none of them.
const KeptTable& KeptTableRules(const QString& table);

// The script with each line "-- {triggers of <table>}" replaced by the table's triggers for
// the engine (on a server each trigger function before its triggers), the kinds written in.
// Throws DbError for a table it does not know.
QString WithKeptTriggers(const QString& script, Engine engine);

// The kept table a trigger of the build keeps (by its name), empty for none.
QString KeptTableOfTrigger(const QString& trigger);

// The rows of a kept table's source that a statement adds up.
struct KeptRows {
    QString where;   // a condition on the source's columns, with its named parameters
    QString hint;    // written after the source's name (NotIndexed, core/data/enginesql.h)
    QString grains;  // only the buckets of these grains; all when empty
};

// The statements that add the rows to the table's buckets in into (the table itself or an
// empty copy of it), merged with the buckets into holds, as the triggers would have added them
// one by one. Written for db's engine, in the SQL Query takes (core/data/dialect.h).
QStringList KeptAddSql(const Db& db, const QString& table, const QString& into, const KeptRows& rows);

// The statements that count anew, from the source's rows that match lines (a condition with
// its own named parameters), the buckets of one kind (:k) whose period lies in one month
// (yf >= :m and yf < :after; '' and "\x01" for the buckets of no business time): per dim and
// grain of a month (the months and the business times themselves), the statement that
// deletes them (binding :k, :m and :after) and those that add the rows up again (binding
// the parameters of lines). The quarters and years follow from the months (KeptRollUpSql).
struct KeptMonthCount {
    QString remove;
    QStringList add;
    QString key;  // the source's column its buckets are keyed by (k); empty: none
};
QVector<KeptMonthCount> KeptMonthCountSql(const Db& db, const QString& table, const QString& lines);

// The statements that count the table's buckets of grain anew from its months of the same
// kind, dim and key (a file kept before the goods quarters came; the partners' years once
// their months are counted): the old ones deleted first. where, when given, is a further
// condition on the buckets deleted and the months read (a kind and a year, with its named
// parameters).
QStringList KeptRollUpSql(const Db& db, const QString& table, QChar grain, const QString& where = {});

}  // namespace syt
