/*
 * Small builders for report definitions: the print-menu entry texts, the period a window opens on,
 * the period parameters, the standard goods columns, and money, margin-rate and footer items with
 * their formats. OpeningPeriod takes the first that applies: the opener's period, then the handed
 * key's day, then the default day count.
 */
#include "core/reportdef/reportdef.h"

#include <algorithm>

namespace syt::reports {

QString DesignEntryText(const QString& templateName)
{
    return QStringLiteral("<") + templateName + QStringLiteral(">设计");
}

QString PrintEntryText(const QString& templateName)
{
    return QStringLiteral("<") + templateName + QStringLiteral(">打印");
}

QString QueryWaitText()
{
    return QStringLiteral("正在查询数据！请稍候...");
}

Period OpeningPeriod(const ReportDef& def, const ReportOpen& open, const QDateTime& now)
{
    // The opener's period is used only when one was handed over and the def lists this open mode;
    // its times are still reset.
    if (open.period && def.periodFromOpener.contains(open.mode))
        return WholeDays(*open.period);
    if (def.periodFromKey.contains(open.mode)) {
        // The key's first ten characters are read as yyyy-MM-dd; a key that is no such date falls
        // through to the default.
        const QDate day = QDate::fromString(open.key.toString().left(10), QStringLiteral("yyyy-MM-dd"));
        if (day.isValid())
            return WholeDays(day, day);
    }
    // An openingDays below 1 counts as 1; with 7, the period runs from today minus 6 through
    // today.
    return WholeDays(now.date().addDays(1 - std::max(def.openingDays, 1)), now.date());
}

Params PeriodParams(const Period& p, const QString& a, const QString& b)
{
    return {{a, p.start}, {b, p.end}};
}

QVector<ReportColumn> GoodsColumns()
{
    return {
        {QStringLiteral("代号"), QStringLiteral("goodsid"), 50, QString(), true},
        {QStringLiteral("品牌/品名"), QStringLiteral("company"), 120},
        {QStringLiteral("规格/型号"), QStringLiteral("cc"), 80},
        {QStringLiteral("单位"), QStringLiteral("unit"), 40},
        {QStringLiteral("厂家/产地"), QStringLiteral("spec"), 90},
        {QStringLiteral("色号"), QStringLiteral("jj"), 60},
        {QStringLiteral("等级"), QStringLiteral("color"), 60},
    };
}

ReportDef SummaryDef(const QString& screen, const QString& title, const QString& right, const QString& templateName)
{
    ReportDef d;
    d.screen = screen;
    d.title = title;
    d.right = right;
    d.kind = ReportKind::Summary;
    d.templateName = templateName;
    return d;
}

ReportColumn MoneyColumn(const QString& caption, const QString& field, int width)
{
    // The fourth member is the format; merge stays false.
    return {caption, field, width, QStringLiteral("0.00")};
}

ReportColumn MarginRateColumn(const QString& field)
{
    return {QStringLiteral("毛利率"), field, 70, QStringLiteral("0.00%")};
}

ReportFooterItem FooterCount(const QString& column)
{
    // A count sums no field; it shows under column with the "记录:0" pattern.
    return {ReportFooterItem::Count, QString(), QStringLiteral("记录:0"), column};
}

QVector<ReportFooterItem> FooterSums(const QStringList& fields, const QString& format)
{
    QVector<ReportFooterItem> out;
    for (const QString& f : fields)
        out.push_back({ReportFooterItem::Sum, f, format, f});
    return out;
}

}  // namespace syt::reports
