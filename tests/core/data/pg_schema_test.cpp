// The PostgreSQL schema against schema.sql on SQLite: the same tables, columns, indexes,
// views and triggers, the same buckets kept by the triggers, the same rows of bill_sums.
#include "core/data/db.h"
#include "core/data/kindsql.h"
#include "core/data/pgschema.h"
#include "core/data/schemaobjects.h"
#include "support/pg_server.h"

#include <QMap>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <memory>

using namespace syt;
using namespace syt::test;

// Failure messages name tables and statements (QString lives in the global namespace).
static std::ostream& operator<<(std::ostream& os, const QString& s)
{
    return os << s.toStdString();
}

namespace {

// A row's cells as text: null "-", a double with every digit, so that equal texts are
// equal values.
QString cellText(const QVariant& v)
{
    if (v.isNull())
        return QStringLiteral("-");
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 17);
    return v.toString();
}

QSqlQuery run(QSqlDatabase db, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q(db);
    bool ok = values.isEmpty() ? q.exec(sql) : false;
    if (!values.isEmpty() && q.prepare(sql)) {
        for (const QVariant& v : values)
            q.addBindValue(v);
        ok = q.exec();
    }
    EXPECT_TRUE(ok) << db.driverName() << ": " << q.lastError().text() << "\n" << sql;
    return q;
}

QVector<QVariantList> rowsOf(QSqlDatabase db, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q = run(db, sql, values);
    QVector<QVariantList> out;
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << q.value(i);
        out << row;
    }
    return out;
}

QStringList textRows(QSqlDatabase db, const QString& sql, const QVariantList& values = {})
{
    QStringList out;
    for (const QVariantList& row : rowsOf(db, sql, values)) {
        QStringList cells;
        for (const QVariant& v : row)
            cells << cellText(v);
        out << cells.join(u'|');
    }
    return out;
}

QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

// Rows one a line: a failed comparison shows where they differ.
std::string lines(const QStringList& rows)
{
    return rows.join(u'\n').toStdString();
}

// The rows that only one of two sets holds, in order; empty when they are the same.
std::string onlyInOne(QStringList pgRows, QStringList liteRows)
{
    pgRows.sort();
    liteRows.sort();
    if (pgRows == liteRows)
        return {};
    QStringList onlyPg, onlyLite;
    std::set_difference(pgRows.begin(), pgRows.end(), liteRows.begin(), liteRows.end(), std::back_inserter(onlyPg));
    std::set_difference(liteRows.begin(), liteRows.end(), pgRows.begin(), pgRows.end(), std::back_inserter(onlyLite));
    return "only on PostgreSQL:\n" + lines(onlyPg) + "\nonly on SQLite:\n" + lines(onlyLite);
}

int g_databases = 0;

class PgSchemaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pgName = QStringLiteral("pg-schema-%1").arg(++g_databases);
        m_database = QStringLiteral("schema%1").arg(g_databases);
        PgServer::instance().createEmpty(m_database);
        pg = PgServer::instance().connect(m_database, m_pgName);
        // schema.sql alone, as a new file has it, beside it.
        ASSERT_TRUE(m_dir.isValid());
        const QString path = m_dir.filePath(QStringLiteral("shop.db"));
        Db::CreateDatabase(path);
        m_sqlite = std::make_unique<Db>(QStringLiteral("pg-schema-sqlite"));
        m_sqlite->ConnectDatabase(path);
        lite = m_sqlite->handle();
    }

    void TearDown() override
    {
        lite = QSqlDatabase();
        m_sqlite.reset();
        pg.close();
        pg = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_pgName);
        PgServer::instance().drop(m_database);
    }

    // Applies the schema in one transaction; false with the server's words on failure.
    bool applySchema()
    {
        QSqlQuery q(pg);
        if (q.exec(QStringLiteral("begin;") + PostgresSchemaSql() + QStringLiteral("commit;")))
            return true;
        ADD_FAILURE() << q.lastError().text();
        return false;
    }

    // Runs one statement on both engines.
    void both(const QString& sql, const QVariantList& values = {})
    {
        run(lite, sql, values);
        run(pg, sql, values);
    }

    QSqlDatabase pg;
    QSqlDatabase lite;

private:
    QString m_pgName;
    QString m_database;
    QTemporaryDir m_dir;
    std::unique_ptr<Db> m_sqlite;
};

