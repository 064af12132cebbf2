/*
 * Builds and wires the shared parts of the list-and-picker screens, each make* call creating one
 * part, naming it and storing it in its member. The screen must call a part's maker before any
 * method that uses that member: searchRow needs makeSearchBox, the contact methods need makeStatus
 * and makeContacts, and the tree button needs makeTree. The list and contact grids remember the
 * last ListSql they loaded, so either can be loaded again without the screen rebuilding its
 * statement. Clicks, tree signals and keys reach the subclass's query, pick, showNode and
 * treeChanged, most of them wrapped in Guarded so that a throw becomes a message box.
 */
#include "ui/kit/listpicker.h"

#include "ui/kit/codetree.h"
#include "ui/kit/form.h"
#include "ui/kit/grid_export.h"
#include "ui/kit/msg.h"
#include "ui/kit/report_print.h"
#include "ui/kit/shellrun.h"
#include "ui/kit/widgetutil.h"

#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

namespace syt::ui {

ListPickerScreen::ListPickerScreen(const SearchModeSetting& search, QWidget* parent) : Tt_base_1(parent), m_search(search)
{
}

QLabel* ListPickerScreen::makeTitle(const QString& text)
{
    m_title = ScreenTitle(this, text);
    return m_title;
}

QHBoxLayout* ListPickerScreen::makeTools(QLabel* title)
{
    // ButtonBar fills each of the four button members through the pointer given with it; the
    // export button writes whatever m_grid holds at the moment of the click.
    QHBoxLayout* bar =
        ButtonBar(this, {{"btn14", QStringLiteral("导出"), &m_exportButton, [this] { ExportGridWithDialog(*m_grid, this); }},
                         {"btn13", QStringLiteral("打印"), &m_printButton, [this] { m_printMenu->popup(QCursor::pos()); }},
                         {"btn12", QStringLiteral("计算"), &m_calculatorButton, [this] { StartCalculator(this); }},
                         {"btn10", QStringLiteral("帮助"), &m_helpButton, [this] { OpenHelp(this); }}});
    // Index 0 puts the title before the buttons, at the left of the row.
    if (title)
        bar->insertWidget(0, title);
    return bar;
}

void ListPickerScreen::makePrintMenu(const QVector<ListPrint>& prints)
{
    m_printMenu = named(new QMenu(this), "pm1");
    // Each action runs inside Guarded, so a template that fails to load or print shows a box
    // instead of escaping the event loop.
    auto entry = [this](const char* name, const QString& text, const std::function<void()>& run) {
        QAction* a = m_printMenu->addAction(text);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [this, run] { Guarded(this, run); });
    };
    // Two passes put every design entry first, then the separator, then every print entry. The
    // lambda copies p, so rows() runs at click time and reads the data as it is then.
    for (const ListPrint& p : prints)
        entry(p.designName, QStringLiteral("<%1>设计").arg(p.name), [this, p] { DesignReportTemplate(p.file, p.rows(), this); });
    m_printMenu->addSeparator();
    for (const ListPrint& p : prints)
        entry(p.printName, QStringLiteral("<%1>打印").arg(p.name), [this, p] { PrintReportTemplate(p.file, p.rows(), this); });
}

QWidget* ListPickerScreen::makeTreeSide(int maxWidth)
{
    m_treeSide = named(new QWidget(this), "pnlTree");
    m_treeSide->setMaximumWidth(maxWidth);
    return m_treeSide;
}

QPushButton* ListPickerScreen::makePanelButton(QWidget* parent)
{
    m_treeButton = PlainButton(parent, "btn11", QStringLiteral("分类操作"));
    // The button only toggles the tree's edit panel; it needs makeTree to have run first, because
    // m_tree is read at click time.
    OnClick(m_treeButton, [this] { m_tree->panel()->setVisible(!m_tree->panel()->isVisible()); });
    return m_treeButton;
}

CodeTreeEditor* ListPickerScreen::makeTree(QWidget* side, CodeTable table, bool guarded)
{
    m_tree = named(new CodeTreeEditor(side), "codetree");
    m_tree->setTable(table);
    m_tree->setLabels(QStringLiteral("分类名称"), QStringLiteral("上级分类"), QStringLiteral("备注"));
    m_tree->modifyButton()->setObjectName(QStringLiteral("btn18"));
    m_tree->deleteButton()->setObjectName(QStringLiteral("btn19"));
    // Unguarded trees allow editing without asking the screen.
    if (guarded)
        m_tree->setEditGuard([this] { return maintenanceAllowed(); });
    connect(m_tree, &CodeTreeEditor::nodeShown, this, [this](const QString& name) {
        Guarded(this, [this, name] { showNode(name); });
    });
    connect(m_tree, &CodeTreeEditor::treeChanged, this, [this] { Guarded(this, [this] { treeChanged(); }); });
    return m_tree;
}

