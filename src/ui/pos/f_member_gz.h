#pragma once
// Tt_member_gz (会员跟踪): the member log on the report window, with the eight kind boxes
// (chk1..chk8) that narrow a query to the ticked kinds. A double click on a retail row opens
// the consumption detail of its bill.

#include "core/reports/member_reports.h"
#include "ui/kit/reportwindow.h"

#include <QVector>

class QCheckBox;

namespace syt::ui {

class Tt_member_gz : public ReportWindow {
    Q_OBJECT
public:
    explicit Tt_member_gz(const reports::ReportOpen& open, QWidget* parent = nullptr);

    QVector<QCheckBox*> kindBoxes() const { return m_kinds; }
    void gridDoubleClick() override;

protected:
    void extendRequest(reports::ReportRequest& r) const override;

private:
    QVector<QCheckBox*> m_kinds;
};

}  // namespace syt::ui
