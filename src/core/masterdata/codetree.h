#pragma once
// The seven code tables that share one tree shape (name column, parentname, IsBase, bz):
// departments, warehouses, partner classes, goods classes, grades, sizes and brands.
// A node's children are the rows whose parentname is its name; "全部" is the top node and
// is never renamed nor deleted. Names are unique within a table and every lookup ignores
// letter case.
//
// Other tables refer to a node by its name (goods by class, brand, size and grade, stock
// rows and document lines by warehouse, partners by class, employees and contacts by
// department). A rename carries the new name to every such row but posted documents, in
// the same transaction; a node still in use cannot be deleted.

#include "core/data/db.h"
#include "core/shell/rights.h"
#include "core/shell/session.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace syt {

enum class CodeTable { Departments, Warehouses, PartnerClasses, GoodsClasses, Grades, Sizes, Brands };

// Texts and names of one table.
struct CodeTableInfo {
    QString table;        // t_bmfl
    QString column;       // bmmc
    QString caption;      // screen caption, "部门维护"
    QString nameLabel;    // "部门名称"
    QString parentLabel;  // "上级部门名称"
    QString remarkLabel;  // "备注" ("等级代码" for grades)
    QString nodePrefix;   // shown before the selected node: "您当前操作的部门是："
    // Refusals of an add: empty name, root name taken, child name taken; of a modify:
    // name taken.
    QString emptyName;
    QString rootTaken;
    QString childTaken;
    QString modifyTaken;
    QString noun;  // what a node is, for messages: "仓库"
};

const CodeTableInfo& CodeTableOf(CodeTable t);
const QVector<CodeTable>& AllCodeTables();

// The top node of every table.
inline QString CodeRootName() { return QStringLiteral("全部"); }

// The open modes of the category editor: which table it shows and what a choice is for.
enum class CategoryEditorMode {
    EmployeeDepartment = 1,  // employee editor 部门
    Warehouses = 2,          // menu 仓库维护: maintenance only
    PartnerClass = 3,        // partner editor 类别
    ContactDepartment = 4,   // partner contact editor 部门
    GoodsClass = 5,          // goods editor 分类
    BuyRkStore = 6,
    BuyThStore = 7,
    GoodsStore = 8,  // goods editor 存放仓库
    SaleCkStore = 9,
    SaleThStore = 10,
    CheckCkStore = 11,
    CheckRkStore = 12,
    SaleLsThStore = 13,
    YdRkStore = 14,
    YdCkStore = 15,
    TransferSourceStore = 16,
    TransferTargetStore = 17,
    GoodsGrade = 18,
    GoodsSize = 19,
    GoodsBrand = 20,
    LineStore = 21,  // line editor
};

// The right that lets a user add, rename and delete nodes of the table, wherever its tree is
// shown (the menu's screen, a list's tree, a picker): 用户维护 for departments, 仓库维护,
// 客户管理 for partner classes, 商品信息 for goods classes, grades, sizes and brands.
QString CodeTableRight(CodeTable t);
// Whether the session's user may change the table. Throws DbError.
EntryCheck CheckCodeTreeMaintenance(Db& db, const Session& session, CodeTable t);

// The table of a mode; none for a value no opener uses.
std::optional<CodeTable> CodeTableOfMode(int mode);
// True when a choice is handed back to the opener (every mode but 2).
bool CategoryModePicks(int mode);
// Whether a node with nodes under it may be chosen: not where a warehouse is picked (a group
// of warehouses is none, core/posting/stock.h), but for a transfer's 调出仓库, the way out
// for stock booked into a group.
bool CategoryModeTakesGroups(int mode);
// The warehouse a warehouse picker of this mode chose last on this computer (config.ini,
// [FLWH] CANGKU<mode>), where it opens next time; empty when none, or not a warehouse mode.
QString LastPickedWarehouse(int mode);
void RememberPickedWarehouse(int mode, const QString& name);

