/*
 * Helpers for the point-of-sale screens: a key filter for boxes whose value comes from a picker,
 * the "..." picker button and the row that joins it to its box, opening a screen by class name as
 * a modal dialog, a rights-checked bill query, writing an on/off switch into the SALE section of
 * the configuration, and copying a grid's footer totals into two boxes.
 */
#include "ui/pos/pos_screen.h"

#include "core/data/inifile.h"
#include "core/shell/rights.h"
#include "core/shell/session.h"
#include "ui/kit/form.h"
#include "ui/kit/grid.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"
#include "ui/kit/screens.h"
#include "ui/pos/member_ui.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace syt::ui {

// Returns true for keys that would type into a focused picker box, so the caller can drop them.
// For example, "a" carries text and gives true, while Left gives false.
bool PickerBoxSwallows(const QKeyEvent* e, std::initializer_list<const QWidget*> boxes)
{
    bool inBox = false;
    for (const QWidget* b : boxes)
        inBox = inBox || InFocus(b);
    if (!inBox)
        return false;
    switch (e->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    // Backspace, Tab and the caret-moving keys always pass through.
    case Qt::Key_End: return false;
    default: break;
    }
    if (IsEnter(e))
        return false;
    // Paste and Cut are caught by their shortcuts, Delete by its key, and any other key that
    // produces text is swallowed.
    return e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Cut) || e->key() == Qt::Key_Delete
           || !e->text().isEmpty();
}

QPushButton* PosPickerButton(QWidget* parent, const char* name, const QString& hint)
{
    auto* b = named(new QPushButton(QStringLiteral("..."), parent), name);
    b->setToolTip(hint);
    b->setFixedWidth(26);
    // Taking no focus and not being an auto-default keeps Tab and Enter on the boxes and stops
    // Enter from pressing this button.
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    return b;
}

QWidget* WithPosPickerButton(QWidget* parent, QWidget* box, QPushButton* button)
{
    auto* holder = new QWidget(parent);
    auto* h = new QHBoxLayout(holder);
    // Zero margins let the holder line up with plain boxes in a form, and the stretch factor below
    // gives all extra width to the box.
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(1);
    h->addWidget(box, 1);
    h->addWidget(button);
    return holder;
}

void OpenByClass(const QString& screenClass, int mode, QWidget* opener)
{
    ScreenArgs args;
    args.mode = mode;
    // A null result opens nothing. The screen is destroyed when OpenModal returns and the pointer
    // goes out of scope.
    if (const std::unique_ptr<QDialog> screen = CreateScreen(screenClass, opener, args))
        OpenModal(*screen);
}

void OpenBillQuery(int registerMode, QWidget* opener)
{
    // The right is checked for the current session's user against the main database.
    if (!HasRight(Db::main(), Session::current().userid, QStringLiteral("单据目录"))) {
        ShowMessage(RefusalText(QStringLiteral("票据查询"), RefusalWording::B), opener);
        return;
    }
    OpenByClass(QStringLiteral("Tt_store_info"), registerMode, opener);
}

void WriteSaleSwitch(const QString& key, bool on, QWidget* parent)
{
    Guarded(parent, [&] {
        IniFile config = Config();
        config.WriteBool(QStringLiteral("SALE"), key, on);
    });
}

void ShowFooterTotals(const Grid& grid, int amountItem, int quantityItem, QLineEdit* amount, QLineEdit* quantity)
{
    const QString a = grid.footerText(amountItem);
    const QString q = grid.footerText(quantityItem);
    // An empty footer text, as for an empty grid, shows as "0" rather than blank.
    amount->setText(a.isEmpty() ? QStringLiteral("0") : a);
    quantity->setText(q.isEmpty() ? QStringLiteral("0") : q);
}

}  // namespace syt::ui
