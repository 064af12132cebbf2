/*
 * Answers which goods ids a list or the picker shows, using SQL statements in goodsid order and,
 * for fuzzy text searches on a file, an in-memory index of four columns held in one process-wide
 * cache. GoodsLike chooses the path. On Postgres, or when the text holds a 0 character, it runs
 * LIKE in SQL. Otherwise indexSearch asks currentIndex, which compares a fresh stamp with the
 * cached one and calls build when any part of the stamp differs. The stamp is made of the data
 * version, a trigger-counted revision, the schema cookie and the max goodsid. The picker functions
 * then check a pick and fill the choice handed back to the opener, with a price chosen by mode.
 */
#include "core/masterdata/goodslist.h"

#include "core/data/upkeep.h"
#include "core/masterdata/codetree.h"
#include "core/masterdata/listsql.h"
#include "core/masterdata/pricestrategy.h"
#include "core/util/error.h"
#include "core/util/numbers.h"
#include "core/util/search.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace syt {

namespace {

// Runs the statement and collects column 0 of each row as an int, in the statement's own order; no
// rows give an empty vector.
QVector<int> ids(Db& db, const QString& sql, const Params& params = {})
{
    Query q(db, sql);
    q.bind(params).exec();
    QVector<int> out;
    while (q.next())
        out << int(q.value(0).toLongLong());
    return out;
}

QString order(const Db& db)
{
    // The ORDER BY clause on goodsid as KeyOrder builds it for this engine; list statements append
    // it so their ids come in goodsid order.
    return KeyOrder(db, QStringLiteral("goodsid"));
}

// Refuses text that is not a whole number or lies outside 0..2147483647, so the int cast below
// cannot overflow. Example: " 12 " gives 12, while "-3" and "1e3" throw InputRefusal.
int goodsIdOf(const QString& text)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    if (!ok || v < 0 || v > 2147483647)
        throw InputRefusal(QStringLiteral("“%1”不是有效的商品代号").arg(text.trimmed()));
    return int(v);
}

// The searched columns of the in-memory index, in its order.
const char* const kIndexed[] = {"pym", "company", "tm", "zbtm"};
// Must equal the entry count of kIndexed; the arrays of SearchIndex are sized by it.
constexpr int kColumns = 4;

// Maps a column name to its slot in kIndexed, e.g. "tm" gives 2; any other name throws, which also
// keeps other names out of likeSelect's SQL.
int indexedColumn(const QString& column)
{
    for (int i = 0; i < kColumns; ++i) {
        if (column == QLatin1String(kIndexed[i]))
            return i;
    }
    throw Error(QStringLiteral("无法按此列查询: ") + column);
}

// Lowers only A to Z and leaves every other byte unchanged, including UTF-8 multi-byte sequences,
// as SQLite's default LIKE folds only ASCII letters.
char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// The values of the searched columns of every goods, each lowered for ASCII letters as LIKE
// compares them, one after the other with a 0 byte after each.
struct SearchIndex {
    // The connection the index was built from; compared by address with the Db of the search.
    const Db* db = nullptr;
    QString path;
    // These four hold the Stamp taken at the start of the build; currentIndex reuses the index
    // only while a fresh stamp equals them.
    qint64 dataVersion = -1;
    qint64 revision = -1;
    qint64 schema = -1;
    qint64 maxId = -1;
    // goodsid of each row in ascending order; row r of each column's start and null arrays belongs
    // to ids[r].
    std::vector<int> ids;
    // Per column, the lowered values concatenated, each followed by a 0 byte; a null value
    // contributes only its 0 byte.
    std::string text[kColumns];
    std::vector<quint32> start[kColumns];  // per goods, where its value begins
    // 1 where the value is null, so the empty-pattern search can leave it out as LIKE '%%' does.
    std::vector<char> null[kColumns];
    // Build count, carried over by build and by ResetGoodsSearchIndex for the tests.
    int builds = 0;
};

// A function-local static: one index for the process, so a search on another Db or path replaces
// it.
SearchIndex& cache()
{
    static SearchIndex s;
    return s;
}

