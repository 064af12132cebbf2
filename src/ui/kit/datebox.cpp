#include "ui/kit/datebox.h"

#include "core/util/clock.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace syt::ui {

DateBox::DateBox(QWidget* parent) : QDateEdit(parent)
{
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setCalendarPopup(true);
    setMinimumDate(emptyMark());
    // The minimum stands for "no date" and shows as nothing.
    setSpecialValueText(QStringLiteral(" "));
    setDate(Now().date());
}

QDate DateBox::emptyMark()
{
    return QDate(1752, 9, 14);
}

bool DateBox::isEmpty() const
{
    return date() == emptyMark();
}

void DateBox::clear()
{
    setDate(emptyMark());
}

void DateBox::setDateOrEmpty(const QDate& d)
{
    if (d.isValid() && d > emptyMark())
        setDate(d);
    else
        clear();
}

QDate DateBox::dateOrNull() const
{
    return isEmpty() ? QDate() : date();
}

QString DateBox::text() const
{
    return isEmpty() ? QString() : date().toString(QStringLiteral("yyyy-MM-dd"));
}

void DateBox::keyPressEvent(QKeyEvent* e)
{
    if ((e->key() == Qt::Key_Delete || e->key() == Qt::Key_Backspace) && lineEdit()->selectedText() == lineEdit()->text()) {
        clear();
        e->accept();
        return;
    }
    QDateEdit::keyPressEvent(e);
}

void DateBox::mousePressEvent(QMouseEvent* e)
{
    // A click into an empty box starts from today, not from the empty mark.
    if (isEmpty())
        setDate(Now().date());
    QDateEdit::mousePressEvent(e);
}

}  // namespace syt::ui

#include "core/util/clock.h"