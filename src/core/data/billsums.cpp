#include "core/data/billsums.h"

#include "core/data/kindsql.h"
#include "core/util/numbers.h"

#include <QSet>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <sqlite3.h>
#include <unordered_map>
#include <vector>

namespace syt {

BucketSplit SplitIntoBuckets(const QDateTime& start, const QDateTime& end)
{
    BucketSplit s;
    s.linesEnd = end;
    s.linesStart = end.addSecs(1);
    if (!start.isValid() || !end.isValid() || start > end)
        return s;
    const QDate d1 = start.time() == QTime(0, 0) ? start.date() : start.date().addDays(1);
    const QDate d2 = end.time() >= QTime(23, 59, 59) ? end.date() : end.date().addDays(-1);
    QDate m1(d1.year(), d1.month(), 1);
    if (d1.day() != 1)
        m1 = m1.addMonths(1);
    QDate m2(d2.year(), d2.month(), 1);
    if (d2 != m2.addMonths(1).addDays(-1))
        m2 = m2.addMonths(-1);
    if (m1 > m2)
        return s;
    s.linesEnd = QDateTime(m1.addDays(-1), QTime(23, 59, 59));
    s.linesStart = QDateTime(m2.addMonths(1), QTime(0, 0));
    const QString month = QStringLiteral("yyyy-MM");
    const int y1 = m1.month() == 1 ? m1.year() : m1.year() + 1;
    const int y2 = m2.month() == 12 ? m2.year() : m2.year() - 1;
    if (y1 > y2) {
        s.months.append({m1.toString(month), m2.toString(month)});
        return s;
    }
    s.years = {QString::number(y1), QString::number(y2)};
    if (m1 < QDate(y1, 1, 1))
        s.months.append({m1.toString(month), QDate(y1 - 1, 12, 1).toString(month)});
    if (m2 > QDate(y2, 12, 1))
        s.months.append({QDate(y2 + 1, 1, 1).toString(month), m2.toString(month)});
    return s;
}

namespace {

// The key of the lines without one, as the buckets store it.
constexpr qint64 kNoKey = -2147483648LL;

enum Column { K, Total, Amount, Ml, Cb, Jjtc, MinPrice, MaxPrice, Kinds, Dim, FromTime, ToTime };
constexpr int kFigures = 5;  // total, amount, ml, cb, jjtc
constexpr int kArguments = 4;  // kinds, dim, fromtime, totime

const char* const kTimeFormat = "yyyy-MM-dd hh:mm:ss";

// A figure in whole millionths, halves away from zero: lines and headers hold six decimals, so
// this is the figure itself, and sums of it are exact.
qint64 toMicro(double v)
{
    return std::llround(v * 1e6);
}

// micro(v): toMicro for SQL, null for null.
void microFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        sqlite3_result_null(ctx);
    else
        sqlite3_result_int64(ctx, toMicro(sqlite3_value_double(argv[0])));
}

// shown(v, n): ShownUnits for SQL, null for null (or a figure no pattern shows).
void shownFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const double v = sqlite3_value_double(argv[0]);
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL || !std::isfinite(v))
        sqlite3_result_null(ctx);
    else
        sqlite3_result_int64(ctx, ShownUnits(v, std::clamp(sqlite3_value_int(argv[1]), 0, 6)));
}

// A key's figures as SQL's sum(), min() and max() give them: null where no row had a value.
// Lines hold six decimals, and a bucket is their sum: each row is taken to the millionth and
// added in whole millionths, so that a sum is the lines' own sum, whatever buckets and
// months it was read from (a double sum can round a half cent the other way).
struct Sums {
    qint64 micro[kFigures] = {};
    bool has[kFigures] = {};
    double minPrice = 0;
    double maxPrice = 0;
    bool hasMin = false;
    bool hasMax = false;
};

// The sums by key. Keys are row ids, small and dense: those below a bound sit in a list
// indexed by the key (no hashing per row, and read back in order), the rest in a map.
class SumsByKey {
public:
    Sums& operator[](qint64 key)
    {
        if (key == kNoKey) {
            m_hasNone = true;
            return m_none;
        }
        if (key < 0 || key >= kDenseKeys)
            return m_sparse[key];
        if (key >= qint64(m_dense.size()))
            m_dense.resize(size_t(std::min(kDenseKeys, std::max<qint64>(key + 1, qint64(m_dense.size()) * 2))));
        Slot& slot = m_dense[size_t(key)];
        slot.used = true;
        return slot.sums;
    }

