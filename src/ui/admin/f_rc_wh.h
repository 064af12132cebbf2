#pragma once
// Tt_rc_wh: adds a schedule note (mode 1, at the current time) or edits one (mode 2, by its
// ID). 保存日程 writes it as entered, says "操作成功" and closes.

#include "core/admin/schedule_list.h"
#include "ui/kit/f_base_1.h"

class QCheckBox;
class QDateTimeEdit;
class QPlainTextEdit;

namespace syt::ui {

class Tt_rc_wh : public Tt_base_1 {
    Q_OBJECT
public:
    Tt_rc_wh(admin::ScheduleEditMode mode, qint64 id, QWidget* parent = nullptr);

    void save();  // btn1 保存日程

protected:
    void FormShow() override;

private:
    admin::ScheduleEditMode m_mode;
    qint64 m_id;
    QDateTimeEdit* m_time = nullptr;
    QPlainTextEdit* m_text = nullptr;
    QCheckBox* m_daily = nullptr;
};

}  // namespace syt::ui