// The column list of an index definition, an expression as "<expr>".
QStringList indexColumns(const QString& list)
{
    QStringList out;
    QString cur;
    int depth = 0;
    for (const QChar c : list + u',') {
        if (c == u',' && depth == 0) {
            cur = cur.trimmed();
            out << (cur.startsWith(u'(') || cur.contains(u'(') ? QStringLiteral("<expr>") : cur.toLower());
            cur.clear();
            continue;
        }
        depth += c == u'(' ? 1 : c == u')' ? -1 : 0;
        cur += c;
    }
    return out;
}

TEST_F(PgSchemaTest, AppliesOnAnEmptyDatabaseWithTheFreshShopsRows)
{
    ASSERT_TRUE(applySchema());
    // Every table holds on the server what schema.sql's rows put in the file.
    for (const QString& table :
         textRows(lite, QStringLiteral("select name from sqlite_master where type='table' and name not like 'sqlite%'"))) {
        // But t_migration: every named step is applied on a new server database (the login's
        // tests check them by name), a file's first login runs them.
        if (table == QLatin1String("t_migration"))
            continue;
        // And the release that made the file: a new database records it as it is made, not
        // from the script.
        const QString sql = QStringLiteral("select * from ") + table +
                            (table == QLatin1String("t_schema_state") ? QStringLiteral(" where name <> 'release'") : QString());
        EXPECT_EQ(lines(sorted(textRows(pg, sql))), lines(sorted(textRows(lite, sql)))) << table;
    }
    EXPECT_EQ(lines(textRows(pg, QStringLiteral("select bbh from t_jbsz"))), lines(QStringList{QStringLiteral("235")}));
    EXPECT_EQ(lines(textRows(pg, QStringLiteral("select userid, name from t_user_info"))), lines(QStringList{QStringLiteral("1|系统管理员")}));
    // The keys count on past the fresh rows.
    both(QStringLiteral("insert into t_yh_detail(yhname) values('银行')"));
    both(QStringLiteral("insert into t_bmfl(bmmc, parentname) values('仓库', '全部')"));
    for (const char* sql : {"select ID, yhname from t_yh_detail order by ID", "select ID, bmmc from t_bmfl order by ID"})
        EXPECT_EQ(lines(textRows(pg, QString::fromLatin1(sql))), lines(textRows(lite, QString::fromLatin1(sql)))) << sql;
    EXPECT_EQ(lines(textRows(pg, QStringLiteral("select ID from t_yh_detail where yhname='银行'"))), lines(QStringList{QStringLiteral("2")}));
}

TEST_F(PgSchemaTest, NamesComparedWithoutLetterCaseAsOnSqlite)
{
    ASSERT_TRUE(applySchema());
    both(QStringLiteral("insert into t_goods_info(goodsid, company, spec, tm) values(1, 'Marco Tile', 'A-800', 'ab12')"));
    both(QStringLiteral("insert into t_goods_class(class, parentname) values('Tiles', '全部')"));
    // The same answers from both engines, where letter case differs.
    for (const char* sql : {"select goodsid from t_goods_info where company='MARCO TILE'",
                            "select goodsid from t_goods_info where spec like 'a-8%'",
                            "select goodsid from t_goods_info where company < 'marco tilf'",
                            "select goodsid from t_goods_info where tm='AB12'",
                            "select goods from t_goods_info",
                            "select count(*) from t_goods_class where class in ('TILES')"}) {
        const QStringList want = textRows(lite, QString::fromLatin1(sql));
        EXPECT_EQ(lines(textRows(pg, QString::fromLatin1(sql))), lines(want)) << sql;
    }
    // A code tree's names are unique whatever their case, on both engines.
    QSqlQuery q(pg);
    EXPECT_FALSE(q.exec(QStringLiteral("insert into t_goods_class(class, parentname) values('TILES', '全部')")));
    QSqlQuery l(lite);
    EXPECT_FALSE(l.exec(QStringLiteral("insert into t_goods_class(class, parentname) values('TILES', '全部')")));
    // The goods' name follows its maker's name.
    both(QStringLiteral("update t_goods_info set company='Dongpeng' where goodsid=1"));
    EXPECT_EQ(lines(textRows(pg, QStringLiteral("select goods from t_goods_info"))), lines(QStringList{QStringLiteral("Dongpeng")}));
}

