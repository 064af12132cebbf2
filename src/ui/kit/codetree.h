#pragma once
// The code-tree editor: a tree of one code table (departments, warehouses, partner
// classes, goods classes, grades, sizes, brands) with its edit panel below it. The
// category editor Tt_flwh is this component with a 选择 button; the employee, goods,
// stock and partner lists embed it below their own trees.
//
//     auto* tree = new CodeTreeEditor(this);
//     tree->setTable(CodeTable::Departments);
//     tree->modifyButton()->setObjectName("btn18");            // the host's control names
//     tree->setLabels("分类名称", "上级分类", "备注");
//     connect(tree, &CodeTreeEditor::nodeShown, this, [this](const QString& n) { filter(n); });
//     connect(tree, &CodeTreeEditor::treeChanged, this, [this] { reload(); });
//     tree->rebuild();
//
// 新增 and 修改 are two-state buttons: the first press arms them (caption "保存", red, boxes
// writable, focus in the name box), the second saves through core/masterdata/codetree.h.
// Arming 新增 with a group or a top node selected puts it in the parent box: the new node
// goes under it (beside a selected leaf, whose parent the box shows already).
// Every message goes through Msg. 删除 deletes the selected node. A rename carries to the
// rows that name the node and a node in use is not deleted (core/masterdata/codetree.h). A
// warehouse added under one that holds stock asks first whether that stock moves into it
// (a transfer in the add's transaction, AddWarehouseTakingStock); no is the refusal.

#include "core/masterdata/codetree.h"

#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QHBoxLayout;
class QTreeWidget;
class QTreeWidgetItem;

namespace syt::ui {

class CodeTreeEditor : public QWidget {
    Q_OBJECT
public:
    explicit CodeTreeEditor(QWidget* parent = nullptr);

    // The table shown; none shows an empty tree and the buttons change nothing. Also sets
    // the panel's labels to the table's.
    void setTable(std::optional<CodeTable> table);
    std::optional<CodeTable> table() const { return m_table; }

    // Reads the table afresh and shows it (fully expanded unless switched off); the edit
    // boxes become read-only. An armed button stays armed. A database error is shown and
    // leaves the tree empty.
    void rebuild();
    // The partner and stock lists show their trees collapsed.
    void setExpandOnRebuild(bool on) { m_expand = on; }
    // Where an add without a parent puts the node (the partner list: under "全部").
    void setNoParent(NoParent where) { m_noParent = where; }

    // The selected node's text, empty when no node is selected.
    QString selectedName() const;
    // Selects the node and shows it as a click would; false when there is no such node.
    bool selectNode(const QString& name);
    QTreeWidgetItem* findNode(const QString& name) const;

    // The host's own label texts (the table's are set by setTable).
    void setLabels(const QString& name, const QString& parent, const QString& remark);

    // 新增, 修改 and 删除 act only for a user holding the table's right (CodeTableRight); the
    // guard runs after that check: returning false ignores the press.
    void setEditGuard(std::function<bool()> guard) { m_guard = std::move(guard); }

    // The three buttons, as a click runs them.
    void addClick();
    void modifyClick();
    void deleteClick();
    bool addArmed() const { return m_addArmed; }
    bool modifyArmed() const { return m_modifyArmed; }

    // Controls, named tv1, pnl19 (the panel), edt11, edt17, edt18, lbl11, lbl17, lbl18,
    // btn1, btn2, btn3; hosts rename them to their own names.
    QTreeWidget* tree() const { return m_tree; }
    QWidget* panel() const { return m_panel; }
    QLineEdit* nameBox() const { return m_name; }
    QLineEdit* parentBox() const { return m_parent; }
    QLineEdit* remarkBox() const { return m_remark; }
    QLabel* nameLabel() const { return m_nameLabel; }
    QLabel* parentLabel() const { return m_parentLabel; }
    QLabel* remarkLabel() const { return m_remarkLabel; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* modifyButton() const { return m_modify; }
    QPushButton* deleteButton() const { return m_delete; }
    // The panel's button row; hosts append their own buttons (退出).
    QHBoxLayout* buttonRow() const { return m_buttons; }

Q_SIGNALS:
    // A node was clicked (or reached with the keys) and its name, parent and remark are in
    // the boxes.
    void nodeShown(const QString& name);
    // Double click or Enter in the tree; name is the selected node's text, empty when none.
    void nodeActivated(const QString& name);
    // An add, modify or delete was stored; the tree has been rebuilt.
    void treeChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool editAllowed();
    void showNode(QTreeWidgetItem* item);
    void setEditable(bool on);
    void arm(QPushButton* b, bool on);
    // Shows the result's message, applies it to the buttons and boxes; true when stored.
    bool apply(const CodeEditResult& r, QPushButton* button);

    std::optional<CodeTable> m_table;
    std::function<bool()> m_guard;
    QTreeWidget* m_tree = nullptr;
    QWidget* m_panel = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_parent = nullptr;
    QLineEdit* m_remark = nullptr;
    QLabel* m_nameLabel = nullptr;
    QLabel* m_parentLabel = nullptr;
    QLabel* m_remarkLabel = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_modify = nullptr;
    QPushButton* m_delete = nullptr;
    QHBoxLayout* m_buttons = nullptr;
    bool m_addArmed = false;
    bool m_modifyArmed = false;
    bool m_building = false;
    bool m_expand = true;
    NoParent m_noParent = NoParent::Root;
    QString m_oldName;  // the node being modified, from the arming press
};

}  // namespace syt::ui
