/*
 * Shows one code table as a tree and edits it through a panel of three boxes and three buttons.
 * rebuild loads the nodes from the database; showNode fills the boxes from a clicked or
 * key-reached node and fetches its remark. Each button passes editAllowed before calling the core
 * add, modify or delete function, and apply handles the CodeEditResult: it shows the message,
 * disarms the button and, when something was stored, rebuilds the tree and emits treeChanged.
 * m_building mutes the selection-change handler while the code itself moves the current item, so
 * each user action shows a node once.
 */
#include "ui/kit/codetree.h"

#include "core/stock/transfer.h"
#include "ui/kit/msg.h"
#include "ui/kit/widgetutil.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace syt::ui {

namespace {

// Depth-first, keeping each level's order from CodeNode.children.
void addNodes(QTreeWidgetItem* parent, const QVector<CodeNode>& nodes)
{
    for (const CodeNode& n : nodes) {
        auto* item = new QTreeWidgetItem(parent, {n.name});
        addNodes(item, n.children);
    }
}

// Pre-order search of item and everything below it; folded must already be case-folded. The first
// match wins, so of two nodes named alike the one earlier in tree order is found.
QTreeWidgetItem* findIn(QTreeWidgetItem* item, const QString& folded)
{
    if (item->text(0).toCaseFolded() == folded)
        return item;
    for (int i = 0; i < item->childCount(); ++i) {
        if (QTreeWidgetItem* f = findIn(item->child(i), folded))
            return f;
    }
    return nullptr;
}

}  // namespace

CodeTreeEditor::CodeTreeEditor(QWidget* parent) : QWidget(parent)
{
    // Double click activates a node through eventFilter instead of expanding it. Key presses reach
    // the tree itself but mouse double clicks arrive at its viewport, hence two filters.
    m_tree = named(new QTreeWidget(this), "tv1");
    m_tree->setHeaderHidden(true);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setExpandsOnDoubleClick(false);
    m_tree->installEventFilter(this);
    m_tree->viewport()->installEventFilter(this);

    m_panel = named(new QWidget(this), "pnl19");
    m_name = named(new QLineEdit(m_panel), "edt11");
    m_parent = named(new QLineEdit(m_panel), "edt17");
    m_remark = named(new QLineEdit(m_panel), "edt18");
    m_nameLabel = named(new QLabel(QStringLiteral("分类名称"), m_panel), "lbl11");
    m_parentLabel = named(new QLabel(QStringLiteral("上级分类名称"), m_panel), "lbl17");
    m_remarkLabel = named(new QLabel(QStringLiteral("备注"), m_panel), "lbl18");
    m_add = named(new QPushButton(QStringLiteral("新增"), m_panel), "btn1");
    m_modify = named(new QPushButton(QStringLiteral("修改"), m_panel), "btn2");
    m_delete = named(new QPushButton(QStringLiteral("删除"), m_panel), "btn3");
    // Keeps Enter in a host dialog from pressing these buttons.
    for (QPushButton* b : {m_add, m_modify, m_delete})
        b->setAutoDefault(false);

    auto* form = new QGridLayout;
    form->addWidget(m_nameLabel, 0, 0);
    form->addWidget(m_name, 0, 1);
    form->addWidget(m_parentLabel, 1, 0);
    form->addWidget(m_parent, 1, 1);
    form->addWidget(m_remarkLabel, 2, 0);
    form->addWidget(m_remark, 2, 1);
    m_buttons = new QHBoxLayout;
    m_buttons->addWidget(m_add);
    m_buttons->addWidget(m_modify);
    m_buttons->addWidget(m_delete);
    m_buttons->addStretch();
    auto* panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(0, 4, 0, 0);
    panelLayout->addLayout(form);
    panelLayout->addLayout(m_buttons);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tree, 1);
    layout->addWidget(m_panel);

    // Boxes start read-only; a 新增 or 修改 press unlocks them.
    setEditable(false);

    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { showNode(item); });
    // Skipped while m_building, so rebuild's clear and selectNode's own change show nothing by
    // themselves.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* cur) {
        // Keys move the selection too; a mouse press is shown by the click that follows.
        if (!m_building && cur && QApplication::mouseButtons() == Qt::NoButton)
            showNode(cur);
    });
    connect(m_add, &QPushButton::clicked, this, &CodeTreeEditor::addClick);
    connect(m_modify, &QPushButton::clicked, this, &CodeTreeEditor::modifyClick);
    connect(m_delete, &QPushButton::clicked, this, &CodeTreeEditor::deleteClick);
}

