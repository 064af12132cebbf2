/*
 * Holds the dashboard layout as constant tables. Each area has shortcut buttons at fixed positions
 * and query buttons stacked in one column; there are also the strip's buttons and the report
 * panel's groups. AreaViews() and ReportPanelGroups() build their tables once, on the first call,
 * and return references to the same objects afterwards. FixedStripButtons() returns a new list
 * each time. Every entry names a button rather than holding a widget.
 */
#include "ui/shell/dashboard.h"

namespace syt::ui {

namespace {

// Query buttons stack from 48 down, 32 apart, all at the same left.
QVector<PlacedButton> stacked(const QStringList& names)
{
    // Example: three names get tops 48, 80 and 112, all at kQueryLeft, which is 16.
    QVector<PlacedButton> v;
    int top = 48;
    for (const QString& n : names) {
        v.push_back({n, kQueryLeft, top});
        top += 32;
    }
    return v;
}

}  // namespace

const QVector<AreaView>& AreaViews()
{
    // Built once on the first call; C++ runs this initialisation once even if first calls race.
    static const QVector<AreaView> views = [] {
        // btn14, btn22 and btn25 head the query column of each of the first three areas, and each
        // area's own queries follow them in order.
        const QStringList common = {QStringLiteral("btn14"), QStringLiteral("btn22"), QStringLiteral("btn25")};
        QVector<AreaView> v;
        // Fields follow AreaView's order: button, caption, shortcuts, queries, heading, reports.
        // This area has 8 query buttons, so the last sits at top 272.
        v.push_back({QStringLiteral("btn10"), QStringLiteral("采购业务"),
                     {{QStringLiteral("btn19"), 34, 122}, {QStringLiteral("btn21"), 311, 122}, {QStringLiteral("btn20"), 172, 182},
                      {QStringLiteral("btn81"), 34, 222}, {QStringLiteral("btn109"), 311, 222}},
                     stacked(common + QStringList{QStringLiteral("btn26"), QStringLiteral("btn15"), QStringLiteral("btn42"),
                                                  QStringLiteral("btn110"), QStringLiteral("btn111")}),
                     true, false});
        // btn20 sits at 172,182 in all three business areas. This area has 12 query buttons, the
        // last at top 400.
        v.push_back({QStringLiteral("btn11"), QStringLiteral("销售业务"),
                     {{QStringLiteral("btn39"), 34, 122}, {QStringLiteral("btn49"), 311, 122}, {QStringLiteral("btn20"), 172, 182},
                      {QStringLiteral("btn18"), 34, 222}, {QStringLiteral("btn23"), 311, 222}, {QStringLiteral("btn82"), 172, 262}},
                     stacked(common + QStringList{QStringLiteral("btn45"), QStringLiteral("btn44"), QStringLiteral("btn47"),
                                                  QStringLiteral("btn40"), QStringLiteral("btn41"), QStringLiteral("btn27"),
                                                  QStringLiteral("btn16"), QStringLiteral("btn46"), QStringLiteral("btn43")}),
                     true, false});
        // This area has 13 query buttons, the longest column, with the last at top 48 + 12 × 32 =
        // 432.
        v.push_back({QStringLiteral("btn12"), QStringLiteral("仓储业务"),
                     {{QStringLiteral("btn86"), 74, 92}, {QStringLiteral("btn83"), 271, 92}, {QStringLiteral("btn28"), 34, 182},
                      {QStringLiteral("btn20"), 172, 182}, {QStringLiteral("btn13"), 311, 182}, {QStringLiteral("btn84"), 74, 262},
                      {QStringLiteral("btn85"), 271, 262}},
                     stacked(common + QStringList{QStringLiteral("btn37"), QStringLiteral("btn17"), QStringLiteral("btn38"),
                                                  QStringLiteral("btn36"), QStringLiteral("btn95"), QStringLiteral("btn96"),
                                                  QStringLiteral("btn97"), QStringLiteral("btn98"), QStringLiteral("btn99"),
                                                  QStringLiteral("btn100")}),
                     true, false});
        // This area has no shortcuts, query buttons or heading; reports set to true shows the
        // report panel instead.
        v.push_back({QStringLiteral("btn50"), QStringLiteral("统计查询"), {}, {}, false, true});
        // This area has shortcuts only, with neither the query heading nor the report panel.
        v.push_back({QStringLiteral("btn24"), QStringLiteral("系统维护"),
                     {{QStringLiteral("btn78"), 34, 122}, {QStringLiteral("btn79"), 311, 122}, {QStringLiteral("btn29"), 172, 162},
                      {QStringLiteral("btn30"), 34, 222}, {QStringLiteral("btn32"), 311, 222}},
                     {}, false, false});
        return v;
    }();
    return views;
}

QStringList FixedStripButtons()
{
    // This list is built anew on each call, unlike the two cached tables.
    return {QStringLiteral("btn34"), QStringLiteral("btn33"), QStringLiteral("btn7"), QStringLiteral("btn31"),
            QStringLiteral("btn35")};
}

const QVector<ReportGroup>& ReportPanelGroups()
{
    static const QVector<ReportGroup> groups = [] {
        // names() reads each C string as Latin-1 into a QStringList.
        auto names = [](std::initializer_list<const char*> list) {
            QStringList l;
            for (const char* n : list)
                l << QLatin1String(n);
            return l;
        };
        QVector<ReportGroup> g;
        // Each group has three columns, which may differ in length; for example, 综合's third column
        // holds only btn56.
        g.push_back({QStringLiteral("综合"), {names({"btn54", "btn55"}), names({"btn57", "btn58"}), names({"btn56"})}});
        g.push_back({QStringLiteral("采购"), {names({"btn52", "btn51"}), names({"btn107", "btn108"}), names({"btn80", "btn53"})}});
        g.push_back({QStringLiteral("零售"),
                     {names({"btn59", "btn60", "btn61"}), names({"btn76", "btn77"}), names({"btn63", "btn62"})}});
        g.push_back({QStringLiteral("会员"), {names({"btn73"}), names({"btn74"}), names({"btn75"})}});
        g.push_back({QStringLiteral("销售"), {names({"btn64", "btn65"}), names({"btn67", "btn68"}), names({"btn66"})}});
        // 仓储 is the largest group, with ten buttons in columns of four, four and two.
        g.push_back({QStringLiteral("仓储"),
                     {names({"btn70", "btn71", "btn103", "btn104"}), names({"btn69", "btn72", "btn105", "btn106"}),
                      names({"btn101", "btn102"})}});
        g.push_back({QStringLiteral("财务"),
                     {names({"btn87", "btn88", "btn89"}), names({"btn90", "btn91"}), names({"btn92", "btn93"})}});
        return g;
    }();
    return groups;
}

}  // namespace syt::ui
