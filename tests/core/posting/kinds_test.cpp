// The registry of business kinds: its entries agree with each other and with the work
// tables, the lists the areas read from it are the kinds the shop's documents book them by,
// schema.sql's triggers name the registry's kinds, as the kept totals' build does, which
// fills the buckets of an older file, and the partner statements' view lists each kind's
// headers as the registry says.
#include "core/data/db.h"
#include "core/data/pgschema.h"
#include "core/login/upgrade.h"
#include "core/posting/kinds.h"
#include "core/posting/posting.h"
#include "support/books.h"
#include "support/fixtures.h"

#include <QRegularExpression>
#include <QSet>

using namespace syt;
using namespace syt::posting;
using namespace syt::test;

namespace {

// A list of kinds as words in sorted order, for comparing and for the failure message.
std::string sorted(QStringList l)
{
    l.sort();
    return l.join(u' ').toStdString();
}

QStringList texts(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* s : list)
        out << QString::fromUtf8(s);
    return out;
}

// The kinds of every "ywlx in ('a', 'b')" of an SQL text, in order.
QVector<QStringList> ywlxLists(const QString& sql)
{
    static const QRegularExpression list(QStringLiteral("\\bywlx in \\(([^)]*)\\)"));
    QVector<QStringList> out;
    for (auto it = list.globalMatch(sql); it.hasNext();) {
        QStringList kinds;
        for (QString k : it.next().captured(1).split(u','))
            kinds << k.trimmed().remove(u'\'');
        out << kinds;
    }
    return out;
}

// The triggers of schema.sql by name.
QMap<QString, QString> schemaTriggers()
{
    static const QRegularExpression trigger(QStringLiteral("^create trigger (\\w+) .*?^end;$"),
                                            QRegularExpression::MultilineOption | QRegularExpression::DotMatchesEverythingOption);
    QMap<QString, QString> out;
    for (auto it = trigger.globalMatch(Db::schemaSql()); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out.insert(m.captured(1), m.captured(0));
    }
    return out;
}

// The kinds with any of the bucket dims.
QStringList kindsWithAnyBucket(const QString& dims)
{
    QStringList out;
    for (const KindEntry& k : AllKinds())
        for (QChar d : dims)
            if (k.buckets.contains(d) && !out.contains(k.ywlx))
                out << k.ywlx;
    return out;
}

}  // namespace

TEST(KindsTest, EntriesAgreeWithEachOtherAndWithTheWorkTables)
{
    QSet<QString> names, boxes;
    QSet<int> tables;  // WorkTable
    for (int i = 0; i < AllKinds().size(); ++i) {
        const KindEntry& k = AllKinds()[i];
        SCOPED_TRACE(k.ywlx.toStdString());
        EXPECT_EQ(int(k.kind), i) << "KindOf reads the entry at the place of its kind";
        EXPECT_FALSE(k.ywlx.isEmpty());
        EXPECT_FALSE(names.contains(k.ywlx));
        names.insert(k.ywlx);
        EXPECT_EQ(FindKind(k.ywlx), &k);
        if (!k.registerBox.isEmpty()) {
            EXPECT_FALSE(boxes.contains(k.registerBox));
            boxes.insert(k.registerBox);
            EXPECT_TRUE(k.registerBox.startsWith(QStringLiteral("cxchckbx")));
        }
        EXPECT_FALSE(k.boxCaption.isEmpty());
        EXPECT_FALSE(k.slip.isEmpty());
        EXPECT_TRUE(k.sign == 1 || k.sign == -1 || k.sign == 0);
        // Only a kind that books partner money has open bills to settle or a statement.
        if (!k.money) {
            EXPECT_FALSE(k.settle);
            EXPECT_FALSE(k.statement);
        }
        EXPECT_TRUE(!k.settleBelowZero || k.settle);
        for (QChar d : k.buckets)
            EXPECT_TRUE(QStringLiteral("gcjuxd").contains(d)) << d.toLatin1();
        if (k.table)
            tables.insert(int(*k.table));
    }
    // Every work table is some kind's.
    for (const WorkTableInfo& t : AllWorkTables()) {
        EXPECT_TRUE(tables.contains(int(t.table))) << t.name.toStdString();
        EXPECT_EQ(WorkTableName(t.table), t.name);
    }
    EXPECT_EQ(FindKind(QStringLiteral("购进入库 ")), nullptr);
    EXPECT_EQ(FindKind(QString()), nullptr);
    // Each row of the table of kinds is one entry's, in its order, and a statement kind is
    // listed on the side its money books.
    ASSERT_EQ(KindTable().size(), AllKinds().size());
    for (int i = 0; i < AllKinds().size(); ++i) {
        const KindEntry& k = AllKinds()[i];
        SCOPED_TRACE(k.ywlx.toStdString());
        EXPECT_EQ(KindTable()[i].name, k.name);
        if (k.statement)
            EXPECT_EQ(KindTable()[i].receivable, k.money->side == Side::Receivable);
        else
            EXPECT_FALSE(KindTable()[i].receivable);
    }
}