    // Every key with its sums, in the order of the keys, the lines without one first.
    std::vector<std::pair<qint64, Sums>> ordered() const
    {
        std::vector<std::pair<qint64, Sums>> rows;
        if (m_hasNone)
            rows.emplace_back(kNoKey, m_none);
        for (size_t k = 0; k < m_dense.size(); ++k) {
            if (m_dense[k].used)
                rows.emplace_back(qint64(k), m_dense[k].sums);
        }
        if (m_sparse.empty())
            return rows;
        rows.insert(rows.end(), m_sparse.begin(), m_sparse.end());
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
            return std::pair(a.first != kNoKey, a.first) < std::pair(b.first != kNoKey, b.first);
        });
        return rows;
    }

private:
    static constexpr qint64 kDenseKeys = 1 << 17;
    struct Slot {
        Sums sums;
        bool used = false;
    };
    std::vector<Slot> m_dense;
    std::unordered_map<qint64, Sums> m_sparse;
    Sums m_none;
    bool m_hasNone = false;
};

struct Table {
    sqlite3_vtab base;
    sqlite3* db;
};

struct Cursor {
    sqlite3_vtab_cursor base;
    std::vector<std::pair<qint64, Sums>> rows;
    size_t at = 0;
};

// The lines' column of each key; none for another letter.
const char* lineColumn(const QString& dim)
{
    if (dim == QLatin1String("g"))
        return "goodsid";
    if (dim == QLatin1String("c"))
        return "companyid";
    if (dim == QLatin1String("j"))
        return "jbrid";
    if (dim == QLatin1String("u"))
        return "userid";
    if (dim == QLatin1String("x"))
        return "cxyid";
    return nullptr;
}

QString argText(sqlite3_value* v)
{
    const auto* text = sqlite3_value_text(v);
    return text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString();
}

// One statement run to its end, each row added to the sums by its key: the rows are key,
// total, amount, ml, cb, jjtc, minprice, maxprice.
class Adder {
public:
    explicit Adder(sqlite3* db) : m_db(db) {}
    ~Adder() { sqlite3_finalize(m_st); }

