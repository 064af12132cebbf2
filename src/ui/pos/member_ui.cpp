/*
 * Builds the small widgets and key handling that the member screens share: a title, a read-only
 * display box, plain buttons, and the right-aligned list tool bar. The tool bar's print button
 * pops up a report-template menu built over the grid's rows. EnterMovesOn builds on IsEnter and
 * InFocus to move the focus through an ordered list of boxes. A screen's key handler passes each
 * key event to it and treats a true result as consumed.
 */
#include "ui/pos/member_ui.h"

#include "ui/kit/form.h"
#include "ui/kit/grid.h"
#include "ui/kit/grid_export.h"
#include "ui/kit/report_print.h"
#include "ui/kit/shellrun.h"
#include "ui/kit/widgetutil.h"

#include <QAbstractSpinBox>
#include <QCursor>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace syt::ui {

QLabel* MemberScreenTitle(QWidget* parent, const QString& text)
{
    return ScreenTitle(parent, text);
}

QLineEdit* ShownOnly(QLineEdit* box)
{
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    // Copying the Window colour into Base gives the box the same background as its surroundings,
    // so it reads as a display rather than an input.
    QPalette pal = box->palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::Window));
    box->setPalette(pal);
    return box;
}

QPushButton* MemberButton(QWidget* parent, const char* name, const QString& caption)
{
    return PlainButton(parent, name, caption);
}

QHBoxLayout* MemberListToolBar(QDialog* screen, Grid* grid, const QString& templateName, bool withQuit)
{
    auto* bar = new QHBoxLayout;
    // The leading stretch pushes every button to the right edge.
    bar->addStretch(1);
    QPushButton* exportButton = MemberButton(screen, "btn14", QStringLiteral("导出"));
    QPushButton* print = MemberButton(screen, "btn13", QStringLiteral("打印"));
    QPushButton* calc = MemberButton(screen, "btn12", QStringLiteral("计算"));
    QPushButton* help = MemberButton(screen, "btn10", QStringLiteral("帮助"));
    for (QPushButton* b : {exportButton, print, calc, help})
        bar->addWidget(b);
    if (withQuit) {
        QPushButton* quit = MemberButton(screen, "btn9", QStringLiteral("退出"));
        bar->addWidget(quit);
        QObject::connect(quit, &QPushButton::clicked, screen, &QDialog::close);
    }
    auto* menu = named(new QMenu(screen), "pm1");
    // The grid is captured by pointer, so it must outlive the menu and the buttons whose handlers
    // use it.
    AddReportTemplateMenu(menu, templateName, [grid] { return GridRows(*grid); }, screen);
    QObject::connect(exportButton, &QPushButton::clicked, screen, [screen, grid] { ExportGridWithDialog(*grid, screen); });
    // The menu belongs to the screen and opens where the mouse cursor is.
    QObject::connect(print, &QPushButton::clicked, screen, [menu] { menu->popup(QCursor::pos()); });
    QObject::connect(calc, &QPushButton::clicked, screen, [] { StartCalculator(); });
    QObject::connect(help, &QPushButton::clicked, screen, [] { OpenHelp(); });
    return bar;
}

bool IsEnter(const QKeyEvent* e)
{
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

bool InFocus(const QWidget* w)
{
    const QWidget* f = w->window()->focusWidget();
    // f is null when no widget of the window holds focus, which gives false.
    return f && (f == w || w->isAncestorOf(f));
}

bool EnterMovesOn(QKeyEvent* e, const QVector<QWidget*>& order, QWidget* next)
{
    if (!IsEnter(e))
        return false;
    // Only the first focused entry counts. For example, with order {a, b, c} and the focus in b,
    // the focus goes to c; in c it goes to next.
    for (int i = 0; i < order.size(); ++i) {
        if (!InFocus(order[i]))
            continue;
        QWidget* to = i + 1 < order.size() ? order[i + 1] : next;
        // Enter in the last box with no next is still reported as used, so the caller does not
        // pass it on.
        if (!to)
            return true;
        // Typing then replaces what the box holds, as after Tab.
        to->setFocus(Qt::TabFocusReason);
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(to))
            spin->selectAll();
        else if (auto* edit = qobject_cast<QLineEdit*>(to))
            edit->selectAll();
        return true;
    }
    // Enter outside every listed box is left for the caller to handle.
    return false;
}

}  // namespace syt::ui