// This program's own goods changes are counted by temporary triggers (they live with the
// connection and write nothing to the file); another program's commits change the file's
// data version.
void ensureRevisionTriggers(Db& db)
{
    // Runs before each build and is idempotent: the if-not-exists clauses and the guarded insert
    // create the counter row at 0 only once. Updates count only for the four searched columns,
    // since other columns do not change the index.
    db.execScript(QStringLiteral(
        "create temp table if not exists syt_goods_rev(n integer not null);"
        "insert into temp.syt_goods_rev(n) select 0 where not exists (select 1 from temp.syt_goods_rev);"
        "create temp trigger if not exists syt_goods_rev_i after insert on main.t_goods_info "
        "begin update syt_goods_rev set n=n+1; end;"
        "create temp trigger if not exists syt_goods_rev_u after update of pym, company, tm, zbtm on main.t_goods_info "
        "begin update syt_goods_rev set n=n+1; end;"
        "create temp trigger if not exists syt_goods_rev_d after delete on main.t_goods_info "
        "begin update syt_goods_rev set n=n+1; end;"));
}

// The state a built index belongs to; a change in any field means the searched values may differ.
struct Stamp {
    qint64 dataVersion, revision, schema, maxId;
};

Stamp stampOf(Db& db)
{
    Stamp s{};
    s.dataVersion = DataVersion(db);
    const QVariant rev = db.scalar(QStringLiteral("select n from temp.syt_goods_rev"));
    // -1 when the temp table is missing, i.e. no triggers on this connection yet; currentIndex
    // then rebuilds, and build creates them.
    s.revision = rev.isValid() ? rev.toLongLong() : -1;
    // A restore into the open connection changes neither of those, but the schema cookie,
    // which SQLite's backup raises in the file it writes.
    s.schema = SchemaVersionStamp(db);
    // max of an empty table is null, which toLongLong turns into 0.
    s.maxId = db.scalar(QStringLiteral("select max(goodsid) from t_goods_info")).toLongLong();
    return s;
}

// Fills a local SearchIndex and moves it into ix only after the scan ends with SQLITE_DONE, so a
// failure throws and leaves the old index and its stamp as they were. The stamp is taken before
// the scan: a change during the scan makes the next stamp differ and leads to another build.
void build(Db& db, SearchIndex& ix)
{
    ensureRevisionTriggers(db);
    const Stamp stamp = stampOf(db);
    sqlite3_stmt* st = nullptr;
    // cast as text hands numbers stored in these columns over as text, the form LIKE compares.
    // order by goodsid keeps ids sorted, which the result order of indexSearch relies on.
    const char* sql = "select goodsid, cast(pym as text), cast(company as text), cast(tm as text), cast(zbtm as text) "
                      "from t_goods_info order by goodsid";
    if (sqlite3_prepare_v2(db.raw(), sql, -1, &st, nullptr) != SQLITE_OK) {
        const QString err = QString::fromUtf8(sqlite3_errmsg(db.raw()));
        const int code = sqlite3_extended_errcode(db.raw());
        // sqlite3_finalize on a null statement does nothing, so this is fine whether or not
        // prepare produced one.
        sqlite3_finalize(st);
        throw DbError(err, code);
    }
    SearchIndex fresh;
    fresh.builds = ix.builds + 1;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        fresh.ids.push_back(sqlite3_column_int(st, 0));
        for (int c = 0; c < kColumns; ++c) {
            // The offset is recorded before anything is appended, so a null value still gets a
            // start pointing at its lone 0 byte.
            fresh.start[c].push_back(quint32(fresh.text[c].size()));
            const unsigned char* v = sqlite3_column_text(st, c + 1);
            fresh.null[c].push_back(v == nullptr);
            if (v) {
                // Byte length read after sqlite3_column_text, so it is the length of the text form
                // just fetched.
                const int n = sqlite3_column_bytes(st, c + 1);
                std::string& t = fresh.text[c];
                const size_t at = t.size();
                t.append(reinterpret_cast<const char*>(v), size_t(n));
                // Lowers only the bytes just appended, from offset at onward.
                for (size_t i = at; i < t.size(); ++i)
                    t[i] = asciiLower(t[i]);
            }
            fresh.text[c].push_back('\0');
        }
    }
    sqlite3_finalize(st);
    // Any other step result, e.g. SQLITE_BUSY, is an error; message and code are still read from
    // the connection after finalizing.
    if (rc != SQLITE_DONE)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(db.raw())), sqlite3_extended_errcode(db.raw()));
    fresh.db = &db;
    fresh.path = db.path();
    fresh.dataVersion = stamp.dataVersion;
    fresh.revision = stamp.revision;
    fresh.schema = stamp.schema;
    fresh.maxId = stamp.maxId;
    ix = std::move(fresh);
}

