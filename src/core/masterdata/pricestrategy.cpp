/*
 * Keeps price strategies and the price rows of each goods in step, and remembers which strategy
 * each sales picker last chose. Strategy adds, renames and deletes open their own transaction and
 * report refusals through StrategyEdit before anything is written. Goods price edits check the
 * strategy name and price text first and report through PriceEdit. A price row carries both the
 * strategy id and its name, so a rename rewrites the name in t_goods_price. EnsurePriceStrategy
 * and StoreGoodsPrice open no transaction and write inside whatever the caller has open.
 */
#include "core/masterdata/pricestrategy.h"

#include "core/data/inifile.h"
#include "core/shell/keys.h"
#include "core/util/numbers.h"

namespace syt {

namespace {

// Reads the current row of q, so the caller must already have moved q onto a row with next().
PriceStrategy strategyOf(Query& q)
{
    PriceStrategy s;
    s.jgclid = q.toInt(QStringLiteral("jgclid"));
    s.jgcl = q.str(QStringLiteral("jgcl"));
    s.bz = q.str(QStringLiteral("bz"));
    return s;
}

// Builds the refused StrategyEdit results; jgclid stays 0 in every one of them.
StrategyEdit strategyRefusal(StrategyEdit::Status status, const QString& message)
{
    StrategyEdit r;
    r.status = status;
    r.message = message;
    return r;
}

QString emptyStrategyName()
{
    return QStringLiteral("请输入价格策略名称");
}

// The strategy other than jgclid that already carries the name, as an add tests it.
std::optional<QString> nameTaken(Db& db, const QString& name, int jgclid)
{
    // An add passes 0 and a rename passes its own id, so a rename that keeps its current name is
    // not refused.
    Query q(db, QStringLiteral("select jgcl from t_price_cl_detail where jgcl=:a and jgclid<>:id"));
    q.bind(QStringLiteral(":a"), name).bind(QStringLiteral(":id"), jgclid).exec();
    // The stored spelling is returned, and takenText quotes it in the refusal box.
    if (q.next())
        return q.str(QStringLiteral("jgcl"));
    return std::nullopt;
}

QString takenText(const QString& name)
{
    return QStringLiteral("\"") + name + QStringLiteral("\"已经存在,请重新输入");
}

// Price box text to a stored price: its value through "%.6f".
std::optional<double> priceValue(const QString& text)
{
    // " 12.5 " is trimmed and stored as 12.5, and "3.14159265" is stored as 3.141593. "abc" fails
    // to convert and gives none, which checkPriceInput turns into BadPrice.
    bool ok = false;
    const double v = StrToFloat(text.trimmed(), &ok);
    if (!ok)
        return std::nullopt;
    return Round6(v);
}

PriceEdit priceRefusal(PriceEdit::Status status, const QString& message)
{
    PriceEdit r;
    r.status = status;
    r.message = message;
    return r;
}

std::optional<PriceEdit> checkPriceInput(const QString& jgcl, const QString& priceText)
{
    // The name is tested before the price, so when both are wrong the result is EmptyStrategy.
    if (jgcl.trimmed().isEmpty())
        return priceRefusal(PriceEdit::EmptyStrategy, QStringLiteral("策略名称不能为空值！"));
    if (!priceValue(priceText))
        return priceRefusal(PriceEdit::BadPrice, QStringLiteral("策略价格必须是数字！"));
    return std::nullopt;
}

}  // namespace

std::optional<PriceStrategy> FindPriceStrategy(Db& db, const QString& name)
{
    // Matches the trimmed name as given. When several rows carry the name, the lowest jgclid wins.
    Query q(db, QStringLiteral("select jgclid, jgcl, bz from t_price_cl where jgcl=:a order by jgclid"));
    q.bind(QStringLiteral(":a"), name.trimmed()).exec();
    if (q.next())
        return strategyOf(q);
    return std::nullopt;
}

std::optional<PriceStrategy> LoadPriceStrategy(Db& db, int jgclid)
{
    Query q(db, QStringLiteral("select jgclid, jgcl, bz from t_price_cl where jgclid=:a"));
    q.bind(QStringLiteral(":a"), jgclid).exec();
    if (q.next())
        return strategyOf(q);
    return std::nullopt;
}

int EnsurePriceStrategy(Db& db, const QString& name)
{
    // An existing strategy is returned untouched. Only a missing one gets a new id from
    // NextPriceStrategyId, and no remark is written for it.
    if (const auto s = FindPriceStrategy(db, name))
        return s->jgclid;
    const int id = NextPriceStrategyId(db);
    db.exec(QStringLiteral("insert into t_price_cl(jgclid, jgcl) values(:id, :a)"),
            {{QStringLiteral(":id"), id}, {QStringLiteral(":a"), name}});
    return id;
}

void EnsureBuiltinStrategies(Db& db)
{
    EnsurePriceStrategy(db, RetailPriceName());
    EnsurePriceStrategy(db, MemberPriceName());
}

ListSql PriceStrategyList()
{
    // The query takes no parameters, hence the empty parameter list.
    return {QStringLiteral("select jgclid, jgcl, bz from t_price_cl order by jgclid"), {}};
}

StrategyEdit AddPriceStrategy(Db& db, const QString& name, const QString& remark)
{
    const QString n = name.trimmed();
    // A blank or whitespace-only name is refused before any transaction opens.
    if (n.isEmpty())
        return strategyRefusal(StrategyEdit::EmptyName, emptyStrategyName());
    Transaction t(db);
    // The name test, the id allocation and the insert all run under this one transaction.
    if (const auto taken = nameTaken(db, n, 0))
        return strategyRefusal(StrategyEdit::NameTaken, takenText(*taken));
    // The default status Added with an empty message marks success; jgclid is the new row's id.
    StrategyEdit r;
    r.jgclid = NextPriceStrategyId(db);
    db.exec(QStringLiteral("insert into t_price_cl(jgclid, jgcl, bz) values(:id, :a, :b)"),
            {{QStringLiteral(":id"), r.jgclid}, {QStringLiteral(":a"), n}, {QStringLiteral(":b"), remark.trimmed()}});
    t.commit();
    return r;
}

StrategyEdit RenamePriceStrategy(Db& db, int jgclid, const QString& name, const QString& remark)
{
    const QString n = name.trimmed();
    if (n.isEmpty())
        return strategyRefusal(StrategyEdit::EmptyName, emptyStrategyName());
    Transaction t(db);
    // Every refusal returns before commit, so nothing of the rename is written.
    if (!LoadPriceStrategy(db, jgclid))
        return strategyRefusal(StrategyEdit::Gone, QStringLiteral("该价格策略已不存在"));
    if (const auto taken = nameTaken(db, n, jgclid))
        return strategyRefusal(StrategyEdit::NameTaken, takenText(*taken));
    db.exec(QStringLiteral("update t_price_cl set jgcl=:a, bz=:b where jgclid=:id"),
            {{QStringLiteral(":a"), n}, {QStringLiteral(":b"), remark.trimmed()}, {QStringLiteral(":id"), jgclid}});
    // Price rows are matched by jgclid and take the new name, so PriceOf, which looks prices up by
    // name, keeps finding them.
    db.exec(QStringLiteral("update t_goods_price set jgcl=:a where jgclid=:id"),
            {{QStringLiteral(":a"), n}, {QStringLiteral(":id"), jgclid}});
    t.commit();
    StrategyEdit r;
    r.status = StrategyEdit::Renamed;
    r.jgclid = jgclid;
    return r;
}

void DeletePriceStrategy(Db& db, int jgclid)
{
    Transaction t(db);
    const std::optional<PriceStrategy> s = LoadPriceStrategy(db, jgclid);
    // A strategy that is already gone is ignored, and no price rows are deleted.
    if (!s)
        return;
    // Rows written while the strategy was missing carry its name only.
    db.exec(QStringLiteral("delete from t_goods_price where jgclid=:id or (jgclid is null and jgcl=:a)"),
            {{QStringLiteral(":id"), jgclid}, {QStringLiteral(":a"), s->jgcl}});
    // The price rows go first and the strategy last, and the same commit covers both.
    db.exec(QStringLiteral("delete from t_price_cl where jgclid=:id"), {{QStringLiteral(":id"), jgclid}});
    t.commit();
}

QString DeleteStrategyQuestion(const QString& name)
{
    return QStringLiteral("确定删除价格策略\"") + name + QStringLiteral("\"信息吗?所有已有该策略的价格信息将同时删除");
}

bool StrategyPickerMaintains(int mode)
{
    // Only mode 1 maintains strategies; every sales mode and any unknown number does not.
    return mode == int(PriceStrategyPickerMode::GoodsPrice);
}

std::optional<IniKey> RememberedStrategyKey(int mode)
{
    // A number outside the enum matches no case and falls through to none, as GoodsPrice does. Pos
    // and SaleLsTh share section SALE but use different keys.
    switch (PriceStrategyPickerMode(mode)) {
    case PriceStrategyPickerMode::SaleCk:
        return IniKey{QStringLiteral("SALECK"), QStringLiteral("JIAGECELUE")};
    case PriceStrategyPickerMode::Pos:
        return IniKey{QStringLiteral("SALE"), QStringLiteral("JIAGECELUE")};
    case PriceStrategyPickerMode::SaleLsTh:
        return IniKey{QStringLiteral("SALE"), QStringLiteral("THJIAGECELUE")};
    case PriceStrategyPickerMode::SaleTh:
        return IniKey{QStringLiteral("SALE"), QStringLiteral("XSTHJIAGECELUE")};
    case PriceStrategyPickerMode::GoodsPrice:
        break;
    }
    return std::nullopt;
}

void RememberStrategy(int mode, const QString& name)
{
    // Modes without a key write nothing to config.ini.
    if (const auto k = RememberedStrategyKey(mode))
        Config().WriteString(k->section, k->key, name);
}

QString RememberedStrategy(Db& db, int mode)
{
    const auto k = RememberedStrategyKey(mode);
    const IniFile ini = Config();
    // A mode without a key gives empty without reading anything, and so does a missing config.ini.
    if (!k || !ini.exists())
        return {};
    const QString name = ini.ReadString(k->section, k->key);
    if (name.trimmed().isEmpty())
        return {};
    const auto s = FindPriceStrategy(db, name);
    // The result is the name as stored in t_price_cl, not the ini text. An entry "零售价 " is trimmed
    // by FindPriceStrategy and comes back as "零售价".
    return s ? s->jgcl : QString();
}

// ---- prices of one goods

ListSql GoodsPriceList(int goodsid)
{
    return {QStringLiteral("select ID, goodsid, jgclid, jgcl, price, bz from t_goods_price where goodsid=:a order by ID"),
            {{QStringLiteral(":a"), goodsid}}};
}

std::optional<GoodsPrice> LoadGoodsPrice(Db& db, int id)
{
    Query q(db, QStringLiteral("select ID, goodsid, jgclid, jgcl, price, bz from t_goods_price where ID=:a"));
    q.bind(QStringLiteral(":a"), id).exec();
    if (!q.next())
        return std::nullopt;
    GoodsPrice p;
    p.id = q.toInt(QStringLiteral("ID"));
    p.goodsid = q.toInt(QStringLiteral("goodsid"));
    p.jgclid = q.toInt(QStringLiteral("jgclid"));
    p.jgcl = q.str(QStringLiteral("jgcl"));
    p.price = q.dbl(QStringLiteral("price"));
    p.bz = q.str(QStringLiteral("bz"));
    return p;
}

std::optional<double> PriceOf(Db& db, int goodsid, const QString& strategy)
{
    // Looks the price up by the trimmed strategy name, not by jgclid. When rows share the name,
    // the lowest ID wins.
    Query q(db, QStringLiteral("select price from t_goods_price where goodsid=:a and jgcl=:b order by ID"));
    q.bind(QStringLiteral(":a"), goodsid).bind(QStringLiteral(":b"), strategy.trimmed()).exec();
    if (q.next())
        return q.dbl(QStringLiteral("price"));
    return std::nullopt;
}

GoodsCostTexts LoadGoodsCostTexts(Db& db, int goodsid)
{
    Query q(db, QStringLiteral("select zjjj, zdjj, pjcb from t_packno where goodsid=:a"));
    q.bind(QStringLiteral(":a"), goodsid).exec();
    // Without a t_packno row all three texts are "无". Otherwise only the first row is read, and
    // each value goes through Fmt2.
    if (!q.next())
        return {QStringLiteral("无"), QStringLiteral("无"), QStringLiteral("无")};
    return {Fmt2(q.dbl(QStringLiteral("zjjj"))), Fmt2(q.dbl(QStringLiteral("zdjj"))), Fmt2(q.dbl(QStringLiteral("pjcb")))};
}

PriceEdit AddGoodsPrice(Db& db, int goodsid, int jgclid, const QString& jgcl, const QString& priceText,
                        const QString& remark)
{
    // Input is checked before the transaction opens, so refused input touches nothing.
    if (const auto refused = checkPriceInput(jgcl, priceText))
        return *refused;
    Transaction t(db);
    Query dup(db, QStringLiteral("select ID from t_goods_price_detail where jgclid=:a and goodsid=:b"));
    dup.bind(QStringLiteral(":a"), jgclid).bind(QStringLiteral(":b"), goodsid).exec();
    if (dup.next())
        return priceRefusal(PriceEdit::Duplicate, QStringLiteral("价格策略重复！"));
    // jgcl is stored as the caller typed it (trimmed), not looked up from jgclid.
    db.exec(QStringLiteral("insert into t_goods_price(goodsid, jgclid, jgcl, price, bz) values(:g, :s, :n, :p, :b)"),
            {{QStringLiteral(":g"), goodsid},
             {QStringLiteral(":s"), jgclid},
             {QStringLiteral(":n"), jgcl.trimmed()},
             {QStringLiteral(":p"), *priceValue(priceText)},
             {QStringLiteral(":b"), remark.trimmed()}});
    t.commit();
    PriceEdit r;
    r.message = QStringLiteral("新增成功");
    return r;
}

PriceEdit ModifyGoodsPrice(Db& db, int id, const QString& jgcl, const QString& priceText, const QString& remark)
{
    // This uses the same input checks as an add but has no duplicate test. The row's goodsid and
    // jgclid are left as they are.
    if (const auto refused = checkPriceInput(jgcl, priceText))
        return *refused;
    db.exec(QStringLiteral("update t_goods_price set jgcl=:n, price=:p, bz=:b where ID=:id"),
            {{QStringLiteral(":n"), jgcl.trimmed()},
             {QStringLiteral(":p"), *priceValue(priceText)},
             {QStringLiteral(":b"), remark.trimmed()},
             {QStringLiteral(":id"), id}});
    PriceEdit r;
    r.status = PriceEdit::Modified;
    r.message = QStringLiteral("修改成功");
    return r;
}

void DeleteGoodsPrice(Db& db, int id)
{
    db.exec(QStringLiteral("delete from t_goods_price where ID=:id"), {{QStringLiteral(":id"), id}});
}

void StoreGoodsPrice(Db& db, int goodsid, const QString& strategy, double price)
{
    // The range test comes before any lookup. Its InputRefusal names the strategy, so the message
    // points at the offending price.
    if (!NumberInRange(price))
        throw InputRefusal(QStringLiteral("“%1”的价格不是有效的数字").arg(strategy));
    const std::optional<PriceStrategy> s = FindPriceStrategy(db, strategy);
    // A name with no strategy behind it gives a null jgclid, and that null is stored with the row.
    const QVariant jgclid = s ? QVariant(s->jgclid) : QVariant();
    const Params key = {{QStringLiteral(":g"), goodsid},
                        {QStringLiteral(":s"), jgclid},
                        {QStringLiteral(":n"), s ? s->jgcl : strategy},
                        {QStringLiteral(":p"), Round6(price)}};
    // For a known strategy the row is found by jgclid and its name rewritten to the stored
    // spelling. Otherwise only rows with a null jgclid and exactly that name match.
    const int changed = s ? db.exec(QStringLiteral("update t_goods_price set price=:p, jgcl=:n "
                                                   "where goodsid=:g and jgclid=:s"),
                                    key)
                          : db.exec(QStringLiteral("update t_goods_price set price=:p "
                                                   "where goodsid=:g and jgclid is :s and jgcl=:n"),
                                    key);
    // The first store of 9.9 under a name missing from t_price_cl updates nothing, so a row (null
    // jgclid, that name, 9.9) is inserted. The next store updates that row. Deleting a strategy of
    // that name later removes the row too.
    if (changed == 0)
        db.exec(QStringLiteral("insert into t_goods_price(goodsid, jgclid, jgcl, price) values(:g, :s, :n, :p)"), key);
}

}  // namespace syt