TEST_F(PgSchemaTest, EveryTableColumnIndexViewAndTriggerOfSchemaSql)
{
    ASSERT_TRUE(applySchema());
    sqlite3* raw = SchemaInMemory();
    ASSERT_NE(raw, nullptr);
    auto liteRows = [raw](const QString& sql) {
        QStringList out;
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(raw, sql.toUtf8().constData(), -1, &st, nullptr), SQLITE_OK) << sql;
        while (st && sqlite3_step(st) == SQLITE_ROW) {
            QStringList cells;
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                const auto* t = sqlite3_column_text(st, i);
                cells << (t ? QString::fromUtf8(reinterpret_cast<const char*>(t)) : QStringLiteral("-"));
            }
            out << cells.join(u'|');
        }
        sqlite3_finalize(st);
        return out;
    };

    // Tables, and each column in its place with the type that holds its values: integers
    // 64-bit, names compared without case as citext.
    const QStringList tables = liteRows(QStringLiteral(
        "select name from sqlite_master where type='table' and name not like 'sqlite%' order by name"));
    // However many schema.sql makes: a table added to it is on the server too.
    ASSERT_TRUE(tables.contains(QStringLiteral("t_bill_detail")));
    EXPECT_EQ(lines(textRows(pg, QStringLiteral("select table_name from information_schema.tables where table_schema='public' "
                                                "and table_type='BASE TABLE' order by table_name"))),
              lines(tables));
    for (const QString& table : tables) {
        QStringList want;
        for (const QString& column : liteRows(QStringLiteral("select name from pragma_table_xinfo('%1') order by cid").arg(table))) {
            const char* type = nullptr;
            const char* collation = nullptr;
            ASSERT_EQ(sqlite3_table_column_metadata(raw, "main", table.toUtf8().constData(), column.toUtf8().constData(),
                                                    &type, &collation, nullptr, nullptr, nullptr),
                      SQLITE_OK);
            const QString t = QString::fromLatin1(type).toLower();
            const QString pgType = t.startsWith(QLatin1String("integer")) ? QStringLiteral("int8")
                                   : t == QLatin1String("real")           ? QStringLiteral("float8")
                                   : t == QLatin1String("blob")           ? QStringLiteral("bytea")
                                   : QString::fromLatin1(collation).compare(QLatin1String("nocase"), Qt::CaseInsensitive) == 0
                                       ? QStringLiteral("citext")
                                       : QStringLiteral("text");
            want << column.toLower() + u' ' + pgType;
        }
        EXPECT_EQ(lines(textRows(pg, QStringLiteral("select column_name || ' ' || udt_name from information_schema.columns "
                                                    "where table_schema='public' and table_name=? order by ordinal_position"),
                                 {table})),
                  lines(want))
            << table;
    }

    // Indexes with their columns in order (an expression as "<expr>"), unique where SQLite's is,
    // partial where SQLite's is.
    QStringList wantIndexes;
    // (A page's index the server has in a form of its own is compared below.)
    for (const QString& row : liteRows(QStringLiteral("select name, tbl_name, sql from sqlite_master where type='index' "
                                                      "and sql is not null and name not like 'ix\\_page\\_%' escape '\\'"))) {
        const QStringList cells = row.split(u'|');
        const QString sql = cells.at(2);
        const bool unique = sql.startsWith(QLatin1String("create unique"), Qt::CaseInsensitive);
        QStringList columns;
        for (const QString& c : liteRows(QStringLiteral("select coalesce(name, '<expr>') from pragma_index_info('%1') order by seqno")
                                             .arg(cells.at(0))))
            columns << (c == QLatin1String("<expr>") ? c : c.toLower());
        // A partial index's predicate as the server writes it.
        static const QRegularExpression where(QStringLiteral("\\)\\s+where\\s+(\\w+) is not null$"), QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch w = where.match(sql);
        wantIndexes << QStringList{cells.at(0), cells.at(1), unique ? QStringLiteral("unique") : QString(), columns.join(u','),
                                   w.hasMatch() ? QStringLiteral("(%1 IS NOT NULL)").arg(w.captured(1).toLower()) : QString()}
                           .join(u'|');
    }
    ASSERT_FALSE(wantIndexes.isEmpty());
    QStringList pgIndexes;
    static const QRegularExpression def(
        QStringLiteral("^CREATE (UNIQUE )?INDEX \\w+ ON public\\.(\\w+) USING btree \\((.*?)\\)(?: WHERE (\\(\\w+ IS NOT NULL\\)))?$"));
    for (const QString& row : textRows(pg, QStringLiteral("select indexname, indexdef from pg_indexes where schemaname='public' "
                                                          "and indexname not like '%\\_pkey' and indexdef not like '%gin_trgm_ops%' "
                                                          "and indexname not like 'ix\\_page\\_%'"))) {
        const qsizetype bar = row.indexOf(u'|');
        const QRegularExpressionMatch m = def.match(row.mid(bar + 1));
        ASSERT_TRUE(m.hasMatch()) << row;
        pgIndexes << QStringList{row.left(bar), m.captured(2), m.captured(1).isEmpty() ? QString() : QStringLiteral("unique"),
                                 indexColumns(m.captured(3)).join(u','), m.captured(4)}
                         .join(u'|');
    }
    EXPECT_EQ(lines(sorted(pgIndexes)), lines(sorted(wantIndexes)));
    // The server's own: the trigram indexes of the goods' fuzzy searches.
    EXPECT_EQ(lines(textRows(pg, QStringLiteral("select indexname from pg_indexes where schemaname='public' "
                                                "and indexdef like '%gin_trgm_ops%' order by indexname"))),
              lines({QStringLiteral("ix_goods_company_trgm"), QStringLiteral("ix_goods_pym_trgm"), QStringLiteral("ix_goods_tm_trgm"),
                     QStringLiteral("ix_goods_zbtm_trgm")}));
    // And the pages' indexes, every one of schema_pg.sql's (however many it has), nulls first:
    // among them the lines by day and id, the lines of each kind (and those of none) so, and
    // the goods by code.
    QStringList pageIndexes;
    static const QRegularExpression page(QStringLiteral("^create index (ix_page_\\w+) on "), QRegularExpression::MultilineOption);
    for (auto it = page.globalMatch(PostgresOwnSql()); it.hasNext();)
        pageIndexes << it.next().captured(1);
    QStringList among{QStringLiteral("ix_page_goods"), QStringLiteral("ix_page_kind_amount"), QStringLiteral("ix_page_lines"),
                      QStringLiteral("ix_page_lines_no_kind")};
    for (const KindRow& kind : KindTable())
        among << QStringLiteral("ix_page_lines_") + kind.name;
    for (const QString& name : among)
        EXPECT_TRUE(pageIndexes.contains(name)) << name.toStdString();
    EXPECT_EQ(lines(sorted(textRows(pg, QStringLiteral("select indexname from pg_indexes where schemaname='public' "
                                                       "and indexname like 'ix\\_page\\_%' and indexdef like '%NULLS FIRST%'")))),
              lines(sorted(pageIndexes)));

    // Views, each column in its place; every view selects.
    const QStringList views = liteRows(QStringLiteral("select name from sqlite_master where type='view' order by name"));
    ASSERT_TRUE(views.contains(QStringLiteral("t_detail")));
    EXPECT_EQ(lines(textRows(pg, QStringLiteral("select table_name from information_schema.views where table_schema='public' "
                                                "order by table_name"))),
              lines(views));
    for (const QString& view : views) {
        QStringList want;
        for (const QString& c : liteRows(QStringLiteral("select name from pragma_table_info('%1') order by cid").arg(view)))
            want << c.toLower();
        EXPECT_EQ(lines(textRows(pg, QStringLiteral("select column_name from information_schema.columns where table_schema='public' "
                                                    "and table_name=? order by ordinal_position"),
                                 {view})),
                  lines(want))
            << view;
        run(pg, QStringLiteral("select * from ") + view);
    }

    // Triggers: the same names on the same tables and events.
    QStringList wantTriggers;
    static const QRegularExpression trigger(QStringLiteral("^create trigger (\\w+) after (insert|delete|update)( of ([\\w, ]+))? on (\\w+)"),
                                             QRegularExpression::CaseInsensitiveOption);
    for (const QString& sql : liteRows(QStringLiteral("select sql from sqlite_master where type='trigger'"))) {
        const QRegularExpressionMatch m = trigger.match(sql);
        ASSERT_TRUE(m.hasMatch()) << sql;
        QStringList columns = m.captured(4).split(u',', Qt::SkipEmptyParts);
        for (QString& c : columns)
            c = c.trimmed();
        columns.sort();
        wantTriggers << QStringList{m.captured(1), m.captured(5), m.captured(2).toUpper(), columns.join(u',').toLower()}.join(u'|');
    }
    EXPECT_EQ(wantTriggers.size(), 23);
    const QStringList pgTriggers = textRows(
        pg, QStringLiteral("select t.trigger_name, t.event_object_table, t.event_manipulation, "
                           "coalesce((select string_agg(c.event_object_column, ',' order by c.event_object_column) "
                           "from information_schema.triggered_update_columns c where c.trigger_name=t.trigger_name), '') "
                           "from information_schema.triggers t where t.trigger_schema='public' and t.action_timing='AFTER' "
                           "and t.action_orientation='ROW'"));
    EXPECT_EQ(lines(sorted(pgTriggers)), lines(sorted(wantTriggers)));
    sqlite3_close(raw);
}