// The lists the areas used to keep by hand, as the shop's documents book them (the buckets'
// kinds are held against schema.sql below).
TEST(KindsTest, TheListsReadFromTheRegistry)
{
    EXPECT_EQ(sorted(SideKinds(Side::Payable)), sorted(texts({"购进入库", "购进退货", "购进调价", "异动入库", "异动出库", "期初入库"})));
    EXPECT_EQ(sorted(SideKinds(Side::Receivable)), sorted(texts({"销售出库", "销售退回"})));
    // Opening stock under the purchase receipt; the price adjustment left out.
    EXPECT_EQ(sorted(StatementKinds(Side::Payable)), sorted(texts({"购进入库", "购进退货", "异动入库", "异动出库"})));
    EXPECT_EQ(sorted(StatementKinds(Side::Receivable)), sorted(texts({"销售出库", "销售退回"})));
    EXPECT_EQ(sorted(KindsOf(Trade::Purchase)), sorted(texts({"购进入库", "购进退货"})));
    EXPECT_EQ(sorted(KindsOf(Trade::Sales)), sorted(texts({"销售出库", "销售退回"})));
    EXPECT_EQ(sorted(KindsOf(Trade::Retail)), sorted(texts({"零售出库", "零售退回"})));
    EXPECT_EQ(sorted(KindsOf(Trade::Transfer)), sorted(texts({"异动移入", "异动移出"})));
    EXPECT_EQ(YwlxIn(texts({"购进入库", "购进退货"})), QStringLiteral("ywlx in ('购进入库','购进退货')"));
    EXPECT_EQ(YwlxIn({QStringLiteral("a'b")}), QStringLiteral("ywlx in ('a''b')"));
    // The trade postings take table, sign and money from their entry.
    const TradeKind t = TradeKindOf(BusinessKind::OtherStockOut);
    EXPECT_EQ(t.table, WorkTable::YdCk);
    EXPECT_EQ(t.ywlx, QStringLiteral("异动出库"));
    EXPECT_EQ(t.sign, -1);
    EXPECT_EQ(t.money.side, Side::Payable);
    EXPECT_EQ(t.money.direction, Direction::In);
    EXPECT_EQ(t.money.szxm, QStringLiteral("异动收入"));
}

// schema.sql's triggers keep the buckets of the kinds the registry gives each: every list of
// kinds in a trigger is the registry's for what the trigger keeps.
TEST(KindsTest, SchemaTriggersKeepTheBucketsOfTheRegistrysKinds)
{
    const QMap<QString, QString> triggers = schemaTriggers();
    ASSERT_FALSE(triggers.isEmpty());
    static const QRegularExpression lineTrigger(QStringLiteral("^tr_sums_([a-z])_(ins|del)$"));
    static const QRegularExpression docInsert(QStringLiteral("select [^,]*\\bywlx\\b[^,]*, '([a-z])'"));
    QSet<QChar> dims;
    int checked = 0, lists = 0;
    for (auto it = triggers.cbegin(); it != triggers.cend(); ++it) {
        const QString& name = it.key();
        SCOPED_TRACE(name.toStdString());
        const QVector<QStringList> found = ywlxLists(it.value());
        lists += int(found.size());
        if (const QRegularExpressionMatch m = lineTrigger.match(name); m.hasMatch()) {
            const QChar dim = m.captured(1).at(0);
            dims.insert(dim);
            ASSERT_FALSE(found.isEmpty());
            for (const QStringList& l : found) {
                EXPECT_EQ(sorted(l), sorted(BucketKinds(dim))) << "dim " << dim.toLatin1();
                ++checked;
            }
        } else if (name == u"tr_sums_doc_ins") {
            // The header adds up its lines once per key: each statement the kinds of its dim,
            // the trigger's condition those of every dim it adds up.
            QString inserted;
            for (const QString& statement : it.value().split(u';')) {
                const QRegularExpressionMatch insert = docInsert.match(statement);
                if (!insert.hasMatch())
                    continue;
                const QChar dim = insert.captured(1).at(0);
                inserted += dim;
                // The select's own list, after the trigger's condition in the first one.
                const QVector<QStringList> l = ywlxLists(statement);
                ASSERT_FALSE(l.isEmpty());
                EXPECT_EQ(sorted(l.last()), sorted(BucketKinds(dim))) << "dim " << dim.toLatin1();
                ++checked;
            }
            EXPECT_EQ(sorted(found.first()), sorted(kindsWithAnyBucket(inserted)));
            ++checked;
        } else if (name.startsWith(QStringLiteral("tr_hsums_"))) {
            ASSERT_FALSE(found.isEmpty());
            for (const QStringList& l : found) {
                EXPECT_EQ(sorted(l), sorted(TakingsKinds()));
                ++checked;
            }
        } else if (name.startsWith(QStringLiteral("tr_lsums_"))) {
            ASSERT_FALSE(found.isEmpty());
            for (const QStringList& l : found) {
                EXPECT_EQ(sorted(l), sorted(StatementHeaderKinds(Side::Payable) + StatementHeaderKinds(Side::Receivable)));
                ++checked;
            }
        }
    }
    // No trigger names kinds this test does not hold against the registry.
    EXPECT_EQ(checked, lists);
    EXPECT_EQ(dims, (QSet<QChar>{u'g', u'c', u'j', u'u', u'x', u'd'}));
}