    // Prepares sql, once per text.
    int prepare(const char* sql)
    {
        if (m_sql == sql)
            return sqlite3_reset(m_st);
        sqlite3_finalize(m_st);
        m_st = nullptr;
        m_sql = sql;
        return sqlite3_prepare_v2(m_db, sql, -1, &m_st, nullptr);
    }
    void bind(int i, const QString& text)
    {
        const QByteArray utf8 = text.toUtf8();
        sqlite3_bind_text(m_st, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    int run(bool turnMargin, SumsByKey& sums)
    {
        int rc;
        while ((rc = sqlite3_step(m_st)) == SQLITE_ROW) {
            Sums& s = sums[sqlite3_column_int64(m_st, 0)];
            for (int f = 0; f < kFigures; ++f) {
                const double v = sqlite3_column_double(m_st, f + 1);
                if (v == 0 && isNull(f + 1))
                    continue;
                const qint64 m = toMicro(v);
                s.micro[f] += turnMargin && (f + 1 == Ml || f + 1 == Cb) ? -m : m;
                s.has[f] = true;
            }
            if (const double v = sqlite3_column_double(m_st, MinPrice); v != 0 || !isNull(MinPrice)) {
                s.minPrice = s.hasMin ? std::min(s.minPrice, v) : v;
                s.hasMin = true;
            }
            if (const double v = sqlite3_column_double(m_st, MaxPrice); v != 0 || !isNull(MaxPrice)) {
                s.maxPrice = s.hasMax ? std::max(s.maxPrice, v) : v;
                s.hasMax = true;
            }
        }
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

private:
    // A null reads as 0, so only a 0 needs its type looked at.
    bool isNull(int column) const { return sqlite3_column_type(m_st, column) == SQLITE_NULL; }

    sqlite3* m_db;
    sqlite3_stmt* m_st = nullptr;
    QByteArray m_sql;
};

int failed(Table* t, int rc)
{
    sqlite3_free(t->base.zErrMsg);
    t->base.zErrMsg = sqlite3_mprintf("%s", sqlite3_errmsg(t->db));
    return rc;
}

// A range of months ('yyyy-MM') as the goods buckets hold it: its whole quarters
// ('yyyy-Qn') from the quarter buckets, the months before and after them from the month ones.
QVector<std::pair<QString, std::pair<QString, QString>>> byQuarters(const QString& from, const QString& to)
{
    const QString month = QStringLiteral("yyyy-MM");
    const QDate m1 = QDate::fromString(from, month), m2 = QDate::fromString(to, month);
    const QDate q1 = m1.addMonths((3 - (m1.month() - 1) % 3) % 3);  // the first quarter's first month
    const QDate q2 = m2.addMonths(-(m2.month() % 3));                 // the last quarter's last month
    auto quarter = [](const QDate& m) { return QStringLiteral("%1-Q%2").arg(m.year()).arg((m.month() + 2) / 3); };
    QVector<std::pair<QString, std::pair<QString, QString>>> out;
    if (!m1.isValid() || !m2.isValid() || q1 > q2) {
        out.append({QStringLiteral("m"), {from, to}});
        return out;
    }
    if (m1 < q1)
        out.append({QStringLiteral("m"), {from, q1.addMonths(-1).toString(month)}});
    out.append({QStringLiteral("q"), {quarter(q1), quarter(q2)}});
    if (q2 < m2)
        out.append({QStringLiteral("m"), {q2.addMonths(1).toString(month), to}});
    return out;
}

// Adds up the lines of the kinds in the period by key.
int addUp(Table* t, const QStringList& kinds, const QString& dim, const QString& from, const QString& to,
          SumsByKey& sums)
{
    const char* column = lineColumn(dim);
    const QDateTime start = QDateTime::fromString(from, QLatin1String(kTimeFormat));
    const QDateTime end = QDateTime::fromString(to, QLatin1String(kTimeFormat));
    if (!column || !start.isValid() || !end.isValid())
        return SQLITE_OK;
    const BucketSplit split = SplitIntoBuckets(start, end);
    const QByteArray lines = QByteArrayLiteral("select coalesce(") + column +
                             ", -2147483648), total, amount, ml, cb, jjtc, price, price from t_bill_detail "
                             "where ywlx=?1 and fsrq between ?2 and ?3";
    const char* buckets = "select k, total, amount, ml, cb, jjtc, minprice, maxprice from t_bill_sums "
                          "where ywlx=?1 and dim=?2 and grain=?3 and yf between ?4 and ?5";
    const QString linesEnd = split.linesEnd.toString(QLatin1String(kTimeFormat));
    const QString linesStart = split.linesStart.toString(QLatin1String(kTimeFormat));
    Adder fromLines(t->db);
    Adder fromBuckets(t->db);
    static const QSet<QString> turned = [] {
        QSet<QString> out;
        for (const KindRow& k : KindTable())
            if (k.turnsMargin)
                out.insert(k.ywlx);
        return out;
    }();
    for (const QString& kind : kinds) {
        // A sales return keeps the delivery's cost and margin; its quantity and amount are
        // negative.
        const bool turn = turned.contains(kind);
        for (const auto& [first, last] : {std::pair{from, linesEnd}, std::pair{linesStart, to}}) {
            Adder& a = fromLines;
            int rc = a.prepare(lines.constData());
            if (rc != SQLITE_OK)
                return failed(t, rc);
            a.bind(1, kind);
            a.bind(2, first);
            a.bind(3, last);
            if ((rc = a.run(turn, sums)) != SQLITE_OK)
                return failed(t, rc);
        }
        QVector<std::pair<QString, std::pair<QString, QString>>> grains;
        for (const auto& m : split.months) {
            if (dim == QLatin1String("g"))
                grains += byQuarters(m.first, m.second);
            else
                grains.append({QStringLiteral("m"), m});
        }
        if (split.years)
            grains.append({QStringLiteral("y"), *split.years});
        for (const auto& [grain, range] : grains) {
            Adder& a = fromBuckets;
            int rc = a.prepare(buckets);
            if (rc != SQLITE_OK)
                return failed(t, rc);
            a.bind(1, kind);
            a.bind(2, dim);
            a.bind(3, grain);
            a.bind(4, range.first);
            a.bind(5, range.second);
            if ((rc = a.run(turn, sums)) != SQLITE_OK)
                return failed(t, rc);
        }
    }
    return SQLITE_OK;
}

int xConnect(sqlite3* db, void*, int, const char* const*, sqlite3_vtab** out, char**)
{
    const int rc = sqlite3_declare_vtab(db, "create table x(k integer, total real, amount real, ml real, cb real, "
                                            "jjtc real, minprice real, maxprice real, kinds hidden, dim hidden, "
                                            "fromtime hidden, totime hidden)");
    if (rc != SQLITE_OK)
        return rc;
    auto* t = new Table{};
    t->db = db;
    *out = &t->base;
    return SQLITE_OK;
}

int xDisconnect(sqlite3_vtab* v)
{
    delete reinterpret_cast<Table*>(v);
    return SQLITE_OK;
}

// Every argument is needed, each as one value.
int xBestIndex(sqlite3_vtab*, sqlite3_index_info* info)
{
    int given[kArguments] = {-1, -1, -1, -1};
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& c = info->aConstraint[i];
        if (c.iColumn < Kinds || c.op != SQLITE_INDEX_CONSTRAINT_EQ)
            continue;
        if (!c.usable)
            return SQLITE_CONSTRAINT;
        given[c.iColumn - Kinds] = i;
    }
    for (int a = 0; a < kArguments; ++a) {
        if (given[a] < 0)
            return SQLITE_CONSTRAINT;
        info->aConstraintUsage[given[a]].argvIndex = a + 1;
        info->aConstraintUsage[given[a]].omit = 1;
    }
    if (info->nOrderBy == 1 && info->aOrderBy[0].iColumn == K && !info->aOrderBy[0].desc)
        info->orderByConsumed = 1;
    info->estimatedCost = 1000;
    info->estimatedRows = 1000;
    return SQLITE_OK;
}

int xOpen(sqlite3_vtab*, sqlite3_vtab_cursor** out)
{
    auto* c = new Cursor{};
    *out = &c->base;
    return SQLITE_OK;
}

int xClose(sqlite3_vtab_cursor* cur)
{
    delete reinterpret_cast<Cursor*>(cur);
    return SQLITE_OK;
}

int xFilter(sqlite3_vtab_cursor* cur, int, const char*, int argc, sqlite3_value** argv)
{
    auto* c = reinterpret_cast<Cursor*>(cur);
    auto* t = reinterpret_cast<Table*>(cur->pVtab);
    c->rows.clear();
    c->at = 0;
    if (argc != kArguments)
        return SQLITE_ERROR;
    const QStringList kinds = argText(argv[0]).split(u',', Qt::SkipEmptyParts);
    SumsByKey sums;
    const int rc = addUp(t, kinds, argText(argv[1]), argText(argv[2]), argText(argv[3]), sums);
    if (rc != SQLITE_OK)
        return rc;
    c->rows = sums.ordered();
    return SQLITE_OK;
}

int xNext(sqlite3_vtab_cursor* cur)
{
    ++reinterpret_cast<Cursor*>(cur)->at;
    return SQLITE_OK;
}

int xEof(sqlite3_vtab_cursor* cur)
{
    const auto* c = reinterpret_cast<Cursor*>(cur);
    return c->at >= c->rows.size();
}

int xColumn(sqlite3_vtab_cursor* cur, sqlite3_context* ctx, int column)
{
    const auto* c = reinterpret_cast<Cursor*>(cur);
    const auto& [key, s] = c->rows[c->at];
    switch (column) {
    case K:
        if (key == kNoKey)
            sqlite3_result_null(ctx);
        else
            sqlite3_result_int64(ctx, key);
        break;
    case Total:
    case Amount:
    case Ml:
    case Cb:
    case Jjtc:
        if (s.has[column - Total])
            sqlite3_result_double(ctx, double(s.micro[column - Total]) / 1e6);
        else
            sqlite3_result_null(ctx);
        break;
    case MinPrice:
        if (s.hasMin)
            sqlite3_result_double(ctx, s.minPrice);
        else
            sqlite3_result_null(ctx);
        break;
    case MaxPrice:
        if (s.hasMax)
            sqlite3_result_double(ctx, s.maxPrice);
        else
            sqlite3_result_null(ctx);
        break;
    default:
        sqlite3_result_null(ctx);
    }
    return SQLITE_OK;
}

int xRowid(sqlite3_vtab_cursor* cur, sqlite3_int64* rowid)
{
    *rowid = sqlite3_int64(reinterpret_cast<Cursor*>(cur)->at);
    return SQLITE_OK;
}

const sqlite3_module& billSumsModule()
{
    static const sqlite3_module m = [] {
        sqlite3_module x{};
        x.iVersion = 0;
        x.xCreate = nullptr;  // eponymous only: a table-valued function, never created
        x.xConnect = xConnect;
        x.xBestIndex = xBestIndex;
        x.xDisconnect = xDisconnect;
        x.xDestroy = xDisconnect;
        x.xOpen = xOpen;
        x.xClose = xClose;
        x.xFilter = xFilter;
        x.xNext = xNext;
        x.xEof = xEof;
        x.xColumn = xColumn;
        x.xRowid = xRowid;
        return x;
    }();
    return m;
}

}  // namespace

void RegisterBillSums(sqlite3* db)
{
    sqlite3_create_module_v2(db, "bill_sums", &billSumsModule(), nullptr, nullptr);
    sqlite3_create_function_v2(db, "micro", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                               microFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "shown", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                               shownFunction, nullptr, nullptr, nullptr);
}

}  // namespace syt