// Reuses the cache only for the same Db object at the same path, with a known revision (>= 0) and
// a stamp equal field by field; otherwise it rebuilds in place. The returned reference points into
// the static cache and holds until the next rebuild.
SearchIndex& currentIndex(Db& db)
{
    SearchIndex& ix = cache();
    // The same address with another path means the Db now has a different file open.
    if (ix.db == &db && ix.path == db.path()) {
        const Stamp s = stampOf(db);
        if (s.revision >= 0 && s.dataVersion == ix.dataVersion && s.revision == ix.revision && s.schema == ix.schema
            && s.maxId == ix.maxId)
            return ix;
    }
    build(db, ix);
    return ix;
}

QVector<int> indexSearch(Db& db, int column, const QString& text)
{
    const SearchIndex& ix = currentIndex(db);
    const std::string& all = ix.text[column];
    const std::vector<quint32>& start = ix.start[column];
    const std::vector<char>& null = ix.null[column];
    QVector<int> out;
    // toStdString gives UTF-8, the encoding of sqlite3_column_text, so a byte search of the
    // pattern finds the same text as a character search.
    std::string pattern = text.toStdString();
    for (char& c : pattern)
        c = asciiLower(c);
    // An empty pattern would hit at each offset; the null flags answer it instead.
    if (pattern.empty()) {
        // '%%' is every value that is not null.
        for (size_t r = 0; r < ix.ids.size(); ++r) {
            if (!null[r])
                out << ix.ids[r];
        }
        return out;
    }
    // Each value ends with a 0 byte, which the pattern does not hold, so no match runs from
    // one goods into the next.
    const std::string_view hay(all);
    size_t pos = 0;
    size_t row = 0;
    // Example: values "ab" and "bab" give text "ab\0bab\0" with starts 0 and 3. Pattern "b" hits
    // pos 1, which is row 0. pos then jumps to 3, where the next hit falls in row 1. pos then
    // jumps to the end, so each id is given once.
    while ((pos = hay.find(pattern, pos)) != std::string_view::npos) {
        // The goods whose value holds pos: the last start at or before it.
        row = size_t(std::upper_bound(start.begin() + qsizetype(row), start.end(), quint32(pos)) - start.begin()) - 1;
        out << ix.ids[row];
        // Past this goods' value: one hit per goods.
        pos = row + 1 < start.size() ? start[row + 1] : all.size();
        ++row;
        if (row >= start.size())
            break;
    }
    // Rows are visited in order, so ids come in goodsid order as build sorted them.
    return out;
}

}  // namespace

// Only List is not a picker; any other value, even one outside the enum, counts as a picker.
bool IsGoodsPicker(GoodsPickerMode mode)
{
    return mode != GoodsPickerMode::List;
}

// Entries in the order of the GoodsSearch values 0 to 4.
QStringList GoodsSearchModes()
{
    return {QStringLiteral("按[拼音码]"), QStringLiteral("按[代号]"), QStringLiteral("按[品牌品名]"), QStringLiteral("按[条码]"),
            QStringLiteral("按[自编码]")};
}

QVector<int> AllGoodsIds(Db& db)
{
    return ids(db, QStringLiteral("select goodsid from t_goods_info") + order(db));
}

