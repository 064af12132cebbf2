#pragma once
// Tt_rc: the schedule list. Mode 1 lists the notes of the period bar; mode 2 is the
// reminder that the till's timer opens, listing the notes that fell due (the opener's
// period: after its start, up to its end). 新增/修改/删除 open the note editor; whenever
// the list closes, daily notes whose time has passed move to their next time.

#include "core/admin/schedule_list.h"
#include "ui/kit/reportwindow.h"

namespace syt::ui {

class Tt_rc : public ReportWindow {
    Q_OBJECT
public:
    explicit Tt_rc(const reports::ReportOpen& open, QWidget* parent = nullptr);

    void addNote();     // rzbtbtn1 新增
    void modifyNote();  // rzbtbtn2 修改
    void deleteNote();  // rzbtbtn3 删除

protected:
    void FormClose() override;
    void extendRequest(reports::ReportRequest& r) const override;

private:
    void requery(bool all);
    bool m_showAll = false;
};

}  // namespace syt::ui
