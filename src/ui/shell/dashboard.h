#pragma once
// The main window's dashboard as data: the five area buttons with the shortcut and query
// buttons each one shows (and where), the fixed strip and the report panel's groups. The
// buttons themselves are the menu table's (core/shell/menu.h); they run its entries.

#include <QString>
#include <QStringList>
#include <QVector>

namespace syt::ui {

struct PlacedButton {
    QString name;  // the menu table's button ("btn19")
    int left = 0;
    int top = 0;
};

struct AreaView {
    QString button;   // "btn10"
    QString caption;  // "采购业务", shown with leading blanks
    QVector<PlacedButton> shortcuts;  // on pnl8, below the strip
    QVector<PlacedButton> queries;    // on pnl2
    bool heading = false;             // the query panel's heading lbl1
    bool reports = false;             // the report panel pnl6 instead of shortcuts
};

// 采购业务, 销售业务, 仓储业务, 统计查询, 系统维护, top to bottom.
const QVector<AreaView>& AreaViews();

// The five buttons of the top strip, left to right.
QStringList FixedStripButtons();

struct ReportGroup {
    QString heading;               // "综合"
    QVector<QStringList> columns;  // three columns of button names, top to bottom
};
const QVector<ReportGroup>& ReportPanelGroups();

// Sizes of the dashboard's buttons.
inline constexpr int kShortcutWidth = 73;
inline constexpr int kShortcutHeight = 57;
inline constexpr int kQueryWidth = 113;
inline constexpr int kQueryHeight = 22;
inline constexpr int kQueryLeft = 16;

}  // namespace syt::ui