// The text is trimmed and checked first. Fuzzy text searches go through GoodsLike (index or
// server), exact ones through an equality statement. An id search ignores fuzzy except on an empty
// text, where fuzzy lists every goods and exact lists none.
QVector<int> SearchGoodsIds(Db& db, GoodsSearch mode, bool fuzzyMatch, const QString& text)
{
    const QString t = text.trimmed();
    CheckSearchText(t);
    auto column = [&](const QString& c) {
        if (fuzzyMatch)
            return GoodsLike(db, c, t);
        // The column is a fixed name of the list, the text a bound value.
        return ids(db, QStringLiteral("select goodsid from t_goods_info where %1=:a").arg(c) + order(db),
                   {{QStringLiteral(":a"), t}});
    };
    switch (mode) {
    case GoodsSearch::Pinyin:
        return column(QStringLiteral("pym"));
    case GoodsSearch::Id:
        if (t.isEmpty())
            return fuzzyMatch ? AllGoodsIds(db) : QVector<int>();
        // goodsIdOf throws InputRefusal for a text that is not an id, and the exception reaches
        // the caller.
        return ids(db, QStringLiteral("select goodsid from t_goods_info where goodsid=:a"),
                   {{QStringLiteral(":a"), goodsIdOf(t)}});
    case GoodsSearch::Company:
        return column(QStringLiteral("company"));
    case GoodsSearch::Barcode:
        return column(QStringLiteral("tm"));
    case GoodsSearch::OwnCode:
        return column(QStringLiteral("zbtm"));
    }
    // Reached only for a mode value outside the enum.
    return {};
}

// searchIndex picks a column and whether it matches anywhere (fuzzy) or exactly. Outside CheckRk,
// fuzzy columns go through GoodsLike. In CheckRk each search is limited to goods with a
// t_store_detail row in r.store, so it runs in SQL, with LIKE on a ContainsPattern value for the
// fuzzy columns.
std::optional<QVector<int>> OpenerGoodsIds(Db& db, const GoodsPickRequest& r, QString* codeBox)
{
    QString code = r.code.trimmed();
    const bool inStore = r.mode == GoodsPickerMode::CheckRk;
    struct Search {
        const char* column;
        bool fuzzy;
    };
    // Rows follow OpenerSearch: Barcode, Pinyin, Company, OwnCode, GoodsId.
    static const Search searches[] = {{"tm", false}, {"pym", true}, {"company", true}, {"zbtm", false}, {"goodsid", false}};
    // Any other index leaves the list alone (nullopt) instead of reading past searches.
    if (r.searchIndex < 0 || r.searchIndex > 4)
        return std::nullopt;
    // The bound value of the equality searches; the id and fuzzy branches below replace it.
    QVariant value = ExactSearchText(code);
    if (r.searchIndex == int(OpenerSearch::GoodsId)) {
        // An empty box is searched as id 0; BuyRk and BuyDd leave the opener's box untouched.
        if (code.isEmpty()) {
            // Goods ids start at 1: an empty list. Most openers then read "0" in their box.
            if (r.mode != GoodsPickerMode::BuyRk && r.mode != GoodsPickerMode::BuyDd && codeBox)
                *codeBox = QStringLiteral("0");
            code = QStringLiteral("0");
        }
        value = goodsIdOf(code);
    }
    const Search& s = searches[r.searchIndex];
    const QString column = QLatin1String(s.column);
    if (!inStore && s.fuzzy)
        return GoodsLike(db, column, code);
    // The index holds no store rows, so a CheckRk fuzzy search puts the LIKE condition into the
    // statement.
    const QString condition = s.fuzzy ? LikeSql(column, QStringLiteral(":a")) : column + QStringLiteral("=:a");
    if (s.fuzzy)
        value = ContainsPattern(code);
    if (!inStore)
        return ids(db, QStringLiteral("select goodsid from t_goods_info where %1").arg(condition) + order(db),
                   {{QStringLiteral(":a"), value}});
    // The condition applies to the columns of t_store_detail inside the subquery, and :c binds the
    // trimmed store name.
    return ids(db,
               QStringLiteral("select goodsid from t_goods_info where goodsid in (select goodsid from t_store_detail "
                              "where store=:c and %1)")
                       .arg(condition)
                   + order(db),
               {{QStringLiteral(":a"), value}, {QStringLiteral(":c"), r.store.trimmed()}});
}

