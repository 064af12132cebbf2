#pragma once
// The business kinds as the schema's SQL names them: one row per kind, in the order of the
// registry (core/posting/kinds.h), which takes its kinds' names, buckets, takings and partner
// statements from here. Every piece of SQL that lists kinds is written from this table for
// each engine (WithKinds): the kind lists of the triggers that keep the buckets (the kept
// tables' rules name them as its lists, core/data/keptsql.h), the partner statements' view, a
// server's page index of each kind's lines and bill_sums' kinds whose margin it turns. So a
// new kind is its row here and its entry in the registry, whatever buckets it has.

#include "core/data/dialect.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace syt {

struct KindRow {
    QString name;  // its own name in SQL objects: the server's page index ix_page_lines_<name>
    QString ywlx;  // the business type written on its headers and lines
    // The buckets of t_bill_sums its posted lines are added up in, by dim: g goods,
    // c partner, j handler, u poster, x promoter, d business time.
    QString buckets;
    bool takings = false;  // its headers are the till's takings (t_header_sums)
    // The partner statements (应付/应收汇总, the view t_js_detail_hz, t_ledger_sums) list its
    // headers as this kind's (a ywlx of this table); empty: not listed.
    QString statement;
    bool receivable = false;  // listed among the receivables (应收), else the payables (应付)
    // Its lines keep the margin and cost of the lines they take back with their sign: the
    // summaries turn them (the sales return's).
    bool turnsMargin = false;
};

// Every kind, in the registry's order.
const QVector<KindRow>& KindTable();
// The row of that name; throws DbError where there is none.
const KindRow& KindRowNamed(const QString& name);

// The kinds whose lines are added up in the buckets of dim, in the table's order; and those of
// any of the dims.
QStringList KindsWithBuckets(const QString& dims);
// The kinds of the till's takings; the kinds the partner statements list (their headers).
QStringList TakingsKindNames();
QStringList StatementHeaderKindNames();

// A script of schema.sql or schema_pg.sql with the kinds written in: each "{kinds:<list>}"
// as a quoted list ('购进入库','购进退货'), <list> one of: a dim's letters (the kinds of any of
// them), "takings", "statement", "receivable" (the statement kinds listed as 应收), "turned";
// "{statement-listed-as}" as the case that names each statement kind as the kind it is
// listed as; and the line "-- {page indexes of the kinds}" as a server's page index of each
// kind's lines. Throws DbError on a placeholder it does not know.
QString WithKinds(const QString& script);

// The script with each match of placeholder replaced by what with writes for it.
QString ScriptWith(const QString& script, const QRegularExpression& placeholder,
                   const std::function<QString(const QRegularExpressionMatch&)>& with);

// The build's script of that resource (":/core/schema.sql") with the kept tables' triggers
// for the engine that runs it (WithKeptTriggers, core/data/keptsql.h) and the kinds written
// in (WithKinds). Throws DbError when the build has none.
QString SchemaScript(const QString& resource, Engine engine = Engine::Sqlite);
// Tests only: the text of each resource as the build has it, changed (a comment written
// otherwise, say) for the life of a ScopedHook; empty: the build's own again. Every text
// written from them is written anew (core/data/schematext.h).
using SchemaSourceHook = std::function<void(const QString& resource, QString& text)>;
SchemaSourceHook SetSchemaSourceHook(SchemaSourceHook hook);

// "'a','b'": kinds of this table (fixed texts) as SQL literals.
QString QuotedKinds(const QStringList& kinds);

}  // namespace syt
