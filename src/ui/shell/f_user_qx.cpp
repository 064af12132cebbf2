/*
 * Builds the rights editor: a users tree on the left whose clicks load one user's stored rights,
 * and the fixed rights tree on the right, where leaves carry check boxes and the root and group
 * nodes follow their children. The constructor builds the rights tree from RightsTree(), then
 * FormCreate fills the users and shows the last one's rights. A left-button release on the users
 * tree's viewport reaches eventFilter, which runs PoliceTreeClick; that may offer to save pending
 * changes before LoadUserRights replaces the checks. RightsChanged is set by any item change and
 * cleared after a load or a successful save, and ShownUserId names whose rights Save writes.
 */
#include "ui/shell/f_user_qx.h"

#include "core/data/db.h"
#include "core/shell/rights.h"
#include "ui/kit/form.h"
#include "ui/kit/msg.h"

#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace syt::ui {

namespace {
// Each user node carries its userid under this role, so a click loads rights by id without parsing
// the "name[id]" text.
constexpr int UserIdRole = Qt::UserRole + 1;

// For example, node text "name[5]" gives the caption "\"name[5]\":权限设置".
QString labelText(const QString& nodeText)
{
    return QStringLiteral("\"") + nodeText + QStringLiteral("\":权限设置");
}
}  // namespace

Tt_user_qx::Tt_user_qx(QWidget* parent) : Tt_base_1(parent)
{
    setObjectName(QStringLiteral("t_user_qx"));
    setWindowTitle(QStringLiteral("权限设置"));

    m_shownUser = new QLabel(this);
    m_shownUser->setObjectName(QStringLiteral("lbl1"));

    m_police = new QTreeWidget(this);
    m_police->setObjectName(QStringLiteral("PoliceTree"));
    m_police->setHeaderHidden(true);
    m_police->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_police->viewport()->installEventFilter(this);

    m_purview = new QTreeWidget(this);
    m_purview->setObjectName(QStringLiteral("PurviewTree"));
    m_purview->setHeaderHidden(true);
    m_purview->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto* split = new QSplitter(this);
    split->addWidget(m_police);
    split->addWidget(m_purview);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_shownUser);
    layout->addWidget(split, 1);
    layout->addLayout(ButtonBar(this, {{"btn1", QStringLiteral("保存"), &m_save, [this] { Save(); }},
                                       {"btn2", QStringLiteral("退出(Esc)"), &m_exit, CloseScreen(this)}}));

    // The fixed tree; parents follow their children (checked, unchecked or partial).
    QTreeWidgetItem* root = nullptr;
    QTreeWidgetItem* group = nullptr;
    // The list is flat and in tree order: a Right attaches to the latest Group and a Group to the
    // latest Root, so the table must name a Root before its Groups and a Group before its Rights.
    for (const RightNode& n : RightsTree()) {
        QTreeWidgetItem* item = nullptr;
        switch (n.kind) {
        case RightNode::Root:
            item = root = new QTreeWidgetItem(m_purview);
            break;
        case RightNode::Group:
            item = group = new QTreeWidgetItem(root);
            break;
        case RightNode::Right:
            item = new QTreeWidgetItem(group);
            break;
        }
        item->setText(0, n.text);
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
        // With auto tristate, Qt derives a root's or group's state from its children: all checked
        // gives checked, some gives partial, none gives unchecked.
        if (n.kind != RightNode::Right)
            f |= Qt::ItemIsAutoTristate;
        item->setFlags(f);
        item->setCheckState(0, Qt::Unchecked);
        // m_nodes holds every node in creation order, so its first item is the first root;
        // LoadUserRights clears through it and checkedNames walks it.
        m_nodes << item;
    }
    m_purview->expandAll();
    // Every check change sets the flag, including the parent states Qt propagates and the checks
    // LoadUserRights makes, which is why LoadUserRights clears it at its end.
    connect(m_purview, &QTreeWidget::itemChanged, this, [this] { RightsChanged = true; });

    FormCreate();
}

Tt_user_qx::~Tt_user_qx()
{
    // The filter must not outlive this part of the screen while the trees are torn down.
    m_police->viewport()->removeEventFilter(this);
}