// An empty optional keeps the current labels.
void CodeTreeEditor::setTable(std::optional<CodeTable> table)
{
    m_table = table;
    if (table) {
        const CodeTableInfo& i = CodeTableOf(*table);
        setLabels(i.nameLabel, i.parentLabel, i.remarkLabel);
    }
}

void CodeTreeEditor::setLabels(const QString& name, const QString& parent, const QString& remark)
{
    m_nameLabel->setText(name);
    m_parentLabel->setText(parent);
    m_remarkLabel->setText(remark);
}

void CodeTreeEditor::rebuild()
{
    // m_building covers clear and load, so currentItemChanged does not show items while they are
    // replaced; the boxes keep their last text.
    m_building = true;
    m_tree->clear();
    if (m_table) {
        try {
            const QVector<CodeNode> roots = LoadCodeTree(Db::main(), *m_table);
            for (const CodeNode& n : roots) {
                auto* item = new QTreeWidgetItem(m_tree, {n.name});
                addNodes(item, n.children);
            }
        } catch (const std::exception& e) {
            // A partial load is dropped: the tree shows nothing rather than some of the nodes.
            m_tree->clear();
            ShowError(e, this);
        }
    }
    if (m_expand)
        m_tree->expandAll();
    // No current item after a rebuild, so the next key or click selects afresh; armed buttons are
    // left as they were.
    m_tree->setCurrentItem(nullptr);
    m_building = false;
    setEditable(false);
}

QString CodeTreeEditor::selectedName() const
{
    const QList<QTreeWidgetItem*> sel = m_tree->selectedItems();
    // With several selected only the first counts. With none it returns an empty string, which
    // deleteClick passes on as is.
    return sel.isEmpty() ? QString() : sel.first()->text(0);
}

QTreeWidgetItem* CodeTreeEditor::findNode(const QString& name) const
{
    // Matches regardless of case and surrounding spaces: " Shoes " finds a node shown as "SHOES".
    const QString folded = name.trimmed().toCaseFolded();
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        if (QTreeWidgetItem* f = findIn(m_tree->topLevelItem(i), folded))
            return f;
    }
    return nullptr;
}

bool CodeTreeEditor::selectNode(const QString& name)
{
    QTreeWidgetItem* item = findNode(name);
    if (!item)
        return false;
    // setCurrentItem runs under m_building and is followed by one explicit showNode, so the node
    // is shown once even though no mouse button is down.
    m_building = true;
    m_tree->setCurrentItem(item);
    m_building = false;
    showNode(item);
    return true;
}

void CodeTreeEditor::showNode(QTreeWidgetItem* item)
{
    if (!item)
        return;
    m_name->setText(item->text(0));
    // The remark is read from the database by the trimmed name, not kept in the tree. A failed
    // lookup is shown and leaves the remark empty while the other boxes are still filled.
    QString remark;
    if (m_table) {
        try {
            remark = CodeRemark(Db::main(), *m_table, m_name->text().trimmed());
        } catch (const std::exception& e) {
            ShowError(e, this);
        }
    }
    m_remark->setText(remark);
    // Top-level nodes show an empty parent box.
    m_parent->setText(item->parent() ? item->parent()->text(0) : QString());
    Q_EMIT nodeShown(item->text(0));
}

void CodeTreeEditor::setEditable(bool on)
{
    for (QLineEdit* e : {m_name, m_parent, m_remark}) {
        e->setReadOnly(!on);
        QPalette p = e->palette();
        // Read-only boxes are painted kSkyBlue; writable ones take the editor's own base colour.
        p.setColor(QPalette::Base, on ? palette().color(QPalette::Base) : kSkyBlue);
        e->setPalette(p);
    }
}

// The armed caption is 保存 in red; disarming restores 新增 for m_add and 修改 otherwise.
void CodeTreeEditor::arm(QPushButton* b, bool on)
{
    if (on) {
        b->setText(QStringLiteral("保存"));
        b->setStyleSheet(QStringLiteral("color: red;"));
    } else {
        b->setText(b == m_add ? QStringLiteral("新增") : QStringLiteral("修改"));
        b->setStyleSheet(QString());
    }
    (b == m_add ? m_addArmed : m_modifyArmed) = on;
}