Grid* ListPickerScreen::makeList(const char* name, const QVector<GridColumn>& columns, const QString& countColumn)
{
    m_grid = named(new Grid(this), name);
    m_grid->setColumns(columns);
    // A single count footer on countColumn, shown through the pattern "记录:0".
    m_grid->setFooterItems({{FooterItem::Count, QString(), QStringLiteral("记录:0"), countColumn}});
    connect(m_grid, &Grid::gridDoubleClicked, this, [this] {
        // In the plain list mode a double click does nothing.
        if (picking())
            Guarded(this, [this] { pick(); });
    });
    return m_grid;
}

QLabel* ListPickerScreen::makeStatus()
{
    m_contactsCaption = named(new QLabel(this), "lbl1");
    return m_contactsCaption;
}

Grid* ListPickerScreen::makeContacts(const char* name, const QVector<GridColumn>& columns)
{
    m_contacts = named(new Grid(this), name);
    m_contacts->setColumns(columns);
    return m_contacts;
}

void ListPickerScreen::makeSearchBox(const QStringList& modes)
{
    m_searchField = named(new QComboBox(this), "cbb2");
    m_searchField->addItems(modes);
    m_fuzzy = named(new QRadioButton(QStringLiteral("模糊查询"), this), "rb1");
    m_exact = named(new QRadioButton(QStringLiteral("精确查询"), this), "rb2");
    // Fuzzy search is the default until the user chooses exact search.
    m_fuzzy->setChecked(true);
    m_searchText = named(new QLineEdit(this), "cxtxtdt1");
    m_searchButton = PlainButton(this, "btn8", QStringLiteral("查询"));
    OnClick(m_searchButton, [this] { query(); });
    ConnectSearchMode(m_searchField, m_searchText, m_search);
}

QHBoxLayout* ListPickerScreen::searchRow()
{
    auto* row = new QHBoxLayout;
    row->addWidget(m_searchField);
    row->addWidget(m_fuzzy);
    row->addWidget(m_exact);
    row->addWidget(new QLabel(QStringLiteral("编码"), this));
    row->addWidget(m_searchText, 1);
    row->addWidget(m_searchButton);
    return row;
}

void ListPickerScreen::restoreSearchMode(MissingMode missing)
{
    RestoreSearchMode(m_searchField, m_searchText, m_search, missing);
}

void ListPickerScreen::rebuildTree()
{
    m_tree->rebuild();
    m_tree->panel()->setVisible(false);
}

void ListPickerScreen::loadList(const ListSql& s)
{
    // The statement is stored before loading, so reloadList repeats exactly this query, parameters
    // included.
    m_last = s;
    m_grid->loadStatement(s.sql, s.params);
}

bool ListPickerScreen::listEmpty() const
{
    // A list with rows but no focused row also counts as empty, so actions on the focused row stop
    // there.
    return m_grid->rowCount() == 0 || m_grid->currentRowIndex() < 0;
}

void ListPickerScreen::showContactsOf(const ListSql& s, const QString& name)
{
    loadContacts(s);
    // For the name 张三 the label reads "张三"联系信息:, quotes included.
    m_contactsCaption->setText(QStringLiteral("\"") + name + QStringLiteral("\"联系信息:"));
}

void ListPickerScreen::loadContacts(const ListSql& s)
{
    m_lastContacts = s;
    m_contacts->loadStatement(s.sql, s.params);
}

bool ListPickerScreen::contactsEmpty() const
{
    return m_contacts->rowCount() == 0 || m_contacts->currentRowIndex() < 0;
}

int ListPickerScreen::currentContactId() const
{
    return m_contacts->currentValue(QStringLiteral("ID")).toInt();
}

void ListPickerScreen::reloadContacts(int row)
{
    loadContacts(m_lastContacts);
    // The row is clamped to the new last row: a saved row 4 with only 3 rows after the reload
    // focuses row 2.
    m_contacts->setCurrentRowIndex(std::min(row, m_contacts->rowCount() - 1));
}

void ListPickerScreen::clearContacts()
{
    m_contacts->clear();
    m_contactsCaption->clear();
}

// A rule that throws is shown by Guarded and answers false; a rule that refuses shows its refusal
// as a plain notice.
bool ListPickerScreen::allowed(const std::function<EntryCheck()>& rule)
{
    EntryCheck c;
    if (!Guarded(this, [&c, &rule] { c = rule(); }))
        return false;
    if (!c.allowed)
        ShowMessage(c.refusal, this);
    return c.allowed;
}

bool ListPickerScreen::askYesNo(const QString& text, QMessageBox::Icon icon)
{
    return Msg(text, QStringLiteral("小提示"), icon, QMessageBox::Yes | QMessageBox::No, this) == QMessageBox::Yes;
}

// The base class handles its keys first; here only Return or Enter is handled, and true means the
// key was consumed.
bool ListPickerScreen::FormKeyDown(QKeyEvent* e)
{
    if (Tt_base_1::FormKeyDown(e))
        return true;
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
        return false;
    QWidget* f = focusWidget();
    if (f == m_searchText) {
        Guarded(this, [this] { query(); });
        return true;
    }
    if (f == m_grid) {
        if (picking())
            Guarded(this, [this] { gridEnter(); });
        else
            m_searchText->setFocus();
        return true;
    }
    return false;
}

}  // namespace syt::ui