// A small generator of the same lines for both engines, the same on every machine.
class Dice {
public:
    explicit Dice(uint64_t seed) : m_state(seed) {}
    int below(int n)
    {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return int((m_state >> 33) % uint64_t(n));
    }
    bool chance(int percent) { return below(100) < percent; }
    template <typename T>
    const T& pick(const QVector<T>& from) { return from.at(below(int(from.size()))); }

private:
    uint64_t m_state;
};

const QVector<QVariant> kKinds = {
    QStringLiteral("零售出库"), QStringLiteral("零售出库"), QStringLiteral("零售退回"), QStringLiteral("销售出库"),
    QStringLiteral("销售出库"), QStringLiteral("销售退回"), QStringLiteral("购进入库"), QStringLiteral("购进退货"),
    QStringLiteral("购进调价"), QStringLiteral("销售订单"), QStringLiteral("期初入库"), QVariant()};

// Two decimals mostly, six at times (as costs are), negative and missing now and then.
QVariant figure(Dice& d)
{
    const int kind = d.below(10);
    if (kind == 0)
        return {};
    if (kind <= 2)
        return double(d.below(10'000'000) - 2'000'000) / 1e6;
    return double(d.below(200'000) - 20'000) / 100.0;
}

QVariant key(Dice& d, int keys)
{
    return d.chance(15) ? QVariant() : QVariant(qint64(1 + d.below(keys)));
}

// Business times across four years, many on a month's first or last second; a few missing
// or written otherwise, as old files hold them.
QVariant businessTime(Dice& d)
{
    const int odd = d.below(100);
    if (odd < 3)
        return {};
    const int year = 2022 + d.below(4);
    const int month = 1 + d.below(12);
    const QDate first(year, month, 1);
    const QVector<int> days = {1, 1, 15, first.daysInMonth(), first.daysInMonth(), 1 + d.below(first.daysInMonth())};
    const QDate day(year, month, d.pick(days));
    if (odd < 5)
        return day.toString(QStringLiteral("yyyy-MM-dd"));
    if (odd < 7)
        return QStringLiteral("%1-%2-%3 10:00:00").arg(year).arg(month).arg(day.day());
    const QVector<QString> times = {QStringLiteral("00:00:00"), QStringLiteral("12:30:05"), QStringLiteral("23:59:59")};
    return day.toString(QStringLiteral("yyyy-MM-dd ")) + d.pick(times);
}

const QString kLineColumns =
    QStringLiteral("bseqid, ywlx, goodsid, companyid, userid, jbrid, cxyid, price, total, amount, ml, cb, jjtc, fsrq");

QVariantList lineValues(Dice& d, const QVariant& bseqid, const QVariant& kind, const QVariant& fsrq)
{
    QVariant price = figure(d);
    if (price.isValid() && d.chance(40))
        price = double(d.below(5) * 10);  // equal prices: the lowest and highest held by several lines
    return {bseqid, kind, key(d, 6), key(d, 3), key(d, 3), key(d, 3), key(d, 2), price,
            figure(d), figure(d), figure(d), figure(d), figure(d), fsrq};
}

class PgTriggerTest : public PgSchemaTest {
protected:
    void SetUp() override
    {
        PgSchemaTest::SetUp();
        if (!HasFatalFailure()) {
            ASSERT_TRUE(applySchema());
        }
    }

    void insertLines(const QVector<QVariantList>& rows)
    {
        QStringList marks;
        QVariantList values;
        for (const QVariantList& l : rows) {
            marks << QStringLiteral("(?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
            values += l;
        }
        both(QStringLiteral("insert into t_bill_detail(") + kLineColumns + QStringLiteral(") values") + marks.join(u','), values);
    }

    void insertHeader(Dice& d, int bseqid, const QVariant& kind, const QVariant& fsrq)
    {
        both(QStringLiteral("insert into t_bill_header(bseqid, ywlx, companyid, userid, amount, mlje, zkje, xjje, ylje, czje, "
                            "ssje, zlje, kdsl, fsrq) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
             {bseqid, kind, key(d, 3), key(d, 3), figure(d), figure(d), figure(d), figure(d), figure(d), figure(d),
              figure(d), figure(d), d.chance(20) ? QVariant() : QVariant(qint64(d.below(3))), fsrq});
    }

    // Documents as the postings write them: lines first, then the header; some with the
    // header first, some lines in one statement, some never given a header, some lines
    // of no document.
    void postDocuments(Dice& d, int first, int count)
    {
        for (int b = first; b < first + count; ++b) {
            const QVariant kind = d.pick(kKinds);
            const QVariant fsrq = businessTime(d);
            const int style = d.below(10);
            QVector<QVariantList> rows;
            for (int i = 0, n = 1 + d.below(4); i < n; ++i)
                rows << lineValues(d, b, d.chance(85) ? kind : d.pick(kKinds), d.chance(80) ? fsrq : businessTime(d));
            if (style == 0)
                insertHeader(d, b, kind, fsrq);
            if (style <= 2) {
                insertLines(rows);
            } else {
                for (const QVariantList& l : rows)
                    insertLines({l});
            }
            if (style != 0 && style != 9)
                insertHeader(d, b, kind, fsrq);
        }
        for (int i = 0; i < 5; ++i)
            insertLines({lineValues(d, QVariant(), d.pick(kKinds), businessTime(d))});
    }

    // The kept tables hold the same buckets with the same counts and figures. A figure is a
    // running sum: where one statement changes several headers, the engines go through them
    // in their own order, and the sum may differ in its last bits.
    void expectSameBuckets(const char* when)
    {
        for (const auto& [table, keys] : {std::pair{"t_bill_sums", 5}, {"t_header_sums", 5}, {"t_kind_sums", 2}}) {
            const QString sql = QStringLiteral("select * from ") + QString::fromLatin1(table);
            auto byKey = [&](QSqlDatabase db) {
                QMap<QString, QVariantList> out;
                for (const QVariantList& row : rowsOf(db, sql)) {
                    QStringList key;
                    for (int i = 0; i < keys; ++i)
                        key << cellText(row.at(i));
                    out.insert(key.join(u'|'), row.mid(keys));
                }
                return out;
            };
            const QMap<QString, QVariantList> want = byKey(lite);
            const QMap<QString, QVariantList> got = byKey(pg);
            EXPECT_FALSE(want.isEmpty()) << table;
            EXPECT_EQ(onlyInOne(got.keys(), want.keys()), "") << table << " " << when;
            for (auto it = want.begin(); it != want.end(); ++it) {
                if (!got.contains(it.key()))
                    continue;
                const QVariantList& a = it.value();
                const QVariantList& b = got.value(it.key());
                for (qsizetype i = 0; i < a.size(); ++i) {
                    const bool same = a.at(i).isNull() || b.at(i).isNull()
                                          ? a.at(i).isNull() == b.at(i).isNull()
                                          : a.at(i).typeId() == QMetaType::Double
                                                ? std::abs(a.at(i).toDouble() - b.at(i).toDouble()) <= 1e-9
                                                : a.at(i).toString() == b.at(i).toString();
                    EXPECT_TRUE(same) << table << " " << when << " " << it.key() << " column " << keys + i << ": "
                                      << cellText(b.at(i)) << " on PostgreSQL, " << cellText(a.at(i)) << " on SQLite";
                }
            }
        }
    }
};

TEST_F(PgTriggerTest, TheBucketsFollowTheSameLinesAndHeaders)
{
    Dice d(20240301);
    postDocuments(d, 1, 120);
    const QString lineSql = QStringLiteral("select ID, bseqid, ywlx, goodsid, price, fsrq from t_bill_detail order by ID");
    ASSERT_EQ(lines(textRows(pg, lineSql)), lines(textRows(lite, lineSql)));
    expectSameBuckets("posted");

    // Lines taken off one by one (some the lowest or highest price of their goods), whole
    // documents at once, the lines of one goods and kind.
    const int count = textRows(lite, QStringLiteral("select max(ID) from t_bill_detail")).at(0).toInt();
    for (int i = 0; i < 25; ++i)
        both(QStringLiteral("delete from t_bill_detail where ID=?"), {qint64(1 + d.below(count))});
    for (const char* sql : {"delete from t_bill_detail where ID=(select ID from t_bill_detail where goodsid=1 and ywlx='零售出库' "
                            "and price is not null order by price, ID limit 1)",
                            "delete from t_bill_detail where ID=(select ID from t_bill_detail where goodsid=2 and ywlx='销售出库' "
                            "and price is not null order by price desc, ID limit 1)",
                            "delete from t_bill_detail where goodsid is null and ywlx='购进入库'",
                            "delete from t_bill_detail where bseqid in (3, 8, 13, 21, 34, 55)",
                            "delete from t_bill_detail where bseqid is null"})
        both(QString::fromUtf8(sql));
    expectSameBuckets("lines deleted");

    // Headers changed: their takings, cashier, time and kind, one to no amount; a column
    // the buckets do not hold changes nothing.
    for (const char* sql : {"update t_bill_header set amount=amount+1.25, kdsl=coalesce(kdsl, 0)+1 where ywlx='零售出库'",
                            "update t_bill_header set amount=null where bseqid in (select bseqid from t_bill_header where "
                            "ywlx='零售出库' order by bseqid limit 2)",
                            "update t_bill_header set userid=3 where bseqid % 3 = 0",
                            "update t_bill_header set fsrq='2023-01-01 00:00:00' where bseqid % 4 = 1",
                            "update t_bill_header set ywlx='销售出库' where ywlx='零售退回'",
                            "update t_bill_header set ywlx='零售退回' where ywlx='购进入库'",
                            "update t_bill_header set fsrq=null where bseqid=7",
                            "update t_bill_header set bz='改' where ywlx='零售出库'"})
        both(QString::fromUtf8(sql));
    // A header alone in its buckets that loses its amount: the new buckets are added before
    // the old ones are taken off, so that the amount left is 0 (added nothing, took 10).
    both(QStringLiteral("insert into t_bill_header(bseqid, ywlx, userid, amount, fsrq) "
                        "values(900, '零售出库', 9, 10, '2021-07-07 07:07:07')"));
    both(QStringLiteral("update t_bill_header set amount=null where bseqid=900"));
    EXPECT_EQ(lines(textRows(pg, QStringLiteral("select dim, grain, n, amount from t_header_sums where yf like '2021%'"))),
              lines(QStringList{QStringLiteral("d|d|1|0"), QStringLiteral("u|m|1|0"), QStringLiteral("u|y|1|0")}));
    expectSameBuckets("headers changed");

    both(QStringLiteral("delete from t_bill_header where bseqid % 5 = 2"));
    expectSameBuckets("headers deleted");

    // Documents posted after all that add to what is left.
    postDocuments(d, 200, 30);
    expectSameBuckets("posted again");
}

TEST_F(PgTriggerTest, BillSumsAddsInMillionthsAndTurnsReturnsMargin)
{
    // March 2024 whole from its buckets, April's first days from the lines.
    both(QStringLiteral("insert into t_bill_detail(ywlx, goodsid, amount, ml, cb, price, fsrq) values"
                        "('销售出库', 1, 0.1, 1, 2, 10, '2024-03-01 00:00:00'),"
                        "('销售出库', 1, 0.2, 1, 2, 12, '2024-03-31 23:59:59'),"
                        "('销售出库', 1, 0.3, 1, 2, 11, '2024-04-02 10:00:00'),"
                        "('销售退回', 1, -0.1, 5, 3, 10, '2024-03-15 00:00:00'),"
                        "('销售出库', null, 7, null, null, null, '2024-03-15 00:00:00')"));
    // total is 0, the column's default; 0.1 + 0.2 + 0.3 - 0.1 is 0.5, where doubles make 0.5000000000000001.
    const QString sql = QStringLiteral("select * from bill_sums('销售出库,销售退回', 'g', '2024-03-01 00:00:00', "
                                       "'2024-04-05 23:59:59')");
    const std::string want = lines({QStringLiteral("-|0|7|-|-|-|-|-"), QStringLiteral("1|0|0.5|-2|3|-|10|12")});
    EXPECT_EQ(lines(sorted(textRows(pg, sql))), want);
    EXPECT_EQ(lines(textRows(lite, sql)), want);
}

// A period as the report screens send it.
struct PeriodCase {
    const char* from;
    const char* to;
};

const PeriodCase kPeriods[] = {
    // The periods the reports' tests run on SQLite.
    {"2024-03-01 00:00:00", "2024-03-31 23:59:59"},
    {"2024-03-10 00:00:00", "2024-03-20 23:59:59"},
    {"2024-01-01 00:00:00", "2024-12-31 23:59:59"},
    {"2023-12-31 00:00:00", "2024-03-31 23:59:59"},
    {"2023-11-30 00:00:00", "2025-01-01 23:59:59"},
    {"2023-01-01 00:00:00", "2024-12-31 23:59:59"},
    {"2024-02-15 00:00:00", "2024-11-10 23:59:59"},
    {"2023-10-01 00:00:00", "2024-06-30 23:59:59"},
    {"2024-03-01 12:00:00", "2024-03-31 23:59:59"},
    // Whole years, quarters and months around them, partial months across a year's end.
    {"2022-01-01 00:00:00", "2025-12-31 23:59:59"},
    {"2023-01-01 00:00:00", "2023-12-31 23:59:59"},
    {"2023-02-01 00:00:00", "2024-12-31 23:59:59"},
    {"2023-12-15 08:00:00", "2024-01-20 18:00:00"},
    {"2023-11-01 00:00:00", "2024-02-29 23:59:59"},
    {"2024-04-01 00:00:00", "2024-06-30 23:59:59"},
    {"2024-02-01 00:00:00", "2024-08-31 23:59:59"},
    {"2022-06-15 12:30:05", "2025-03-31 23:59:58"},
    {"2022-12-31 23:59:59", "2024-01-01 00:00:00"},
    // A day, a second, a period the wrong way round.
    {"2024-03-15 00:00:00", "2024-03-15 23:59:59"},
    {"2024-03-15 12:30:05", "2024-03-15 12:30:05"},
    {"2024-05-01 00:00:00", "2024-04-01 00:00:00"},
    // Ends that are no time: no rows.
    {"", "2024-12-31 23:59:59"},
    {"2024-02-30 00:00:00", "2024-12-31 23:59:59"},
    {"2024-01-01 00:00:00", "2024-13-01 00:00:00"},
    {"2024-01-01 24:00:00", "2024-12-31 23:59:59"},
    {"2024-01-01", "2024-12-31 23:59:59"},
};

TEST_F(PgTriggerTest, BillSumsGivesTheRowsOfTheSqliteFunction)
{
    Dice d(20231231);
    postDocuments(d, 1, 150);
    both(QStringLiteral("delete from t_bill_detail where bseqid % 11 = 3"));
    const QStringList kinds = {QStringLiteral("零售出库"), QStringLiteral("零售出库,零售退回"), QStringLiteral("销售出库,销售退回"),
                               QStringLiteral("购进入库,购进退货,购进调价"), QStringLiteral(",销售退回,,销售出库"),
                               QStringLiteral("销售订单"), QStringLiteral("销售退回,销售退回")};
    const QStringList dims = {QStringLiteral("g"), QStringLiteral("c"), QStringLiteral("j"), QStringLiteral("u"),
                              QStringLiteral("x"), QStringLiteral("z")};
    const QString sql = QStringLiteral("select k, total, amount, ml, cb, jjtc, minprice, maxprice from bill_sums(?, ?, ?, ?)");
    int withRows = 0;
    for (const PeriodCase& p : kPeriods) {
        for (const QString& dim : dims) {
            for (const QString& k : kinds) {
                const QVariantList args = {k, dim, QString::fromLatin1(p.from), QString::fromLatin1(p.to)};
                const QStringList want = textRows(lite, sql, args);
                withRows += want.isEmpty() ? 0 : 1;
                ASSERT_EQ(lines(sorted(textRows(pg, sql, args))), lines(sorted(want))) << p.from << " - " << p.to << " " << dim << " " << k;
            }
        }
    }
    EXPECT_GT(withRows, 250);
}

TEST(PgSchemaSql, HandWrittenViewsOnceEachAndStatementsTranslatedAlone)
{
    const QString own = PostgresOwnSql();
    const QString all = PostgresSchemaSql();
    for (const QString& view : PostgresOwnViews()) {
        EXPECT_TRUE(own.contains(QStringLiteral("create view ") + view + QStringLiteral(" as"))) << view;
        EXPECT_EQ(all.count(QStringLiteral("create view ") + view + QStringLiteral(" as")), 1) << view;
    }
    EXPECT_THROW(PostgresTableSql(QStringLiteral("create view v as select 1")), DbError);
    EXPECT_EQ(PostgresTableSql(QStringLiteral("create index ix_m on t_member(substr(csrq, 6, 5), card)")),
              QStringLiteral("create index ix_m on t_member((substr(csrq, 6, 5)), card)"));
    // A partial index keeps its predicate; one the engines might read otherwise is refused.
    EXPECT_EQ(PostgresTableSql(QStringLiteral("create index ix_p on t_bill_detail(memberid, fsrq, total) where memberid is not null")),
              QStringLiteral("create index ix_p on t_bill_detail(memberid, fsrq, total) where memberid is not null"));
    EXPECT_THROW(PostgresTableSql(QStringLiteral("create index ix_p on t_bill_detail(memberid) where abs(total) > 1")), DbError);
}

}  // namespace