bool CodeTreeEditor::apply(const CodeEditResult& r, QPushButton* button)
{
    if (!r.message.isEmpty())
        ShowMessage(r.message, this);
    if (r.clearsParent())
        m_parent->clear();
    if (r.disarms())
        arm(button, false);
    // treeChanged fires only after rebuild, so listeners see the tree with the stored change.
    if (r.changed()) {
        rebuild();
        Q_EMIT treeChanged();
    }
    return r.changed();
}

// Guarded runs the right check, and a failure it reports drops the press. With no table only the
// host's guard decides, and a missing guard allows.
bool CodeTreeEditor::editAllowed()
{
    // The table's own right, whichever screen shows the tree: a picker must not become a
    // way around it.
    if (m_table) {
        EntryCheck c;
        if (!Guarded(this, [this, &c] { c = CheckCodeTreeMaintenance(Db::main(), Session::current(), *m_table); }))
            return false;
        if (!c.allowed) {
            ShowMessage(c.refusal, this);
            return false;
        }
    }
    return !m_guard || m_guard();
}

void CodeTreeEditor::addClick()
{
    if (!editAllowed())
        return;
    setEditable(true);
    // The first press only prepares the boxes and arms the button; nothing is stored.
    if (!m_addArmed) {
        // A new node goes where the selection says: beside a selected leaf (its parent is in
        // the box already), under a selected group or top node ("全部"), not beside it.
        const QList<QTreeWidgetItem*> sel = m_tree->selectedItems();
        if (!sel.isEmpty() && (sel.first()->childCount() > 0 || !sel.first()->parent()))
            m_parent->setText(sel.first()->text(0));
        // The selected node's name stays in sight, selected: what is typed replaces it.
        m_name->setFocus();
        m_name->selectAll();
        arm(m_add, true);
        return;
    }
    // Without a table the second press stops here and the button stays armed.
    if (!m_table)
        return;
    try {
        // m_noParent tells the core where a node with an empty parent box goes.
        CodeEditResult r = AddCodeNode(Db::main(), *m_table, m_name->text(), m_parent->text(), m_remark->text(), m_noParent);
        // A warehouse under one that holds stock: asked whether that stock moves into it.
        if (!r.question.isEmpty()
            && Msg(r.question, QStringLiteral("小提示"), QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, this)
                   == QMessageBox::Yes)
            r = stock::AddWarehouseTakingStock(Db::main(), m_name->text(), m_parent->text(), m_remark->text());
        // On No, r is still the first result, and apply shows it.
        apply(r, m_add);
    } catch (const std::exception& e) {
        ShowError(e, this);
    }
}

void CodeTreeEditor::modifyClick()
{
    if (!editAllowed())
        return;
    setEditable(true);
    if (!m_modifyArmed) {
        m_name->setFocus();
        // The name is captured at arming, so the second press can tell the core which node to
        // rename after the box has been edited.
        m_oldName = m_name->text();
        arm(m_modify, true);
        return;
    }
    if (!m_table)
        return;
    try {
        apply(ModifyCodeNode(Db::main(), *m_table, m_oldName, m_name->text(), m_parent->text(), m_remark->text()),
              m_modify);
    } catch (const std::exception& e) {
        ShowError(e, this);
    }
}

// No arming: one press deletes the node selected in the tree, whatever the name box holds.
void CodeTreeEditor::deleteClick()
{
    if (!editAllowed())
        return;
    if (!m_table)
        return;
    try {
        const CodeEditResult r = DeleteCodeNode(Db::main(), *m_table, selectedName());
        // The boxes are cleared before apply rebuilds, so the deleted node's data does not stay in
        // sight.
        if (r.changed()) {
            m_name->clear();
            m_parent->clear();
            m_remark->clear();
        }
        apply(r, m_delete);
    } catch (const std::exception& e) {
        ShowError(e, this);
    }
}

bool CodeTreeEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_tree && event->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(event);
        // Enter is consumed so the tree does not act on it too. It is emitted even with no
        // selection, as an empty name.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            Q_EMIT nodeActivated(selectedName());
            return true;
        }
    }
    // The double click is reported but still passed on; expanding on it is switched off in the
    // constructor.
    if (watched == m_tree->viewport() && event->type() == QEvent::MouseButtonDblClick)
        Q_EMIT nodeActivated(selectedName());
    return QWidget::eventFilter(watched, event);
}

}  // namespace syt::ui
