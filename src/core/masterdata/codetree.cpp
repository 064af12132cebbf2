/*
 * Keeps the tree-shaped code tables (departments, warehouses, partner classes, goods classes,
 * grades, sizes and brands), each a table with a name column, parentname, IsBase and bz, and each
 * described by a CodeTableInfo. LoadCodeTree reads the rows into a forest, and the editors add,
 * rename, move and delete nodes in transactions. Before an edit goes through, they check names,
 * parents and every table that names the code (CodeReferencesOf, CodeUses). A rename or a new
 * first warehouse under another carries those references along (pointReferences). A warehouse that
 * has nodes under it is a group and must hold no stock. The warehouse last picked per editor mode
 * is remembered in the config file.
 */
#include "core/masterdata/codetree.h"

#include "core/data/inifile.h"
#include "core/data/worktables.h"
#include "core/util/numbers.h"
#include "core/util/pinyin.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <functional>

namespace syt {

namespace {

// Composes the labels from the word: for departments, word "部门" gives nameLabel "部门名称" and
// parentLabel "上级部门名称". prefixWord serves as both the node prefix and the noun that DeleteCodeNode
// names in its in-use refusal.
CodeTableInfo info(const char* table, const char* column, const char* caption, const char* word,
                   const char* prefixWord, const char* remark, const char* emptyName, const char* rootTaken,
                   const char* childTaken, const char* modifyTaken)
{
    CodeTableInfo i;
    i.table = QString::fromUtf8(table);
    i.column = QString::fromUtf8(column);
    i.caption = QString::fromUtf8(caption);
    i.nameLabel = QString::fromUtf8(word) + QStringLiteral("名称");
    i.parentLabel = QStringLiteral("上级") + QString::fromUtf8(word) + QStringLiteral("名称");
    i.remarkLabel = QString::fromUtf8(remark);
    i.nodePrefix = QStringLiteral("您当前操作的") + QString::fromUtf8(prefixWord) + QStringLiteral("是：");
    i.emptyName = QString::fromUtf8(emptyName);
    i.rootTaken = QString::fromUtf8(rootTaken);
    i.childTaken = QString::fromUtf8(childTaken);
    i.modifyTaken = QString::fromUtf8(modifyTaken);
    i.noun = QString::fromUtf8(prefixWord);
    return i;
}

// References of a goods attribute column, in the goods and the goods awaiting import. Only the
// brand column ("company") carries the pym search code, which pointReferences rewrites with a
// renamed brand.
QVector<CodeReference> goodsAttribute(const char* column)
{
    QVector<CodeReference> refs;
    const QString c = QString::fromLatin1(column);
    const bool brand = c == QLatin1String("company");
    const QString pym = brand ? QStringLiteral("pym") : QString();
    refs.push_back({QStringLiteral("t_goods_info"), c, QStringLiteral("商品"), CodeReference::MasterData, pym});
    refs.push_back({QStringLiteral("t_goods_dr"), c, QStringLiteral("待导入的商品"), CodeReference::MasterData, pym});
    if (c != QLatin1String("class")) {
        // Lines copy the goods' brand, size and grade; they have no class.
        for (const QString& w : UnpostedLineTables())
            refs.push_back({w, c, QStringLiteral("未过账的单据明细"), CodeReference::Work, {}});
    }
    return refs;
}

// The class messages, shared by the first four tables; grades, sizes and brands have texts of
// their own.
const char* const kClassEmpty = "\r请输入类别名称！";
const char* const kClassRootTaken = "\r该类型已经存在！";
const char* const kClassChildTaken = "\r该类已经存在";
const char* const kClassModifyTaken = "所修改的类名称已经存在！";

// Case folding is how names are compared in memory: the parent index of LoadCodeTree and the
// own-parent, descendant and root-name checks of the editors.
QString fold(const QString& s)
{
    return s.toCaseFolded();
}

// Parent box semantics: empty, blanks or exactly "无" mean a root.
bool namesRoot(const QString& parent)
{
    // Blanks are trimmed before the empty test, but "无" must match the untrimmed text.
    return parent.trimmed().isEmpty() || parent == QStringLiteral("无");
}

// Exact lookup of a node's ID by name. 0 means no such row, and callers read it as "absent".
int rowId(Db& db, const CodeTableInfo& i, const QString& name)
{
    Query q(db, QStringLiteral("select ID from %1 where %2=:a").arg(i.table, i.column));
    q.bind(QStringLiteral(":a"), name).exec();
    return q.next() ? q.value(0).toInt() : 0;
}

}  // namespace

// The vector is indexed by int(t), so its order must follow the CodeTable enum, as AllCodeTables
// lists it. The grades table labels its remark "等级代码" where the others say "备注".
const CodeTableInfo& CodeTableOf(CodeTable t)
{
    static const QVector<CodeTableInfo> infos = {
        info("t_bmfl", "bmmc", "部门维护", "部门", "部门", "备注", kClassEmpty, kClassRootTaken, kClassChildTaken,
             kClassModifyTaken),
        info("t_store_info", "store", "仓库维护", "仓库", "仓库", "备注", kClassEmpty, kClassRootTaken,
             kClassChildTaken, kClassModifyTaken),
        info("t_kh_class", "khmc", "类别维护", "类别", "客户分类", "备注", kClassEmpty, kClassRootTaken,
             kClassChildTaken, kClassModifyTaken),
        info("t_goods_class", "class", "类别维护", "类别", "分类", "备注", kClassEmpty, kClassRootTaken,
             kClassChildTaken, kClassModifyTaken),
        info("t_color", "color", "等级维护", "等级", "等级", "等级代码", "\r请输入颜色名称！", "\r该颜色已经存在！",
             "\r该颜色已经存在", "所修改的颜色已经存在！"),
        info("t_cc", "cc", "规格维护", "规格", "规格", "备注", "\r请输入尺寸！", "\r该尺寸已经存在！",
             "\r该尺寸已经存在", "所修改的尺寸已经存在！"),
        info("t_pp", "pp", "品牌维护", "品牌", "品牌", "备注", "\r请输入品牌！", "\r该品牌已经存在！",
             "\r该品牌已经存在", "所修改的品牌已经存在！"),
    };
    return infos.at(int(t));
}

// Its size also sizes the per-table references vector in CodeReferencesOf.
const QVector<CodeTable>& AllCodeTables()
{
    static const QVector<CodeTable> all = {CodeTable::Departments, CodeTable::Warehouses, CodeTable::PartnerClasses,
                                           CodeTable::GoodsClasses, CodeTable::Grades,     CodeTable::Sizes,
                                           CodeTable::Brands};
    return all;
}

// Maps an editor mode to its table. For example, 1 and 4 give departments, 7 gives warehouses (2,
// 6 to 17 and 21 all do), and 22 gives none.
std::optional<CodeTable> CodeTableOfMode(int mode)
{
    switch (mode) {
    case 1:
    case 4:
        return CodeTable::Departments;
    case 3:
        return CodeTable::PartnerClasses;
    case 5:
        return CodeTable::GoodsClasses;
    case 18:
        return CodeTable::Grades;
    case 19:
        return CodeTable::Sizes;
    case 20:
        return CodeTable::Brands;
    default:
        if (mode == 2 || (mode >= 6 && mode <= 17) || mode == 21)
            return CodeTable::Warehouses;
        return std::nullopt;
    }
}

// The right a user needs to maintain the table. The four goods tables leave the switch and share
// the goods right.
QString CodeTableRight(CodeTable t)
{
    switch (t) {
    case CodeTable::Departments:
        return QStringLiteral("用户维护");
    case CodeTable::Warehouses:
        return QStringLiteral("仓库维护");
    case CodeTable::PartnerClasses:
        return QStringLiteral("客户管理");
    case CodeTable::GoodsClasses:
    case CodeTable::Grades:
    case CodeTable::Sizes:
    case CodeTable::Brands:
        break;
    }
    return QStringLiteral("商品信息");
}

EntryCheck CheckCodeTreeMaintenance(Db& db, const Session& session, CodeTable t)
{
    return CheckRight(db, session.userid, CodeTableRight(t));
}

// Mode 2 maps to warehouses but does not pick. Unmapped modes never pick.
bool CategoryModePicks(int mode)
{
    return mode != 2 && CodeTableOfMode(mode).has_value();
}

// An unmapped mode compares unequal to Warehouses, so it also yields true. Among warehouse modes,
// only TransferSourceStore takes groups.
bool CategoryModeTakesGroups(int mode)
{
    return CodeTableOfMode(mode) != CodeTable::Warehouses || mode == int(CategoryEditorMode::TransferSourceStore);
}

namespace {

// Only picking warehouse modes have a key: mode 7 gives "CANGKU7", while mode 2 and the
// non-warehouse modes give none.
std::optional<QString> pickedWarehouseKey(int mode)
{
    if (!CategoryModePicks(mode) || CodeTableOfMode(mode) != CodeTable::Warehouses)
        return std::nullopt;
    return QStringLiteral("CANGKU%1").arg(mode);
}

// Section of the config file that holds the remembered warehouse of each mode.
const QString kPickedWarehouses = QStringLiteral("FLWH");

}  // namespace

// Empty when the mode keeps no key or the config file does not exist.
QString LastPickedWarehouse(int mode)
{
    const std::optional<QString> key = pickedWarehouseKey(mode);
    const IniFile ini = Config();
    if (!key || !ini.exists())
        return {};
    return ini.ReadString(kPickedWarehouses, *key).trimmed();
}

// Writes nothing for a mode without a key.
void RememberPickedWarehouse(int mode, const QString& name)
{
    if (const std::optional<QString> key = pickedWarehouseKey(mode))
        Config().WriteString(kPickedWarehouses, *key, name.trimmed());
}

// Roots are the rows with IsBase 1, in ID order, and children are found through the folded parent
// name. Rows that are neither base nor reachable from a base row are left out of the tree.
QVector<CodeNode> LoadCodeTree(Db& db, CodeTable t)
{
    const CodeTableInfo& i = CodeTableOf(t);
    struct Row {
        QString name, parent, remark;
        bool base;
    };
    QVector<Row> rows;
    QHash<QString, QVector<int>> byParent;  // folded parent name -> rows, in table order
    Query q(db, QStringLiteral("select %1 as name, parentname, IsBase, bz from %2 order by ID").arg(i.column, i.table));
    q.exec();
    while (q.next()) {
        Row r{q.str(QStringLiteral("name")), q.str(QStringLiteral("parentname")), q.str(QStringLiteral("bz")),
              q.toInt(QStringLiteral("IsBase")) == 1};
        // A row with an empty parent is never anyone's child.
        if (!r.parent.isEmpty())
            byParent[fold(r.parent)].push_back(int(rows.size()));
        rows.push_back(r);
    }

    QSet<int> placed;
    // Recurses once per tree level. placed lets a row appear only under the first parent reached,
    // which also cuts loops.
    std::function<void(CodeNode&)> addChildren = [&](CodeNode& node) {
        const QVector<int> kids = byParent.value(fold(node.name));
        // Each child goes in front of the ones before it, as the tree always showed them.
        for (auto it = kids.crbegin(); it != kids.crend(); ++it) {
            if (placed.contains(*it))
                continue;  // a loop in the data: stop where it closes
            placed.insert(*it);
            // The child's subtree is filled before it is appended to its parent.
            CodeNode child{rows[*it].name, rows[*it].remark, {}};
            addChildren(child);
            node.children.push_back(child);
        }
    };

    QVector<CodeNode> roots;
    QVector<int> rootRows;
    // Base rows are marked placed before any walk, so a base row that also names a parent never
    // shows up as a child.
    for (int r = 0; r < rows.size(); ++r) {
        if (rows[r].base) {
            placed.insert(r);
            rootRows << r;
        }
    }
    for (int r : rootRows) {
        CodeNode node{rows[r].name, rows[r].remark, {}};
        addChildren(node);
        roots.push_back(node);
    }
    return roots;
}

// SQL test for a group: another t_store_info row names this one as its parent. The ID test keeps a
// row that names itself from counting.
QString WarehouseHasNodesUnder(const QString& alias)
{
    return QStringLiteral("exists(select 1 from t_store_info sub where sub.parentname=%1.store and sub.ID<>%1.ID)").arg(alias);
}

// param is any SQL expression or bind name, for example ":a"; the test holds when a group of that
// name exists.
QString WarehouseGroupCondition(const QString& param)
{
    return QStringLiteral("exists(select 1 from t_store_info grp where grp.store=%1 and %2)")
        .arg(param, WarehouseHasNodesUnder(QStringLiteral("grp")));
}

// Evaluates the group test with a bare select on the trimmed name.
bool IsWarehouseGroup(Db& db, const QString& name)
{
    return db.scalar(QStringLiteral("select case when %1 then 1 else 0 end").arg(WarehouseGroupCondition(QStringLiteral(":a"))),
                     {{QStringLiteral(":a"), name.trimmed()}})
               .toInt()
           != 0;
}

QString GroupStockRefusal(const QString& group)
{
    return QStringLiteral("【%1】是仓库分类，其库存请先用移库调拨移到具体仓库").arg(group);
}

QString GroupBookingRefusal(const QString& group)
{
    return QStringLiteral("【%1】是仓库分类，不能记入库存，请选择具体的仓库").arg(group);
}

// A stock row counts only when its quantity is nonzero or its amount is at least 0.005 in
// magnitude. A row with quantity 0 and amount 0.004 holds nothing.
QString HoldsStockCondition(const QString& alias)
{
    return QStringLiteral("(%1.total<>0 or abs(%1.amount)>=0.005)").arg(alias);
}

namespace {

// The held stock of each warehouse the condition on its t_store_info row (aliased wh) takes.
QVector<HeldStock> heldStock(Db& db, const QString& condition, const Params& params)
{
    // The inner join on held stock rows drops warehouses that hold nothing, so an empty result
    // means no stock. Rows come one per warehouse row, in ID order.
    Query q(db, QStringLiteral("select wh.store as store, count(*) as goods, sum(st.total) as quantity, sum(st.amount) as amount "
                               "from t_store_info wh join t_store st on st.store=wh.store "
                               "where %1 and %2 group by wh.ID, wh.store order by wh.ID")
                    .arg(condition, HoldsStockCondition(QStringLiteral("st"))));
    q.bind(params).exec();
    QVector<HeldStock> held;
    while (q.next())
        held.push_back({q.str(QStringLiteral("store")), q.toInt(QStringLiteral("goods")), q.dbl(QStringLiteral("quantity")),
                        q.dbl(QStringLiteral("amount"))});
    return held;
}

}  // namespace

// Nothing when the warehouse holds no stock or no row has that name. A name held by two rows
// yields the first by ID.
std::optional<HeldStock> StockHeldBy(Db& db, const QString& store)
{
    const QVector<HeldStock> held = heldStock(db, QStringLiteral("wh.store=:a"), {{QStringLiteral(":a"), store.trimmed()}});
    if (held.isEmpty())
        return std::nullopt;
    return held.first();
}

// Every group (a warehouse with nodes under it) that still holds stock.
QVector<HeldStock> StockHeldByGroups(Db& db)
{
    return heldStock(db, WarehouseHasNodesUnder(QStringLiteral("wh")), {});
}

QString HeldStockText(const HeldStock& s)
{
    // As the grids show them, halves up on the decimal value.
    const QString shown = QStringLiteral("0.00");
    return QStringLiteral("%1种商品，数量%2，金额%3").arg(s.goods).arg(FormatFloat(shown, s.quantity), FormatFloat(shown, s.value));
}

// One line per group holding stock: its refusal, followed by what it holds in brackets.
QStringList GroupStockNotices(Db& db)
{
    QStringList lines;
    for (const HeldStock& s : StockHeldByGroups(db))
        lines << GroupStockRefusal(s.store) + QStringLiteral("（现有") + HeldStockText(s) + QStringLiteral("）");
    return lines;
}

// Built once. The kind of a reference decides what follows a change of name: a new first warehouse
// under a warehouse moves only Work rows, and a rename moves all but Posted. Deletion counts every
// kind.
const QVector<CodeReference>& CodeReferencesOf(CodeTable t)
{
    static const QVector<QVector<CodeReference>> refs = [] {
        QVector<QVector<CodeReference>> r(AllCodeTables().size());
        r[int(CodeTable::Departments)] = {
            {QStringLiteral("t_user_info"), QStringLiteral("bm"), QStringLiteral("员工"), CodeReference::MasterData, {}},
            {QStringLiteral("t_company_fz"), QStringLiteral("bm"), QStringLiteral("往来单位联系人"), CodeReference::MasterData, {}},
            {QStringLiteral("t_company_dr"), QStringLiteral("bm"), QStringLiteral("待导入的客户"), CodeReference::MasterData, {}},
        };
        // Warehouse names in stock rows, unposted lines and posted bills. Posted rows are counted
        // but never rewritten.
        QVector<CodeReference>& w = r[int(CodeTable::Warehouses)];
        w.push_back({QStringLiteral("t_store"), QStringLiteral("store"), QStringLiteral("库存记录"), CodeReference::Stock, {}});
        for (const QString& wt : UnpostedLineTables())
            w.push_back({wt, QStringLiteral("store"), QStringLiteral("未过账的单据明细"), CodeReference::Work, {}});
        w.push_back({QStringLiteral("t_bill_header"), QStringLiteral("store"), QStringLiteral("已过账的单据"), CodeReference::Posted, {}});
        w.push_back({QStringLiteral("t_bill_detail"), QStringLiteral("store"), QStringLiteral("已过账的单据明细"), CodeReference::Posted, {}});
        r[int(CodeTable::PartnerClasses)] = {
            {QStringLiteral("t_company_info"), QStringLiteral("khmc"), QStringLiteral("往来单位"), CodeReference::MasterData, {}},
            {QStringLiteral("t_company_dr"), QStringLiteral("khmc"), QStringLiteral("待导入的客户"), CodeReference::MasterData, {}},
        };
        r[int(CodeTable::GoodsClasses)] = goodsAttribute("class");
        r[int(CodeTable::Grades)] = goodsAttribute("color");
        r[int(CodeTable::Sizes)] = goodsAttribute("cc");
        r[int(CodeTable::Brands)] = goodsAttribute("company");
        return r;
    }();
    return refs.at(int(t));
}

// Counts the rows naming the code without regard to case, merging references that share a label.
// For a brand found in two unposted line tables with 2 and 3 lines, the result is one entry with
// count 5.
QVector<CodeUse> CodeUses(Db& db, CodeTable t, const QString& name)
{
    QVector<CodeUse> uses;
    const QStringList tables = db.tableNames();
    for (const CodeReference& r : CodeReferencesOf(t)) {
        if (!tables.contains(r.table, Qt::CaseInsensitive))
            continue;  // a file that lacks a staging table
        const int n = db.scalar(QStringLiteral("select count(*) from %1 where %2=:a collate nocase").arg(r.table, r.column),
                                {{QStringLiteral(":a"), name}})
                          .toInt();
        if (n == 0)
            continue;
        auto same = std::find_if(uses.begin(), uses.end(), [&](const CodeUse& u) { return u.what == r.what; });
        if (same != uses.end())
            same->count += n;
        else
            uses.push_back({r.what, n});
    }
    return uses;
}

bool CodeExists(Db& db, CodeTable t, const QString& name)
{
    return rowId(db, CodeTableOf(t), name) != 0;
}

// The remark of the first row by ID, or empty when none.
QString CodeRemark(Db& db, CodeTable t, const QString& name)
{
    const CodeTableInfo& i = CodeTableOf(t);
    Query q(db, QStringLiteral("select bz from %1 where %2=:a order by ID").arg(i.table, i.column));
    q.bind(QStringLiteral(":a"), name).exec();
    return q.next() ? q.str(QStringLiteral("bz")) : QString();
}

// Direct children only, matched on parentname as bound, in ID order.
QStringList CodeChildren(Db& db, CodeTable t, const QString& name)
{
    const CodeTableInfo& i = CodeTableOf(t);
    Query q(db, QStringLiteral("select %1 from %2 where parentname=:a order by ID").arg(i.column, i.table));
    q.bind(QStringLiteral(":a"), name).exec();
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

// A parenthesised recursive query that lists the node and every descendant. It is used as "select
// n from <it> as tree", with :node bound unless another expression is passed.
QString CodeSubtreeSelect(CodeTable t, const QString& param)
{
    const CodeTableInfo& i = CodeTableOf(t);
    const QString p = param.isEmpty() ? QStringLiteral(":node") : param;
    // union (not union all) ends the walk should old data hold a parent loop; the names
    // compare ignoring letter case, as the columns do.
    return QStringLiteral("(with recursive sub(n) as (select %1 collate nocase union select c.%2 from %3 c join sub on c.parentname=sub.n) "
                          "select n from sub)")
        .arg(p, i.column, i.table);
}

// The result includes the node itself.
QStringList CodeSubtree(Db& db, CodeTable t, const QString& name)
{
    Query q(db, QStringLiteral("select n from ") + CodeSubtreeSelect(t) + QStringLiteral(" as tree"));
    q.bind(QStringLiteral(":node"), name).exec();
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

// True for Added, RootAllCreated, ChildNameTaken, ParentMissing, Modified and ModifyNameTaken.
bool CodeEditResult::disarms() const
{
    switch (status) {
    case CodeEdit::Added:
    case CodeEdit::RootAllCreated:
    case CodeEdit::ChildNameTaken:
    case CodeEdit::ParentMissing:
    case CodeEdit::Modified:
    case CodeEdit::ModifyNameTaken:
        return true;
    default:
        return false;
    }
}

// The same outcomes as disarms, except Modified.
bool CodeEditResult::clearsParent() const
{
    switch (status) {
    case CodeEdit::Added:
    case CodeEdit::RootAllCreated:
    case CodeEdit::ChildNameTaken:
    case CodeEdit::ParentMissing:
    case CodeEdit::ModifyNameTaken:
        return true;
    default:
        return false;
    }
}

namespace {

// The rows of the references `which` takes that name `from` name `to` instead (a search code
// made from the name made anew). Tables a file lacks are passed over.
void pointReferences(Db& db, CodeTable t, const QString& from, const QString& to,
                     const std::function<bool(const CodeReference&)>& which)
{
    // Bound for every update: :a is the new name, :old the old one.
    const Params p{{QStringLiteral(":a"), to}, {QStringLiteral(":old"), from}};
    const QStringList tables = db.tableNames();
    for (const CodeReference& r : CodeReferencesOf(t)) {
        if (!which(r) || !tables.contains(r.table, Qt::CaseInsensitive))
            continue;
        // A reference with a search code column gets the pinyin initials of the new name as well.
        if (r.pinyin.isEmpty()) {
            // The old name matches without case, so rows spelling it in another case move too.
            db.exec(QStringLiteral("update %1 set %2=:a where %2=:old collate nocase").arg(r.table, r.column), p);
        } else {
            Params pp = p;
            pp << std::pair{QStringLiteral(":pym"), QVariant(PinyinInitials(to))};
            db.exec(QStringLiteral("update %1 set %2=:a,%3=:pym where %2=:old collate nocase").arg(r.table, r.column, r.pinyin),
                    pp);
        }
    }
}

// The stock of the warehouse parent that a node put under it would leave in a group: none
// where the parent is a group already (its stock, if any, was left there before) or holds
// nothing.
std::optional<HeldStock> stockLeftInGroup(Db& db, CodeTable t, const QString& parent)
{
    // Only warehouses. A parent that is a group already has its stock refused elsewhere, so it
    // reports nothing here.
    if (t != CodeTable::Warehouses || IsWarehouseGroup(db, parent))
        return std::nullopt;
    return StockHeldBy(db, parent);
}

}  // namespace

// Runs the add in its own transaction and commits only when the result reports a change; a refusal
// writes nothing. Parents holding stock are refused outright.
CodeEditResult AddCodeNode(Db& db, CodeTable t, const QString& name, const QString& parent, const QString& remark,
                           NoParent noParent)
{
    Transaction tr(db);
    const CodeEditResult r = AddCodeNodeIn(db, t, name, parent, remark, noParent, HeldStockAdd::Refused);
    if (r.changed())
        tr.commit();
    return r;
}

// The caller's transaction must be open. On an empty table, the first call only creates the
// root-all row and ignores the name, so the caller adds again. The name is checked before the
// parent, so a taken name is reported first.
CodeEditResult AddCodeNodeIn(Db& db, CodeTable t, const QString& name, const QString& parent, const QString& remark,
                             NoParent noParent, HeldStockAdd held)
{
    const CodeTableInfo& i = CodeTableOf(t);
    RequireTransaction(db, i.caption);
    if (!db.scalar(QStringLiteral("select 1 from %1 limit 1").arg(i.table)).isValid()) {
        db.exec(QStringLiteral("insert into %1(%2,parentname,IsBase) values(:a,'',1)").arg(i.table, i.column),
                {{QStringLiteral(":a"), CodeRootName()}});
        return {CodeEdit::RootAllCreated, QString()};
    }
    const QString n = name.trimmed();
    if (n.isEmpty())
        return {CodeEdit::EmptyName, i.emptyName};
    const bool root = namesRoot(parent);
    if (rowId(db, i, n) != 0)
        return root ? CodeEditResult{CodeEdit::RootNameTaken, i.rootTaken}
                    : CodeEditResult{CodeEdit::ChildNameTaken, i.childTaken};
    if (!root && rowId(db, i, parent) == 0)
        return {CodeEdit::ParentMissing, QStringLiteral("该上级不存在！！请查阅后重新输入")};
    QString storedParent = root ? QString(QLatin1String("")) : parent.trimmed();
    // With Refused, returns the refusal together with a question offering to move the parent's
    // stock. A caller passing another HeldStockAdd value lets the add go on.
    if (!root && held == HeldStockAdd::Refused) {
        if (const std::optional<HeldStock> s = stockLeftInGroup(db, t, storedParent))
            return {CodeEdit::ParentHoldsStock,
                    QStringLiteral("未新增【%1】：【%2】还有库存（%3），在它下面新增仓库会使它成为仓库分类；"
                                   "请把这些库存移到新仓库，或先用移库调拨移到别的仓库")
                        .arg(n, storedParent, HeldStockText(*s)),
                    QStringLiteral("【%2】的库存（%3）将用移库调拨全部移到新仓库【%1】，是否继续？")
                        .arg(n, storedParent, HeldStockText(*s))};
    }
    // A root request under NoParent::UnderAll is stored as a non-base child of the root-all row.
    bool base = root;
    if (root && noParent == NoParent::UnderAll) {
        storedParent = CodeRootName();
        base = false;
    }
    // The first warehouse under a warehouse takes its place: the lines not yet posted that
    // name it (documents, the tills' carts and held bills) go with its stock, which would
    // otherwise sell from a group that holds nothing.
    const bool takesParentsPlace = t == CodeTable::Warehouses && !base && !IsWarehouseGroup(db, storedParent);
    // takesParentsPlace is read before this insert: once the row is in, the parent has a node
    // under it, and IsWarehouseGroup would be true.
    db.exec(QStringLiteral("insert into %1(%2,parentname,IsBase,bz) values(:a,:p,:b,:z)").arg(i.table, i.column),
            {{QStringLiteral(":a"), n},
             {QStringLiteral(":p"), storedParent},
             {QStringLiteral(":b"), base ? 1 : 0},
             {QStringLiteral(":z"), remark.trimmed()}});
    // Only Work references move, so posted bills and stock rows keep naming the parent.
    if (takesParentsPlace)
        pointReferences(db, t, storedParent, n, [](const CodeReference& r) { return r.kind == CodeReference::Work; });
    return {CodeEdit::Added, QString()};
}

// Cheap name checks run before the transaction. Each refusal returns without commit. With a parent
// given, the row becomes a non-base child; otherwise it becomes a base root with a null
// parentname, where AddCodeNodeIn stores an empty one.
CodeEditResult ModifyCodeNode(Db& db, CodeTable t, const QString& oldName, const QString& name,
                              const QString& parent, const QString& remark)
{
    const CodeTableInfo& i = CodeTableOf(t);
    const CodeEditResult nothing{CodeEdit::NothingToModify, QStringLiteral("请选择将要修改的分类!谢谢!!")};
    const QString n = name.trimmed();
    const QString old = oldName.trimmed();
    if (n.isEmpty() || old.isEmpty())
        return nothing;
    if (!namesRoot(parent) && fold(parent.trimmed()) == fold(old))
        return {CodeEdit::OwnParent, QStringLiteral("不能修改自身为自身的子类！！")};

    // The root-all row may have its remark or parent changed, but not its name.
    if (fold(old) == fold(CodeRootName()) && n != old)
        return {CodeEdit::RenameRoot, QStringLiteral("对不起! 不能修改[全部]的名称！")};

    Transaction tr(db);
    const int id = rowId(db, i, old);
    if (id == 0)
        return nothing;
    if (n != old) {
        // The ID filter lets a rename that only changes letter case pass, since the column
        // compares without case and would otherwise find the row itself.
        const QVariant other = db.scalar(QStringLiteral("select ID from %1 where %2=:a and ID<>:id").arg(i.table, i.column),
                                         {{QStringLiteral(":a"), n}, {QStringLiteral(":id"), id}});
        if (other.isValid())
            return {CodeEdit::ModifyNameTaken, i.modifyTaken};
    }
    if (!namesRoot(parent)) {
        if (rowId(db, i, parent) == 0)
            return {CodeEdit::ModifyParentMissing, QStringLiteral("所修改的上级不存在！！请查阅后重新输入")};
        // The subtree includes old itself, but OwnParent has already refused that case.
        for (const QString& d : CodeSubtree(db, t, old)) {
            if (fold(d) == fold(parent))
                return {CodeEdit::UnderDescendant, QStringLiteral("不能把分类移到它自己的下级分类之下！！")};
        }
        // Unlike the add, no offer to move the stock is made here.
        if (const std::optional<HeldStock> s = stockLeftInGroup(db, t, parent.trimmed()))
            return {CodeEdit::ParentHoldsStock, QStringLiteral("【%1】还有库存（%2），不能把仓库放到它下面；请先用移库调拨把它的库存移到别的仓库")
                                                    .arg(parent.trimmed(), HeldStockText(*s))};
        db.exec(QStringLiteral("update %1 set IsBase=0,parentname=:p,%2=:a,bz=:z where ID=:id").arg(i.table, i.column),
                {{QStringLiteral(":p"), parent},
                 {QStringLiteral(":a"), n},
                 {QStringLiteral(":z"), remark.trimmed()},
                 {QStringLiteral(":id"), id}});
    } else {
        db.exec(QStringLiteral("update %1 set IsBase=1,parentname=null,%2=:a,bz=:z where ID=:id").arg(i.table, i.column),
                {{QStringLiteral(":a"), n}, {QStringLiteral(":z"), remark.trimmed()}, {QStringLiteral(":id"), id}});
    }
    if (n != old) {
        // Direct children follow the new name; deeper rows name their own parents and need no
        // change.
        db.exec(QStringLiteral("update %1 set parentname=:a where parentname=:old").arg(i.table),
                {{QStringLiteral(":a"), n}, {QStringLiteral(":old"), old}});
        // Stock, work and master data rows follow the rename; posted bills keep the old name.
        pointReferences(db, t, old, n, [](const CodeReference& r) { return r.kind != CodeReference::Posted; });
    }
    tr.commit();
    return {CodeEdit::Modified, QString()};
}

// Checks run in order: children, the root-all row, then every reference. Only a code nothing names
// is deleted.
CodeEditResult DeleteCodeNode(Db& db, CodeTable t, const QString& name)
{
    const CodeTableInfo& i = CodeTableOf(t);
    const QString n = name.trimmed();
    if (n.isEmpty())
        return {CodeEdit::NothingToDelete, QStringLiteral("\r请选择将要删除的分类！")};
    Transaction tr(db);
    if (!CodeChildren(db, t, n).isEmpty())
        return {CodeEdit::HasChildren, QStringLiteral("对不起! 不能删除含有子类的分类！")};
    if (fold(n) == fold(CodeRootName()))
        return {CodeEdit::DeleteRoot, QStringLiteral("对不起! 不能删除[全部]！")};
    const QVector<CodeUse> uses = CodeUses(db, t, n);
    if (!uses.isEmpty()) {
        QStringList parts;
        for (const CodeUse& u : uses)
            parts << u.what + QString::number(u.count) + QStringLiteral("条");
        return {CodeEdit::InUse, QStringLiteral("对不起! %1[%2]还在使用，不能删除：%3。")
                                     .arg(i.noun, n, parts.join(QStringLiteral("、")))};
    }
    // No row deleted means the code vanished after the checks, for example through another
    // session.
    if (db.exec(QStringLiteral("delete from %1 where %2=:a").arg(i.table, i.column), {{QStringLiteral(":a"), n}}) == 0)
        return {CodeEdit::Gone, QStringLiteral("\r该分类已经不存在！")};
    tr.commit();
    return {CodeEdit::Deleted, QStringLiteral("\r删除成功")};
}

}  // namespace syt