// CodeSubtreeSelect supplies the subquery of cls and the classes below it, bound through :node.
QVector<int> GoodsIdsOfClass(Db& db, const QString& cls)
{
    return ids(db, QStringLiteral("select goodsid from t_goods_info where class in ") + CodeSubtreeSelect(CodeTable::GoodsClasses)
                       + order(db),
               {{QStringLiteral(":node"), cls}});
}

QVector<int> GoodsIdsInStock(Db& db)
{
    return ids(db, QStringLiteral("select goodsid from t_goods_info where goodsid in (select goodsid from t_stock)") + order(db));
}

const QStringList& GoodsRowFields()
{
    static const QStringList f = {"goodsid", "goods", "class", "zbtm", "company", "cc",   "unit", "spec", "jj",
                                  "color",   "jjtc",  "kcsx",  "kcxx", "dpjfqy",  "spjr", "spjx", "fkc",  "ckjj",
                                  "cksj",    "gtbh",  "bz",    "tm",   "pym",     "ty",   "hsdw", "hssl"};
    return f;
}

// One row per wanted id, in the given order, through RowsByIds with goodsid as the first field.
QVector<QVector<QVariant>> GoodsRows(Db& db, const QVector<int>& wanted)
{
    return RowsByIds(db, QStringLiteral("t_goods_info"), GoodsRowFields(), wanted);
}

// Checks in order: a missing goods first, then the spjr flag only for BuyRk, then the ty flag for
// any picker mode. List therefore never refuses a goods that exists.
std::optional<QString> GoodsPickRefusal(Db& db, GoodsPickerMode mode, int goodsid)
{
    Query q(db, QStringLiteral("select goods, spjr, ty from t_goods_info where goodsid=:a"));
    q.bind(QStringLiteral(":a"), goodsid).exec();
    if (!q.next())
        return QStringLiteral("该商品已不存在");
    const QString goods = q.str(QStringLiteral("goods"));
    if (mode == GoodsPickerMode::BuyRk && q.flag(QStringLiteral("spjr")))
        return QStringLiteral("商品:") + goods + QStringLiteral("已禁入");
    if (IsGoodsPicker(mode) && q.flag(QStringLiteral("ty")))
        return QStringLiteral("商品:") + goods + QStringLiteral("已停用");
    return std::nullopt;
}

// A missing goods leaves goods and company empty but still gives a choice with the id. The
// progress prefix depends on the mode; List has none, so its text starts with the id.
GoodsChoice ResolveGoodsPick(Db& db, const GoodsPickRequest& r, int goodsid)
{
    GoodsChoice c;
    c.goodsid = goodsid;
    {
        Query q(db, QStringLiteral("select goods, company from t_goods_info where goodsid=:a"));
        q.bind(QStringLiteral(":a"), goodsid).exec();
        if (q.next()) {
            c.goods = q.str(QStringLiteral("goods"));
            c.company = q.str(QStringLiteral("company"));
        }
    }
    QString prefix;
    switch (r.mode) {
    case GoodsPickerMode::BuyRk:
    case GoodsPickerMode::SaleTh:
    case GoodsPickerMode::SaleLsTh:
        prefix = QStringLiteral("正在入库商品：[");
        break;
    case GoodsPickerMode::CheckRk:
        prefix = QStringLiteral("正在报溢商品：[");
        break;
    case GoodsPickerMode::YdRk:
        prefix = QStringLiteral("正在处理入库商品：[");
        break;
    case GoodsPickerMode::BuyDd:
    case GoodsPickerMode::SaleDd:
        prefix = QStringLiteral("正在处理订单商品：[");
        break;
    case GoodsPickerMode::List:
        break;
    }
    c.progressText = prefix + QString::number(goodsid) + QStringLiteral("]") + c.company + QStringLiteral("...");

    // Return modes take the price of r.priceStrategy, or "0" when PriceOf gives none; other modes,
    // except YdRk, leave price unset.
    if (r.mode == GoodsPickerMode::SaleTh || r.mode == GoodsPickerMode::SaleLsTh) {
        const std::optional<double> p = PriceOf(db, goodsid, r.priceStrategy);
        c.price = p ? FloatToStr(*p) : QStringLiteral("0");
    } else if (r.mode == GoodsPickerMode::YdRk) {
        c.price = QStringLiteral("0");
        if (r.costRule == 0) {
            const QVariant v = db.scalar(QStringLiteral("select price from t_store where store=:a and goodsid=:b"),
                                         {{QStringLiteral(":a"), r.store.trimmed()}, {QStringLiteral(":b"), goodsid}});
            if (v.isValid())
                c.price = Fmt2(v.toDouble());
        } else if (r.costRule == 1) {
            const QVariant v = db.scalar(QStringLiteral("select zjjj from t_packno where goodsid=:a"),
                                         {{QStringLiteral(":a"), goodsid}});
            if (v.isValid())
                c.price = FloatToStr(v.toDouble());
        }
    }
    return c;
}

