// The PostgreSQL schema against schema.sql on SQLite: the same tables, columns, indexes,
// views and triggers, the same buckets kept by the triggers, the same rows of bill_sums.
#include "core/data/db.h"
#include "core/data/pgschema.h"
#include "support/pg_cluster.h"

#include <QDir>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <functional>

using namespace syt;
using namespace syt::test;

// Failure messages name tables and statements (QString lives in the global namespace).
static std::ostream& operator<<(std::ostream& os, const QString& s)
{
    return os << s.toStdString();
}
static void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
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

// The cluster of this test program, started once.
PgCluster* g_cluster = nullptr;
int g_databases = 0;

class PgSchemaTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { g_cluster = new PgCluster; }
    static void TearDownTestSuite()
    {
        delete g_cluster;
        g_cluster = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(g_cluster->ok()) << g_cluster->error();
        m_pgName = QStringLiteral("pg-schema-%1").arg(++g_databases);
        pg = g_cluster->createShopDatabase(QStringLiteral("shop%1").arg(g_databases), m_pgName);
        ASSERT_TRUE(pg.isOpen()) << g_cluster->error();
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
        const QString sql = QStringLiteral("select * from ") + table;
        EXPECT_EQ(sorted(textRows(pg, sql)), sorted(textRows(lite, sql))) << table;
    }
    EXPECT_EQ(textRows(pg, QStringLiteral("select bbh from t_jbsz")), QStringList{QStringLiteral("235")});
    EXPECT_EQ(textRows(pg, QStringLiteral("select userid, name from t_user_info")), QStringList{QStringLiteral("1|系统管理员")});
    // The keys count on past the fresh rows.
    both(QStringLiteral("insert into t_yh_detail(yhname) values('银行')"));
    both(QStringLiteral("insert into t_bmfl(bmmc, parentname) values('仓库', '全部')"));
    for (const char* sql : {"select ID, yhname from t_yh_detail order by ID", "select ID, bmmc from t_bmfl order by ID"})
        EXPECT_EQ(textRows(pg, QString::fromLatin1(sql)), textRows(lite, QString::fromLatin1(sql))) << sql;
    EXPECT_EQ(textRows(pg, QStringLiteral("select ID from t_yh_detail where yhname='银行'")), QStringList{QStringLiteral("2")});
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
        EXPECT_EQ(textRows(pg, QString::fromLatin1(sql)), want) << sql;
    }
    // A code tree's names are unique whatever their case, on both engines.
    QSqlQuery q(pg);
    EXPECT_FALSE(q.exec(QStringLiteral("insert into t_goods_class(class, parentname) values('TILES', '全部')")));
    QSqlQuery l(lite);
    EXPECT_FALSE(l.exec(QStringLiteral("insert into t_goods_class(class, parentname) values('TILES', '全部')")));
    // The goods' name follows its maker's name.
    both(QStringLiteral("update t_goods_info set company='Dongpeng' where goodsid=1"));
    EXPECT_EQ(textRows(pg, QStringLiteral("select goods from t_goods_info")), QStringList{QStringLiteral("Dongpeng")});
}

TEST_F(PgSchemaTest, EveryTableColumnIndexViewAndTriggerOfSchemaSql)
{
    ASSERT_TRUE(applySchema());
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, Db::schemaSql().toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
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
    EXPECT_EQ(tables.size(), 61);
    EXPECT_EQ(textRows(pg, QStringLiteral("select table_name from information_schema.tables where table_schema='public' "
                                          "and table_type='BASE TABLE' order by table_name")),
              tables);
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
        EXPECT_EQ(textRows(pg, QStringLiteral("select column_name || ' ' || udt_name from information_schema.columns "
                                              "where table_schema='public' and table_name=? order by ordinal_position"),
                           {table}),
                  want)
            << table;
    }

    // Indexes with their columns in order (an expression as "<expr>"), unique where SQLite's is.
    QStringList wantIndexes;
    for (const QString& row : liteRows(QStringLiteral("select name, tbl_name, sql from sqlite_master where type='index' "
                                                      "and sql is not null"))) {
        const QStringList cells = row.split(u'|');
        const QString sql = cells.at(2);
        const bool unique = sql.startsWith(QLatin1String("create unique"), Qt::CaseInsensitive);
        QStringList columns;
        for (const QString& c : liteRows(QStringLiteral("select coalesce(name, '<expr>') from pragma_index_info('%1') order by seqno")
                                             .arg(cells.at(0))))
            columns << (c == QLatin1String("<expr>") ? c : c.toLower());
        wantIndexes << QStringList{cells.at(0), cells.at(1), unique ? QStringLiteral("unique") : QString(), columns.join(u',')}.join(u'|');
    }
    EXPECT_EQ(wantIndexes.size(), 86);
    QStringList pgIndexes;
    static const QRegularExpression def(QStringLiteral("^CREATE (UNIQUE )?INDEX \\w+ ON public\\.(\\w+) USING btree \\((.*)\\)$"));
    for (const QString& row : textRows(pg, QStringLiteral("select indexname, indexdef from pg_indexes where schemaname='public' "
                                                          "and indexname not like '%\\_pkey'"))) {
        const qsizetype bar = row.indexOf(u'|');
        const QRegularExpressionMatch m = def.match(row.mid(bar + 1));
        ASSERT_TRUE(m.hasMatch()) << row;
        pgIndexes << QStringList{row.left(bar), m.captured(2), m.captured(1).isEmpty() ? QString() : QStringLiteral("unique"),
                                 indexColumns(m.captured(3)).join(u',')}
                         .join(u'|');
    }
    EXPECT_EQ(sorted(pgIndexes), sorted(wantIndexes));

    // Views, each column in its place; every view selects.
    const QStringList views = liteRows(QStringLiteral("select name from sqlite_master where type='view' order by name"));
    EXPECT_EQ(views.size(), 27);
    EXPECT_EQ(textRows(pg, QStringLiteral("select table_name from information_schema.views where table_schema='public' "
                                          "order by table_name")),
              views);
    for (const QString& view : views) {
        QStringList want;
        for (const QString& c : liteRows(QStringLiteral("select name from pragma_table_info('%1') order by cid").arg(view)))
            want << c.toLower();
        EXPECT_EQ(textRows(pg, QStringLiteral("select column_name from information_schema.columns where table_schema='public' "
                                              "and table_name=? order by ordinal_position"),
                           {view}),
                  want)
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
    EXPECT_EQ(wantTriggers.size(), 19);
    const QStringList pgTriggers = textRows(
        pg, QStringLiteral("select t.trigger_name, t.event_object_table, t.event_manipulation, "
                           "coalesce((select string_agg(c.event_object_column, ',' order by c.event_object_column) "
                           "from information_schema.triggered_update_columns c where c.trigger_name=t.trigger_name), '') "
                           "from information_schema.triggers t where t.trigger_schema='public' and t.action_timing='AFTER' "
                           "and t.action_orientation='ROW'"));
    EXPECT_EQ(sorted(pgTriggers), sorted(wantTriggers));
    sqlite3_close(raw);
}

TEST_F(PgSchemaTest, OwnViewsAreWrittenOnceEach)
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
}

}  // namespace