// A server reads a page of one kind's lines through that kind's own index: every kind of the
// registry has one, and the lines without a kind.
TEST(KindsTest, EveryKindHasItsPageIndexOnAServer)
{
    static const QRegularExpression index(QStringLiteral("^create index ix_page_lines_\\w+ on t_bill_detail\\([^;]*\\) "
                                                         "where (ywlx = '([^']*)'|ywlx is null);$"),
                                          QRegularExpression::MultilineOption);
    QStringList kinds;
    bool none = false;
    for (auto it = index.globalMatch(PostgresOwnSql()); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(2).isEmpty())
            none = true;
        else
            kinds << m.captured(2);
    }
    QStringList registry;
    for (const KindEntry& k : AllKinds())
        registry << k.ywlx;
    EXPECT_EQ(sorted(kinds), sorted(registry));
    EXPECT_TRUE(none);
}

class StatementViewTest : public ShopTest {};

// The partner statements' view, read as a shop reads it over one header of each kind: the
// header of a statement kind is listed under the kind the registry lists it as, among the
// receivables (应收) or the payables (应付) as its money books; the others are not listed.
TEST_F(StatementViewTest, ListsEachStatementKindsHeaderAsTheRegistryLists)
{
    QStringList expected;
    for (int i = 0; i < AllKinds().size(); ++i) {
        const KindEntry& k = AllKinds()[i];
        db().exec(QStringLiteral("insert into t_bill_header(bseqid,ywlx,companyid,userid,amount,yjs,wjs,yhje,fsrq) "
                                 "values(:b,:k,1,1,:a,0,:a,0,'2026-03-02 00:00:00')"),
                  {{QStringLiteral(":b"), i + 1}, {QStringLiteral(":k"), k.ywlx}, {QStringLiteral(":a"), 10 + i}});
        if (k.statement)
            expected << QStringLiteral("%1 %2 %3 %4")
                            .arg(i + 1)
                            .arg(KindOf(*k.statement).ywlx,
                                 k.money->side == Side::Receivable ? QStringLiteral("应收") : QStringLiteral("应付"))
                            .arg(10 + i);
    }
    QStringList listed;
    Query q(db(), QStringLiteral("select bseqid, ywlx, jslx, amount from t_js_detail_hz order by bseqid"));
    q.exec();
    while (q.next())
        listed << QStringLiteral("%1 %2 %3 %4")
                      .arg(q.toInt64(QStringLiteral("bseqid")))
                      .arg(q.str(QStringLiteral("ywlx")), q.str(QStringLiteral("jslx")))
                      .arg(q.dbl(QStringLiteral("amount")));
    EXPECT_EQ(listed.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
}

// The checks of the tests know every kind of the registry, and no other.
TEST(KindsTest, TheBooksCheckKnowsEveryKind)
{
    QStringList books, registry;
    for (const BooksKind& b : BooksKinds())
        books << b.ywlx;
    for (const KindEntry& k : AllKinds())
        registry << k.ywlx;
    EXPECT_EQ(books.join(u' ').toStdString(), registry.join(u' ').toStdString());
}

class KindsUpgradeTest : public ShopTest {};

// A file that lacks the bucket tables gets them filled from its documents as the triggers
// filled them, for every kind of the registry: the kept totals' build adds up the kinds the
// triggers do, and those are the registry's (above).
TEST_F(KindsUpgradeTest, TheBackfillsFillTheBucketsOfEveryKindAsTheTriggersDo)
{
    qint64 bseqid = 0;
    for (const KindEntry& k : AllKinds()) {
        // Two documents in different quarters, each of two lines; lines before the header,
        // as a posting writes them.
        for (const char* day : {"2024-02-10 00:00:00", "2024-05-20 00:00:00"}) {
            ++bseqid;
            for (int n = 1; n <= 2; ++n)
                db().exec(QStringLiteral("insert into t_bill_detail(bseqid,ywlx,goodsid,companyid,jbrid,userid,cxyid,price,total,"
                                         "amount,ml,cb,jjtc,fsrq) values(:b,:k,:g,7,3,2,4,:p,:t,:a,1.5,2.5,0.5,:f)"),
                          {{QStringLiteral(":b"), bseqid},
                           {QStringLiteral(":k"), k.ywlx},
                           {QStringLiteral(":g"), n},
                           {QStringLiteral(":p"), 2.5 * n},
                           {QStringLiteral(":t"), 4 * n},
                           {QStringLiteral(":a"), 10 * n},
                           {QStringLiteral(":f"), QString::fromLatin1(day)}});
            db().exec(QStringLiteral("insert into t_bill_header(bseqid,ywlx,companyid,jbrid,userid,amount,mlje,zkje,xjje,ylje,"
                                     "czje,ssje,zlje,kdsl,fsrq) values(:b,:k,7,3,2,30,0.5,1,20,5,4,29,0,1,:f)"),
                      {{QStringLiteral(":b"), bseqid}, {QStringLiteral(":k"), k.ywlx}, {QStringLiteral(":f"), QString::fromLatin1(day)}});
        }
    }
    auto rows = [this](const char* sql) {
        QStringList out;
        Query q(db(), QString::fromLatin1(sql));
        q.exec();
        while (q.next()) {
            QStringList r;
            for (int i = 0; i < q.record().count(); ++i)
                r << q.value(i).toString();
            out << r.join(u'|');
        }
        return out;
    };
    const char* lineBuckets = "select * from t_bill_sums order by ywlx, dim, grain, yf, k";
    const char* headerBuckets = "select * from t_header_sums order by ywlx, dim, grain, yf, k";
    const QStringList lines = rows(lineBuckets), headers = rows(headerBuckets);
    // The triggers kept the buckets the registry gives each kind, and no others.
    for (const KindEntry& k : AllKinds()) {
        SCOPED_TRACE(k.ywlx.toStdString());
        const QString dims = db().scalar(QStringLiteral("select coalesce(group_concat(dim, ''), '') from "
                                                        "(select distinct dim from t_bill_sums where ywlx=:k order by dim) as d"),
                                         {{QStringLiteral(":k"), k.ywlx}})
                                 .toString();
        QString expected = k.buckets;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(dims.toStdString(), expected.toStdString());
        EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_header_sums where ywlx=:k"), {{QStringLiteral(":k"), k.ywlx}})
                      .toInt() > 0,
                  k.takings);
    }

    db().execScript(QStringLiteral("drop table t_bill_sums; drop table t_header_sums"));
    ASSERT_TRUE(EnsureSummaryBuckets(db()));
    // The rows of one list the other lacks, in words.
    auto differences = [](const QStringList& filled, const QStringList& kept) {
        QStringList out;
        for (const QString& r : kept)
            if (!filled.contains(r))
                out << QStringLiteral("缺少 ") + r;
        for (const QString& r : filled)
            if (!kept.contains(r))
                out << QStringLiteral("多出 ") + r;
        return out.join(u'\n').toStdString();
    };
    EXPECT_EQ(differences(rows(lineBuckets), lines), "");
    EXPECT_EQ(differences(rows(headerBuckets), headers), "");
    // The triggers came back with the tables: what is posted after the build counts.
    db().exec(QStringLiteral("insert into t_bill_detail(bseqid,ywlx,goodsid,price,total,amount,fsrq) "
                             "values(:b,'销售出库',1,2,1,2,'2024-06-01 00:00:00')"),
              {{QStringLiteral(":b"), bseqid + 1}});
    db().exec(QStringLiteral("insert into t_bill_header(bseqid,ywlx,userid,amount,fsrq) values(:b,'零售出库',2,5,'2024-06-01 00:00:00')"),
              {{QStringLiteral(":b"), bseqid + 2}});
    EXPECT_EQ(db().scalar(QStringLiteral("select amount from t_bill_sums where ywlx='销售出库' and dim='g' and grain='m' "
                                         "and yf='2024-06'"))
                  .toDouble(),
              2.0);
    EXPECT_EQ(db().scalar(QStringLiteral("select amount from t_header_sums where ywlx='零售出库' and dim='d' "
                                         "and yf='2024-06-01 00:00:00'"))
                  .toDouble(),
              5.0);
}
