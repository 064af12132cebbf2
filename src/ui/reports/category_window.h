#pragma once
// The category summaries' window: the report window with a bar of six groupings in place of
// "查询"; a click on a grouping (the selected one too) retitles the first column and runs
// the statement of that grouping over the period bar's dates.

#include "ui/kit/reportwindow.h"

#include <QVector>

namespace syt::ui {

class CategoryReportWindow : public ReportWindow {
    Q_OBJECT
public:
    // secondCaption: the second grouping's caption, which the two screens spell differently.
    CategoryReportWindow(const reports::ReportDef& def, const QString& secondCaption, QWidget* parent = nullptr);

    // A click on the grouping of that index (0..5).
    void groupingClick(int index);
    int grouping() const { return m_group; }

protected:
    void extendRequest(reports::ReportRequest& r) const override;

private:
    QVector<QRadioButton*> m_radios;
    int m_group = 0;
};

}  // namespace syt::ui
