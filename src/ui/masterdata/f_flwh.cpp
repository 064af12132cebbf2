/*
 * A category editor and picker dialog built around a CodeTreeEditor. The constructor maps the mode
 * to a code table; FormShow binds that table, rebuilds the tree and, for warehouse pickers, puts
 * the focus on a start node. choose runs from the button or from node activation. It writes the
 * selected name into the editor's name box, keeps the trimmed name in m_chosen, records it as last
 * picked, and closes accepted or rejected. In warehouse maintenance a red label lists the group
 * stock notices, refreshed on each treeChanged.
 */
#include "ui/masterdata/f_flwh.h"

#include "ui/kit/codetree.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace syt::ui {

// CodeTableOfMode may give no table. In that case FormShow binds none, and the node label is never
// shown.
Tt_flwh::Tt_flwh(int mode, QWidget* parent) : Tt_base_1(parent), m_mode(mode), m_table(CodeTableOfMode(mode))
{
    setObjectName(QStringLiteral("t_flwh"));
    setWindowTitle(QStringLiteral("分类维护"));

    m_shown = new QLabel(this);
    m_shown->setObjectName(QStringLiteral("lbl1"));
    m_shown->setVisible(false);
    m_groupStock = new QLabel(this);
    m_groupStock->setObjectName(QStringLiteral("lblGroupStock"));
    m_groupStock->setWordWrap(true);
    m_groupStock->setStyleSheet(QStringLiteral("color: #b00000;"));
    m_groupStock->setVisible(false);
    m_choose = new QPushButton(QStringLiteral("选择"), this);
    m_choose->setObjectName(QStringLiteral("btn5"));
    m_choose->setAutoDefault(false);

    m_editor = new CodeTreeEditor(this);
    m_editor->setObjectName(QStringLiteral("codetree"));
    // The quit button is parented to the editor's panel and added to its button row, so it sits
    // among the tree's own buttons.
    m_quit = new QPushButton(QStringLiteral("退出(Esc)"), m_editor->panel());
    m_quit->setObjectName(QStringLiteral("btn4"));
    m_quit->setAutoDefault(false);
    m_editor->buttonRow()->addWidget(m_quit);

    auto* bar = new QHBoxLayout;
    bar->addWidget(m_shown, 1);
    bar->addWidget(m_choose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_groupStock);
    layout->addWidget(m_editor, 1);

    connect(m_choose, &QPushButton::clicked, this, &Tt_flwh::choose);
    connect(m_quit, &QPushButton::clicked, this, &QDialog::close);
    // Activating a node takes the same path as the 选择 button.
    connect(m_editor, &CodeTreeEditor::nodeActivated, this, [this] { choose(); });
    connect(m_editor, &CodeTreeEditor::treeChanged, this, &Tt_flwh::showGroupStock);
    connect(m_editor, &CodeTreeEditor::nodeShown, this, [this](const QString& name) {
        if (!m_table)
            return;
        // The label shows the table's node prefix in front of the node's name.
        m_shown->setText(CodeTableOf(*m_table).nodePrefix + name);
        m_shown->setVisible(true);
    });
}

namespace {

// The first node without nodes under it, in the tree's order.
QTreeWidgetItem* firstLeaf(QTreeWidgetItem* item)
{
    // Follows the first child downwards. For A > A1 > A1a it returns A1a, and a null item gives
    // null.
    while (item && item->childCount() > 0)
        item = item->child(0);
    return item;
}

}  // namespace

void Tt_flwh::FormShow()
{
    if (m_table) {
        setWindowTitle(CodeTableOf(*m_table).caption);
        m_editor->setTable(m_table);
    }
    m_editor->rebuild();
    showGroupStock();
    // The start node is only set for the warehouse table in modes that pick.
    if (m_table == CodeTable::Warehouses && CategoryModePicks(m_mode))
        startOnWarehouse();
}

void Tt_flwh::showGroupStock()
{
    // Only the Warehouses mode shows notices; warehouse pickers with the same table skip this.
    if (m_mode != int(CategoryEditorMode::Warehouses))
        return;
    QStringList notices;
    Guarded(this, [&notices] { notices = GroupStockNotices(Db::main()); });
    // One notice per line; the label hides again when the list comes back empty.
    m_groupStock->setText(notices.join(u'\n'));
    m_groupStock->setVisible(!notices.isEmpty());
}

void Tt_flwh::startOnWarehouse()
{
    // Ready for the keys: the tree has the focus on the warehouse chosen last, else on the
    // first one, so that Enter chooses it and the arrows move from there.
    QTreeWidget* tree = m_editor->tree();
    QTreeWidgetItem* start = nullptr;
    QString last;
    Guarded(this, [this, &last] { last = LastPickedWarehouse(m_mode); });
    if (!last.isEmpty())
        start = m_editor->findNode(last);
    // A remembered group node is dropped unless the mode takes groups, so the start falls back to
    // the first leaf.
    if (start && start->childCount() > 0 && !CategoryModeTakesGroups(m_mode))
        start = nullptr;
    if (!start)
        start = firstLeaf(tree->topLevelItem(0));
    // An empty tree yields no start node, and nothing is selected.
    if (start)
        m_editor->selectNode(start->text(0));
    tree->setFocus();
}

void Tt_flwh::choose()
{
    if (!CategoryModePicks(m_mode))
        return;  // maintenance only
    const QList<QTreeWidgetItem*> selected = m_editor->tree()->selectedItems();
    // A group is refused only when the selected node has children and the mode takes no groups;
    // the dialog then stays open.
    if (!selected.isEmpty() && selected.first()->childCount() > 0 && !CategoryModeTakesGroups(m_mode)) {
        ShowMessage(QStringLiteral("请选择具体的仓库"), this);
        m_editor->tree()->setFocus();
        return;
    }
    const QString name = m_editor->selectedName();
    if (!name.isEmpty()) {
        m_editor->nameBox()->setText(name);
        // m_chosen is only set when a name is selected. Without one it keeps any earlier value,
        // and the dialog closes as Rejected when that is empty too.
        m_chosen = name.trimmed();
        Guarded(this, [this] { RememberPickedWarehouse(m_mode, *m_chosen); });
    }
    done(m_chosen ? QDialog::Accepted : QDialog::Rejected);
}

// chosen() is read after the modal run ends. It holds the trimmed name, or nothing when the picker
// closed without a choice.
std::optional<QString> PickCategory(CategoryEditorMode mode, QWidget* opener)
{
    Tt_flwh f(mode, opener);
    OpenModal(f);
    return f.chosen();
}

}  // namespace syt::ui
