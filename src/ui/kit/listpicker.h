#pragma once
// ListPickerScreen: what the list-and-picker screens share (the partners Tt_company_info,
// the employees Tt_user_info, the goods Tt_goods_info). Each is the menu's list in one
// open mode and a picker in the others:
//
//   header  the blue title cxlbl5; 导出 btn14 (the list), 打印 btn13 (the print menu pm1),
//           计算 btn12, 帮助 btn10;
//   body    the code tree on the left (codetree in pnlTree, 分类操作 btn11 showing its edit
//           panel), the list grid, optionally a contact grid under it (with its label lbl1),
//           and the search box: mode cbb2 (remembered in config.ini), rb1 模糊查询,
//           rb2 精确查询, code box cxtxtdt1, 查询 btn8;
//   keys    Enter in the code box searches; Enter in the list picks (a picker) or goes back to
//           the code box (the list); a double click in the list picks.
//
// A screen makes the parts in its own order, as Tab goes through the controls in the order
// they were made, and lays them out itself:
//
//     auto* header = makeTools(makeTitle(QStringLiteral("客户信息")));
//     makePrintMenu({{QStringLiteral("客户信息表"), QStringLiteral("客户信息"), "N1", "N3", rows}});
//     auto* side = makeTreeSide(220);
//     makePanelButton(side);
//     makeTree(side, CodeTable::PartnerClasses);
//     makeList("cxgrd2", columns, QStringLiteral("companyinfo"));
//     makeSearchBox(PartnerSearchModes());
//
// and gives query (btn8, the search), pick, picking, showNode and maintenanceAllowed.

#include "core/masterdata/codetree.h"
#include "core/masterdata/listsql.h"
#include "core/printing/data.h"
#include "core/shell/rights.h"
#include "ui/kit/f_base_1.h"
#include "ui/kit/grid.h"
#include "ui/kit/opener.h"
#include "ui/kit/searchmode.h"

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;

namespace syt::ui {

class CodeTreeEditor;

// One template pair of the print menu: "<name>设计" (designName) and "<name>打印"
// (printName) of the template file, over the rows given when an entry is chosen.
struct ListPrint {
    QString name;
    QString file;
    const char* designName;
    const char* printName;
    std::function<printing::ReportData()> rows;
};

class ListPickerScreen : public Tt_base_1 {
    Q_OBJECT
public:
    // The operations every such screen has, as a click runs them.
    virtual void query() = 0;  // btn8 查询
    virtual void pick() = 0;   // the picker's choice of the focused row

protected:
    ListPickerScreen(const SearchModeSetting& search, QWidget* parent);

    // Whether the screen is open as a picker.
    virtual bool picking() const = 0;
    // Enter in the list of a picker (a double click always picks).
    virtual void gridEnter() { pick(); }
    // A node of the tree shown: the list shows that node and everything below it.
    virtual void showNode(const QString& name) = 0;
    // The tree's nodes changed (added, renamed, deleted).
    virtual void treeChanged() = 0;
    // Whether the user may change the list, its contacts and the tree here (shows why not).
    virtual bool maintenanceAllowed() = 0;

    // The parts, each made when called.
    QLabel* makeTitle(const QString& text);
    // 导出, 打印, 计算, 帮助 at the right of a row, the title (if given) at its left.
    QHBoxLayout* makeTools(QLabel* title = nullptr);
    // pm1: every design entry, a separator, every print entry.
    void makePrintMenu(const QVector<ListPrint>& prints);
    QWidget* makeTreeSide(int maxWidth);
    QPushButton* makePanelButton(QWidget* parent);
    // The tree of the table; guarded: its 新增, 修改 and 删除 ask maintenanceAllowed().
    CodeTreeEditor* makeTree(QWidget* side, CodeTable table, bool guarded = true);
    Grid* makeList(const char* name, const QVector<GridColumn>& columns, const QString& countColumn);
    QLabel* makeStatus();
    Grid* makeContacts(const char* name, const QVector<GridColumn>& columns);
    void makeSearchBox(const QStringList& modes);
    // The search box in a row: mode, 模糊查询, 精确查询, "编码", code box, 查询.
    QHBoxLayout* searchRow();

    void restoreSearchMode(MissingMode missing = MissingMode::First);
    // The tree read again, its edit panel hidden.
    void rebuildTree();

    // The list of a statement, remembered to be loaded again.
    void loadList(const ListSql& s);
    void reloadList() { loadList(m_last); }
    bool listEmpty() const;

    // The contacts of the focused row: its statement, and the name the label shows.
    void showContactsOf(const ListSql& s, const QString& name);
    void loadContacts(const ListSql& s);
    bool contactsEmpty() const;
    int currentContactId() const;
    // The contacts loaded again, the focus on row (or the last row).
    void reloadContacts(int row);
    void clearContacts();
    // A contact changed in its editor: the screen's editor class and mode, on the focused
    // contact; the contacts are loaded again after.
    template <class Editor, class Mode>
    void modifyContact(Mode mode)
    {
        if (!maintenanceAllowed() || contactsEmpty())
            return;
        const int row = m_contacts->currentRowIndex();
        Editor f(mode, currentContactId(), this);
        OpenModal(f);
        reloadContacts(row);
    }

    // Shows the refusal of a rule; true when it allows (a failure of the rule is shown too).
    bool allowed(const std::function<EntryCheck()>& rule);
    // Yes / No under "小提示"; true for Yes.
    bool askYesNo(const QString& text, QMessageBox::Icon icon = QMessageBox::Question);

    bool FormKeyDown(QKeyEvent* e) override;

    SearchModeSetting m_search;
    ListSql m_last;                             // what the list shows
    ListSql m_lastContacts;                     // what the contact list shows
    QLabel* m_title = nullptr;                  // cxlbl5
    QPushButton* m_exportButton = nullptr;      // btn14 导出
    QPushButton* m_printButton = nullptr;       // btn13 打印
    QPushButton* m_calculatorButton = nullptr;  // btn12 计算
    QPushButton* m_helpButton = nullptr;        // btn10 帮助
    QMenu* m_printMenu = nullptr;               // pm1
    QWidget* m_treeSide = nullptr;
    QPushButton* m_treeButton = nullptr;        // btn11 分类操作
    CodeTreeEditor* m_tree = nullptr;
    Grid* m_grid = nullptr;
    QLabel* m_contactsCaption = nullptr;        // lbl1
    Grid* m_contacts = nullptr;
    QComboBox* m_searchField = nullptr;         // cbb2 search mode
    QRadioButton* m_fuzzy = nullptr;            // rb1 模糊查询
    QRadioButton* m_exact = nullptr;            // rb2 精确查询
    QLineEdit* m_searchText = nullptr;          // cxtxtdt1 the code box
    QPushButton* m_searchButton = nullptr;      // btn8 查询
};

}  // namespace syt::ui
