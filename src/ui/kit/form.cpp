/*
 * Builds caption-and-control grid rows, required marks, named button bars and title labels for
 * editor screens. FormRows keeps a counter of the next grid row: addRow and addWide each take one
 * row, and stretch gives the first unused row the spare height, so it belongs after the last add.
 * Button clicks go through OnClick, which runs each handler inside Guarded with the button's
 * window as parent.
 */
#include "ui/kit/form.h"

#include "ui/kit/msg.h"

#include <QAbstractButton>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace syt::ui {

FormRows::FormRows(QWidget* container) : m_container(container), m_grid(new QGridLayout(container)) {}

// Column 0 holds the caption, column 1 the control (or the control with extra in a row where the
// control takes the spare width), and column 2 the mark. The caption's buddy is the control, so a
// mnemonic in the caption focuses it.
void FormRows::addRow(const QString& caption, QWidget* control, RowFlag flag, QWidget* extra)
{
    auto* label = new QLabel(caption, m_container);
    label->setBuddy(control);
    m_grid->addWidget(label, m_row, 0);
    if (extra) {
        auto* h = new QHBoxLayout;
        h->addWidget(control, 1);
        h->addWidget(extra);
        m_grid->addLayout(h, m_row, 1);
    } else {
        m_grid->addWidget(control, m_row, 1);
    }
    // An Optional row leaves column 2 empty.
    if (flag == Required)
        m_grid->addWidget(RequiredMark(m_container), m_row, 2);
    ++m_row;
}

void FormRows::addWide(QWidget* control)
{
    // Spans columns 0 and 1 of the next row; column 2 stays empty.
    m_grid->addWidget(control, m_row++, 0, 1, 2);
}

void FormRows::stretch()
{
    // Sets the stretch on the first unused row, so the rows added so far stay packed at the top.
    m_grid->setRowStretch(m_row, 1);
}

QLabel* RequiredMark(QWidget* parent)
{
    auto* l = new QLabel(QStringLiteral("*"), parent);
    l->setStyleSheet(QStringLiteral("color: red;"));
    l->setToolTip(QStringLiteral("必填项"));
    return l;
}

void OnClick(QAbstractButton* button, const std::function<void()>& fn)
{
    // The button is the connection's context, so the handler goes away with the button. window()
    // is read at each click, not at connection time.
    QObject::connect(button, &QAbstractButton::clicked, button, [button, fn] { Guarded(button->window(), fn); });
}

QHBoxLayout* ButtonBar(QWidget* owner, std::initializer_list<ButtonSpec> buttons, QLabel* status)
{
    auto* bar = new QHBoxLayout;
    if (status)
        bar->addWidget(status, 1);
    else
        bar->addStretch(1);
    for (const ButtonSpec& spec : buttons) {
        QPushButton* b = PlainButton(owner, spec.name, spec.caption);
        if (spec.onClick)
            OnClick(b, spec.onClick);
        if (spec.out)
            *spec.out = b;
        bar->addWidget(b);
    }
    return bar;
}

QPushButton* PlainButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = named(new QPushButton(caption, parent), name);
    // Inside a dialog an auto-default button becomes default while focused and would take Enter,
    // so this is turned off.
    b->setAutoDefault(false);
    return b;
}

QLabel* ScreenTitle(QWidget* parent, const QString& text)
{
    auto* l = named(new QLabel(text, parent), "cxlbl5");
    QFont f = l->font();
    f.setPixelSize(21);
    f.setBold(true);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: blue;"));
    return l;
}

std::function<void()> CloseScreen(QDialog* screen)
{
    return [screen] { screen->close(); };
}

}  // namespace syt::ui
