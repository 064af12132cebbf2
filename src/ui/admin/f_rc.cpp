/*
 * Shows schedule notes as a report window built from ScheduleListDef, with toolbar buttons to add,
 * modify and delete a note. Each change reruns the query through requery. m_showAll is true only
 * while that single query runs, and extendRequest turns it into an extra request flag. Closing the
 * window rolls daily notes forward to the current time.
 */
#include "ui/admin/f_rc.h"

#include "core/admin/schedule.h"
#include "core/data/db.h"
#include "core/util/clock.h"
#include "ui/admin/f_rc_wh.h"
#include "ui/kit/form.h"
#include "ui/kit/grid.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"

#include <QPushButton>

namespace syt::ui {

using namespace admin;

Tt_rc::Tt_rc(const reports::ReportOpen& open, QWidget* parent) : ReportWindow(ScheduleListDef(), open, parent)
{
    setObjectName(QStringLiteral("Tt_rc"));
    setWindowTitle(QStringLiteral("日程安排"));
    OnClick(addToolButton(QStringLiteral("rzbtbtn1"), QStringLiteral("新增")), [this] { addNote(); });
    OnClick(addToolButton(QStringLiteral("rzbtbtn2"), QStringLiteral("修改")), [this] { modifyNote(); });
    OnClick(addToolButton(QStringLiteral("rzbtbtn3"), QStringLiteral("删除")), [this] { deleteNote(); });
}

void Tt_rc::extendRequest(reports::ReportRequest& r) const
{
    if (m_showAll)
        r.extra.insert(QLatin1String(kScheduleShowAll), true);
}

// The flag is set only around this one runRequest, so later queries run without the show-all
// extra.
void Tt_rc::requery(bool all)
{
    m_showAll = all;
    runRequest(reports::Trigger::Query);
    m_showAll = false;
}

void Tt_rc::addNote()
{
    Tt_rc_wh editor(ScheduleEditMode::Add, 0, this);
    if (OpenModal(editor) == QDialog::Accepted)
        requery(true);  // every note, the new one among them
}

void Tt_rc::modifyNote()
{
    // With no rows, modify and delete do nothing.
    if (grid()->rowCount() == 0)
        return;
    Tt_rc_wh editor(ScheduleEditMode::Modify, grid()->currentValue(QStringLiteral("ID")).toLongLong(), this);
    if (OpenModal(editor) == QDialog::Accepted)
        requery(false);
}

void Tt_rc::deleteNote()
{
    if (grid()->rowCount() == 0)
        return;
    if (Msg(ScheduleDeleteQuestion(), QStringLiteral("小提示"), QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
            this)
        != QMessageBox::Yes)
        return;
    DeleteScheduleNote(Db::main(), grid()->currentValue(QStringLiteral("ID")).toLongLong());
    requery(false);
}

void Tt_rc::FormClose()
{
    ReportWindow::FormClose();
    // Runs after the base close, using the current time from Now().
    Guarded(this, [] { RollDailyNotes(Db::main(), Now()); });
}

}  // namespace syt::ui