// Warehouses and groups. A node of the warehouse tree with a node under it is a group: it
// only gathers the warehouses below it ("全部" over the others), and stock is booked into
// warehouses alone (core/posting/stock.h); a lone "全部" is a warehouse. A row naming itself
// as its parent (old data) does not make it a group.
// The condition that the t_store_info row aliased `alias` has a node under it.
QString WarehouseHasNodesUnder(const QString& alias);
// The condition that the name bound to param (or a column) names a group. One statement.
QString WarehouseGroupCondition(const QString& param);
bool IsWarehouseGroup(Db& db, const QString& name);
// The one line that refuses a line out of a group's stock, in the stock pickers and the
// postings: "【全部】是仓库分类，其库存请先用移库调拨移到具体仓库".
QString GroupStockRefusal(const QString& group);
// The line that refuses stock or value booked into a group: "【全部】是仓库分类，不能记入库存，
// 请选择具体的仓库".
QString GroupBookingRefusal(const QString& group);

// The stock a warehouse holds: its t_store rows with a quantity, or with a value of a cent or
// more (the traces that moves which cancelled leave behind are none), counted and added up.
struct HeldStock {
    QString store;
    int goods = 0;
    double quantity = 0;
    double value = 0;
};
// The condition that the t_store row aliased `alias` holds stock.
QString HoldsStockCondition(const QString& alias);
// None when the warehouse holds nothing. One statement.
std::optional<HeldStock> StockHeldBy(Db& db, const QString& store);
// Every group of the warehouse tree that holds stock, in the table's order. One statement.
QVector<HeldStock> StockHeldByGroups(Db& db);
// What it is, in one phrase: "2种商品，数量18.00，金额200.00".
QString HeldStockText(const HeldStock& s);
// Where stock was left in groups (by an earlier release, which let a warehouse holding stock
// become one), one line per group saying what it holds and how it leaves, for the login and
// 仓库维护; empty when none. One statement.
QStringList GroupStockNotices(Db& db);

// A column outside the code table that holds node names of it.
struct CodeReference {
    enum Kind {
        MasterData,  // goods, partners, employees, contacts, import staging rows
        Stock,       // stock per warehouse
        Work,        // unposted document lines, the till's cart and held bills
        Posted,      // posted documents: they keep the name they were posted with
    };
    QString table;
    QString column;
    QString what;  // how a delete refusal names these rows: "库存记录"
    Kind kind;
    QString pinyin;  // a search-code column made from this name, refreshed by a rename
};

// Every column that refers to nodes of the table by name. A new table that stores a node's
// name adds its column here, so that renames carry into it and deletes see it.
const QVector<CodeReference>& CodeReferencesOf(CodeTable t);

// What still uses a node: one entry per kind of row (references with the same wording
// are counted together), in the order of CodeReferencesOf; empty when nothing does.
struct CodeUse {
    QString what;
    int count = 0;
};
QVector<CodeUse> CodeUses(Db& db, CodeTable t, const QString& name);

// One node of the tree as the screens show it.
struct CodeNode {
    QString name;
    QString remark;
    QVector<CodeNode> children;
};

// The whole tree: roots (IsBase = 1) in the table's order, each with its children; siblings
// below a node appear newest first. Rows that hang under no root are left out, and a
// parent loop in old data is cut where it closes.
QVector<CodeNode> LoadCodeTree(Db& db, CodeTable t);

// Whether a row of that name exists (letter case ignored), and its remark.
bool CodeExists(Db& db, CodeTable t, const QString& name);
QString CodeRemark(Db& db, CodeTable t, const QString& name);
// Names of the rows whose parentname is name.
QStringList CodeChildren(Db& db, CodeTable t, const QString& name);

// A node and all its descendants, the node first, for class and department filters.
QStringList CodeSubtree(Db& db, CodeTable t, const QString& name);
// The same as a subquery for "column in (...)": a recursive common table expression over
// the table whose seed is the bound parameter param (":node" when empty). The names never
// enter the SQL text.
//     "select * from t_user_info where bm in " + CodeSubtreeSelect(CodeTable::Departments)
QString CodeSubtreeSelect(CodeTable t, const QString& param = QString());

