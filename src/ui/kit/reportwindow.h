#pragma once
// The report window: one class for every report screen, driven by a ReportDef
// (core/reportdef/reportdef.h). Title, export, the print menu with the template pair,
// calculator, help, the period bar, the search bar and class tree of detail reports, the
// grid with its footer, and the drill-down from a summary row.
//
// A report screen is its definition: the window over it is registered under the definition's
// screen class (RegisterReportWindow; every definition of AllReports(), core/admin/report_list.h,
// in RegisterReportScreens), and is known by that class name (ScreenClassName). A subclass is
// written only where the screen does more (buttons, panels, a drill-down of its own):
//
//     class Tt_sale_detail : public ReportWindow {
//     public:
//         explicit Tt_sale_detail(const reports::ReportOpen& open, QWidget* parent = nullptr)
//             : ReportWindow(SaleDetailDef(), open, parent) { ... btn1 综合毛利率 ... }
//     };
//
// A summary's drill-down opens the definition's DrillDown::screen through the screen registry.
// A paged definition's rows are read a page at a time (ui/kit/pagedrows.h).
//
// Component names are the report window's: cxlbl5, btn14 导出, btn13 打印 (menu pm1 with N1
// and N3), btn12 计算, btn10 帮助, cbb1, dtp1, dtp2, btn8 查询, pnl5 with lbl5, cbb2, rb1, rb2,
// lbl4, cxtxtdt1 (detail reports), tv1 (class tree), cxgrd1, btn9 退出.

#include "core/printing/data.h"
#include "core/reportdef/reportdef.h"
#include "ui/kit/f_base_1.h"

#include <functional>
#include <memory>

class QComboBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace syt::ui {

class DateBox;
class Grid;

class ReportWindow : public Tt_base_1 {
    Q_OBJECT
public:
    ReportWindow(const reports::ReportDef& def, const reports::ReportOpen& open, QWidget* parent = nullptr);
    ~ReportWindow() override;

    const reports::ReportDef& definition() const { return m_def; }
    const reports::ReportOpen& openArgs() const { return m_open; }

    // The period bar: dtp1's date from 00:00:00 to dtp2's date at 23:59:59.
    reports::Period period() const;
    void setPeriod(const reports::Period& p);
    // The search bar as it stands (detail reports).
    reports::SearchState searchState() const;

    Grid* grid() const { return m_grid; }

    // What the rows shown cover, as the print menu hands it to the report template:
    //   period     "2024-03-01 至 2024-03-31", or "全部日期" when the statement took no dates
    //   search     the search text that narrowed the rows, else empty
    //   classname  the class clicked in the tree, else empty ("全部" included)
    // They describe the last query that ran, not the bars edited since. A screen that prints
    // a report template without the report window hands these values itself.
    printing::ReportValues reportValues() const;

    // btn8 查询: runs the query (screens that show a wait window around it override).
    virtual void query();
    // A click on a class node (by name; "全部" runs the unfiltered query).
    void classClick(const QString& name);
    // Double click in the grid: the definition's drill-down (summaries and the partner
    // settlement summary), if it has one.
    virtual void gridDoubleClick();

    // "Now" for the period presets and the opening period: the program's Now()
    // (core/util/clock.h), which tests fix.
    static QDateTime now();

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* e) override;
    // The definition's screen class: its help box (core/shell/helpboxes.h) is found by it.
    QString helpKey() const override;

    // Runs after the first query of FormShow.
    virtual void afterFirstQuery() {}
    // Adds what the screen's own controls say to every request (ReportRequest::extra).
    virtual void extendRequest(reports::ReportRequest&) const {}
    // A toolbar button left of 导出, for screens with a button of their own.
    QPushButton* addToolButton(const QString& name, const QString& caption);

    // Runs the statement of the request and shows its rows; false when nothing ran or the
    // database refused it (the message has been shown, the grid is empty).
    bool runRequest(reports::Trigger trigger, const QString& className = QString());

    QLabel* m_title = nullptr;                  // cxlbl5 the report's title
    QPushButton* m_exportButton = nullptr;      // btn14 导出
    QPushButton* m_printButton = nullptr;       // btn13 打印
    QPushButton* m_calculatorButton = nullptr;  // btn12 计算
    QPushButton* m_helpButton = nullptr;        // btn10 帮助
    QMenu* m_printMenu = nullptr;               // pm1 the template pair N1, N3
    QFrame* m_periodBar = nullptr;              // pnl3
    QComboBox* m_periodPresets = nullptr;       // cbb1
    DateBox* m_periodStart = nullptr;           // dtp1 起始
    DateBox* m_periodEnd = nullptr;             // dtp2 终止
    QPushButton* m_queryButton = nullptr;       // btn8 查询
    QFrame* m_searchBar = nullptr;              // pnl5 (detail reports)
    QLabel* m_searchLabel = nullptr;            // lbl5
    QComboBox* m_searchKey = nullptr;           // cbb2
    QRadioButton* m_fuzzy = nullptr;            // rb1 模糊查询
    QRadioButton* m_exact = nullptr;            // rb2 精确查询
    QLabel* m_codeLabel = nullptr;              // lbl4 编码
    QLineEdit* m_searchText = nullptr;          // cxtxtdt1
    QTreeWidget* m_classTree = nullptr;         // tv1 (a definition with a class tree)
    Grid* m_grid = nullptr;                     // cxgrd1
    QPushButton* m_closeButton = nullptr;       // btn9 退出

private:
    // Puts the rows of a statement into the grid: all at once, or a page at a time for a
    // paged definition. False when the database refused it, after showing the error.
    bool loadRows(const reports::ReportStatement& st);
    void buildToolbar(QHBoxLayout* bar);
    void buildTree();
    void applyPeriodPreset(int index);             // cbb1
    void searchKeyChanged();                       // cbb2 chosen or typed
    void classItemClicked(QTreeWidgetItem* item);  // tv1
    void exportGrid();                             // btn14 导出
    void showPrintMenu();                          // btn13 打印
    void restoreSearchKey();
    bool currentKeyIsGoodsCode() const;

    // What the last query that ran covered (see reportValues).
    struct Coverage {
        std::optional<reports::Period> period;
        QString search;
        QString className;
    };

    const reports::ReportDef& m_def;
    reports::ReportOpen m_open;
    Coverage m_coverage;
    QHBoxLayout* m_tools = nullptr;
    bool m_shown = false;
};

// Registers the report window over def under def.screen, opened with the opener's
// ScreenArgs (mode 1 when none was set). def must live as long as the registry (the
// definitions' functions return statics).
void RegisterReportWindow(const reports::ReportDef& def);

}  // namespace syt::ui