// The name comes from t_stock_detail when a row exists; the given goods name is used only in the
// no-record line.
QString GoodsStockLine(Db& db, int goodsid, const QString& goods)
{
    Query q(db, QStringLiteral("select goods, total, unit from t_stock_detail where goodsid=:a"));
    q.bind(QStringLiteral(":a"), goodsid).exec();
    if (!q.next())
        return QStringLiteral("\"") + goods + QStringLiteral("\"无库存记录");
    return QStringLiteral("\"") + q.str(QStringLiteral("goods")) + QStringLiteral("\"库存综合数量:")
           + Fmt2(q.dbl(QStringLiteral("total"))) + q.str(QStringLiteral("unit"));
}

QString DeleteGoodsQuestion(const QString& goods)
{
    return QStringLiteral("确定删除商品\"") + goods + QStringLiteral("\"信息吗?");
}

namespace {

// The goods whose column holds the text, through SQL: a server's trigram indexes serve the
// column as text (schema_pg.sql).
QString likeSelect(int column, const QString& param)
{
    // column is a slot checked by indexedColumn, so only the four listed names reach the SQL text.
    return QStringLiteral("select goodsid from t_goods_info where ")
           + LikeSql(QStringLiteral("cast(%1 as text)").arg(QLatin1String(kIndexed[column])), param);
}

}  // namespace

// Both paths give the matching ids in goodsid order: LIKE with the escaped contains-pattern in
// SQL, or indexSearch over the lowered index.
QVector<int> GoodsLike(Db& db, const QString& column, const QString& text)
{
    // Checked before the text, so an unknown column throws Error first.
    const int c = indexedColumn(column);
    CheckSearchText(text);
    // A server searches its goods itself. The index ends each value with a 0 byte: a text
    // holding one is left to SQLite.
    if (db.engine() == Engine::Postgres || text.contains(QChar(0)))
        return ids(db, likeSelect(c, QStringLiteral(":a")) + order(db), {{QStringLiteral(":a"), ContainsPattern(text)}});
    return indexSearch(db, c, text);
}

// Returns an SQL fragment and its params for a larger statement. On Postgres the fragment is a
// LIKE subquery. On SQLite the ids that GoodsLike found are bound as an id array read by
// IdsSelect.
GoodsFilter GoodsLikeFilter(Db& db, const QString& column, const QString& text, const QString& param)
{
    const int c = indexedColumn(column);
    CheckSearchText(text);
    // On a server one statement, without the ids going to the program and back.
    if (db.engine() == Engine::Postgres)
        return {u'(' + likeSelect(c, param) + u')', {{param, ContainsPattern(text)}}};
    return {IdsSelect(db, param), {{param, IdArray(GoodsLike(db, column, text))}}};
}

// The empty index has a null db, so the next currentIndex rebuilds; only the build count is kept.
void ResetGoodsSearchIndex()
{
    const int builds = cache().builds;
    cache() = SearchIndex();
    cache().builds = builds;
}

int GoodsSearchIndexBuilds()
{
    return cache().builds;
}

}  // namespace syt