// What an add, modify or delete came to. Refusals write nothing.
enum class CodeEdit {
    Added,
    RootAllCreated,   // the table was empty: only "全部" was stored, the typed name was not
    EmptyName,        // add: no name
    RootNameTaken,    // add as root: name in use
    ChildNameTaken,   // add as child: name in use
    ParentMissing,    // add: the parent is not in the table
    ParentHoldsStock, // add or modify: the parent is a warehouse that holds stock, which would
                      // be left in a group
    Modified,
    NothingToModify,  // modify: no name, or the node to modify is not in the table
    OwnParent,        // modify: the node named as its own parent
    UnderDescendant,  // modify: the node moved under one of its own descendants
    ModifyNameTaken,  // modify: the new name is in use
    ModifyParentMissing,
    RenameRoot,       // modify: "全部" keeps its name
    Deleted,
    NothingToDelete,  // delete: no node selected
    HasChildren,
    DeleteRoot,  // delete: "全部"
    InUse,       // delete: rows elsewhere still carry the name (the message names them)
    Gone,        // delete: the node is no longer in the table
};

struct CodeEditResult {
    CodeEdit status;
    QString message;  // the box to show; empty for a silent outcome
    // ParentHoldsStock of an add: whether to add it all the same, moving that stock into the
    // new warehouse (one line saying what moves; AddWarehouseTakingStock,
    // core/stock/transfer.h). The message is the refusal for the answer no.
    QString question;

    bool changed() const { return status == CodeEdit::Added || status == CodeEdit::RootAllCreated
                                  || status == CodeEdit::Modified || status == CodeEdit::Deleted; }
    // The two-state button returns to its first state (else it stays armed for a retry).
    bool disarms() const;
    // The parent box is emptied.
    bool clearsParent() const;
};

// Where an add without a parent puts the node.
enum class NoParent {
    Root,       // a root of its own (the category editor)
    UnderAll,   // a child of "全部" (the partner list's class panel)
};

// Add. parent empty, blank or exactly "无" means no parent (see NoParent); otherwise the
// parent as typed must exist. Name, parent and remark are stored trimmed. A warehouse under
// a warehouse that holds stock is refused (ParentHoldsStock): the stock would be left in a
// group, where no document but a transfer takes it. A warehouse added under a warehouse
// takes its place: the lines not yet posted that name the parent (the Work references:
// documents, the tills' carts, held bills) name the new one, in the same transaction.
CodeEditResult AddCodeNode(Db& db, CodeTable t, const QString& name, const QString& parent, const QString& remark,
                           NoParent noParent = NoParent::Root);
// What an add does with the stock of a warehouse parent: refuses it (as AddCodeNode), or
// leaves it for the caller, who moves it within the same transaction.
enum class HeldStockAdd { Refused, LeftToCaller };
// The same inside the caller's transaction (RequireTransaction); nothing is written where it
// refuses.
CodeEditResult AddCodeNodeIn(Db& db, CodeTable t, const QString& name, const QString& parent, const QString& remark,
                             NoParent noParent, HeldStockAdd held);

// Modify the node oldName: new name, parent (as for an add, no parent making a root) and
// remark. A rename also renames the parent reference of the direct children and every row
// of CodeReferencesOf but the posted ones, all in one transaction. The node may not become
// its own parent nor move under one of its descendants, nor a warehouse's under one that
// holds stock (ParentHoldsStock); "全部" keeps its name.
CodeEditResult ModifyCodeNode(Db& db, CodeTable t, const QString& oldName, const QString& name,
                              const QString& parent, const QString& remark);

// Delete the node name (the selected one). Refused for "全部", for a node with children,
// for a node that CodeUses finds in use, and when nothing is selected.
CodeEditResult DeleteCodeNode(Db& db, CodeTable t, const QString& name);

}  // namespace syt
