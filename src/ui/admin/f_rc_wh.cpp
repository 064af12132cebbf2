/*
 * Edits one schedule note: its reminder time, its text and a daily flag. In add mode id is 0 and
 * save stores the new id. In modify mode FormShow loads the stored note. Saving writes the note,
 * shows the saved text and accepts the dialog, which Tt_rc checks before requerying.
 */
#include "ui/admin/f_rc_wh.h"

#include "core/admin/schedule.h"
#include "core/data/db.h"
#include "core/util/clock.h"
#include "ui/kit/form.h"
#include "ui/kit/msg.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace syt::ui {

using namespace admin;

Tt_rc_wh::Tt_rc_wh(ScheduleEditMode mode, qint64 id, QWidget* parent) : Tt_base_1(parent), m_mode(mode), m_id(id)
{
    setObjectName(QStringLiteral("Tt_rc_wh"));
    setWindowTitle(mode == ScheduleEditMode::Add ? QStringLiteral("新增") : QStringLiteral("修改"));
    resize(420, 300);
    auto* rows = new QVBoxLayout(this);

    auto* timeRow = new QHBoxLayout;
    timeRow->addWidget(new QLabel(QStringLiteral("提醒时间"), this));
    m_time = new QDateTimeEdit(this);
    m_time->setObjectName(QStringLiteral("dtp1"));
    m_time->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    m_time->setCalendarPopup(true);
    timeRow->addWidget(m_time, 1);
    rows->addLayout(timeRow);

    rows->addWidget(new QLabel(QStringLiteral("日程安排"), this));
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("cxmm1"));
    rows->addWidget(m_text, 1);
    m_daily = new QCheckBox(QStringLiteral("每日提醒"), this);
    m_daily->setObjectName(QStringLiteral("chk1"));
    rows->addWidget(m_daily);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton* saveButton = PlainButton(this, "btn1", QStringLiteral("保存日程"));
    QPushButton* quit = PlainButton(this, "btn4", QStringLiteral("退出(Esc)"));
    buttons->addWidget(saveButton);
    buttons->addWidget(quit);
    rows->addLayout(buttons);
    OnClick(saveButton, [this] { save(); });
    OnClick(quit, [this] { close(); });
}

void Tt_rc_wh::FormShow()
{
    // The time starts at Now(). In modify mode a note that is not found keeps that time and an
    // empty text.
    m_time->setDateTime(Now());
    if (m_mode == ScheduleEditMode::Modify) {
        Guarded(this, [this] {
            if (const auto n = FindScheduleNote(Db::main(), m_id)) {
                m_time->setDateTime(n->txtime);
                m_text->setPlainText(n->bz);
                m_daily->setChecked(n->mr);
            }
        });
    }
    m_text->setFocus();
}

void Tt_rc_wh::save()
{
    const QDateTime t = m_time->dateTime();
    if (m_mode == ScheduleEditMode::Add)
        m_id = AddScheduleNote(Db::main(), t, m_text->toPlainText(), m_daily->isChecked());
    else
        ModifyScheduleNote(Db::main(), m_id, t, m_text->toPlainText(), m_daily->isChecked());
    ShowMessage(ScheduleSavedText(), this);
    // accept() gives the Accepted result that Tt_rc checks before it requeries.
    accept();
}

}  // namespace syt::ui