void Tt_user_qx::FormCreate()
{
    // One top node "姓名" holds the users; a click on it retitles the label but loads nothing.
    auto* root = new QTreeWidgetItem(m_police, {QStringLiteral("姓名")});
    int lastId = 0;
    QString lastName;
    // The last user listed is the one shown first; with no users, lastId stays 0, the label stays
    // empty, 保存 stays disabled and LoadUserRights(0) only clears the checks.
    for (const RightsUser& u : RightsEditorUsers(Db::main())) {
        const int id = u.userid;
        const QString& name = u.name;
        // The name is trimmed in the node, e.g. "Wang " with id 7 shows "Wang[7]".
        auto* item = new QTreeWidgetItem(root, {name.trimmed() + QStringLiteral("[") + QString::number(id) + QStringLiteral("]")});
        item->setData(0, UserIdRole, id);
        lastId = id;
        lastName = name;
    }
    root->setExpanded(true);
    if (lastId > 0)
        m_shownUser->setText(labelText(lastName + QStringLiteral("[") + QString::number(lastId) + QStringLiteral("]")));
    m_save->setEnabled(lastId > 0);
    LoadUserRights(lastId);
}

void Tt_user_qx::LoadUserRights(int userid)
{
    ShownUserId = userid;
    const QStringList stored = userid > 0 ? LoadRights(Db::main(), userid) : QStringList();
    // Unchecking the first root clears every node below it through auto tristate, so no earlier
    // user's check survives.
    m_nodes.first()->setCheckState(0, Qt::Unchecked);
    for (const QString& name : stored) {
        // Only a leaf counts: a row naming the root or a group checks nothing.
        for (QTreeWidgetItem* n : m_nodes) {
            if (n->childCount() == 0 && n->text(0).trimmed() == name) {
                n->setCheckState(0, Qt::Checked);
                break;
            }
        }
    }
    RightsChanged = false;
}

QStringList Tt_user_qx::checkedNames() const
{
    QStringList names;
    for (const QTreeWidgetItem* n : m_nodes) {
        // Partially checked roots and groups count as well, so a save stores their names beside
        // the leaves; on reload those names check nothing, as only leaves match.
        if (n->checkState(0) != Qt::Unchecked)
            names << n->text(0).trimmed();
    }
    return names;
}

bool Tt_user_qx::Save()
{
    // With no user shown nothing is written and no message appears.
    if (ShownUserId <= 0)
        return false;
    const QStringList names = checkedNames();
    // On failure Guarded shows the error and RightsChanged stays set, so the next click still
    // asks.
    if (!Guarded(this, [this, &names] { SaveRights(Db::main(), ShownUserId, names); }))
        return false;
    RightsChanged = false;
    Msg(QStringLiteral("保存成功！"), QStringLiteral("提示"), QMessageBox::Information, QMessageBox::Ok, this);
    return true;
}

void Tt_user_qx::PoliceTreeClick()
{
    const QList<QTreeWidgetItem*> selected = m_police->selectedItems();
    if (selected.isEmpty())
        return;
    QTreeWidgetItem* node = selected.first();
    m_shownUser->setText(labelText(node->text(0)));
    // The top node has no parent: only the label changes; the shown user and the checks stay.
    if (!node->parent())
        return;
    // Answering No drops the changes: the load below overwrites every check.
    if (RightsChanged
        && Msg(QStringLiteral("权限已改变，是否保存修改？"), QStringLiteral("提示"), QMessageBox::Warning,
               QMessageBox::Yes | QMessageBox::No, this)
               == QMessageBox::Yes) {
        // A failed save keeps the changes on screen and the user shown.
        if (!Save())
            return;
    }
    if (!Guarded(this, [this, node] { LoadUserRights(node->data(0, UserIdRole).toInt()); }))
        return;
    // Any child node carries a user id, so a save is possible from here on.
    m_save->setEnabled(true);
}

bool Tt_user_qx::eventFilter(QObject* watched, QEvent* event)
{
    // Only releases on the users tree's viewport trigger a click; every event still goes on to the
    // base filter.
    if (watched == m_police->viewport() && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // The press has already selected the node under the mouse.
        PoliceTreeClick();
    }
    return Tt_base_1::eventFilter(watched, event);
}

}  // namespace syt::ui
