/*
 * Shared helpers of the finance screens: the title, the picker button, the blue panel, footer
 * sums, the EntryKeys key router, the display of refusals, and drill-downs to the document
 * register and the cash-box history. A screen fills EntryKeys in its constructor through picker
 * and next, then consults it from FormKeyDown. handle climbs from the focused widget to a
 * registered control. By that control it decides whether the key is swallowed, opens a picker or
 * moves the focus on.
 */
#include "ui/finance/finance_ui.h"

#include "ui/kit/form.h"
#include "ui/kit/grid.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"
#include "ui/kit/rightcheck.h"
#include "ui/kit/screens.h"
#include "ui/kit/widgetutil.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace syt::ui {

QLabel* FinanceTitle(QWidget* parent, const QString& text)
{
    QLabel* l = ScreenTitle(parent, text);
    QFont f = l->font();
    f.setUnderline(true);
    l->setFont(f);
    return l;
}

QPushButton* PickerButton(QWidget* parent, const char* name, const QString& hint)
{
    QPushButton* b = PlainButton(parent, name, QStringLiteral("..."));
    b->setToolTip(hint);
    b->setFixedWidth(24);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QFrame* SkyBluePanel(QWidget* parent, const char* name)
{
    auto* f = named(new QFrame(parent), name);
    f->setAutoFillBackground(true);
    QPalette pal = f->palette();
    pal.setColor(QPalette::Window, kSkyBlue);
    f->setPalette(pal);
    return f;
}

// Each field gives one Sum item with the "0.00" format; for example, {"qcje", "sr"} gives two
// items.
QVector<FooterItem> MoneySums(std::initializer_list<const char*> fields)
{
    QVector<FooterItem> items;
    for (const char* f : fields)
        items.push_back({FooterItem::Sum, QLatin1String(f), QStringLiteral("0.00"), QLatin1String(f)});
    return items;
}

void EntryKeys::picker(QLineEdit* box, std::function<void()> pick, QWidget* next)
{
    // Only the picker fills the box: no input method, no paste from the menu, no drops.
    box->setAttribute(Qt::WA_InputMethodEnabled, false);
    box->setContextMenuPolicy(Qt::NoContextMenu);
    box->setAcceptDrops(false);
    m_pickers.push_back({box, std::move(pick)});
    // The next control is stored for picker boxes as well, so Enter in a filled box can move on.
    m_next.insert(box, next);
}

void EntryKeys::next(QWidget* from, QWidget* to)
{
    m_next.insert(from, to);
}

bool IsEnterKey(const QKeyEvent* e)
{
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

bool EntryKeys::handle(QKeyEvent* e, QWidget* focus) const
{
    if (!focus)
        return false;
    // A spin box or date box takes the key in its line edit.
    QWidget* from = focus;
    // The focus can sit in a child of a registered control, such as the line edit inside a date
    // box. Climbing the parents finds the registered control; with none found, the key is not
    // used.
    while (from && !m_next.contains(from))
        from = from->parentWidget();
    if (!from)
        return false;
    // Only the first picker entry for the box counts, because each branch below returns.
    for (const Picker& p : m_pickers) {
        if (p.box != from)
            continue;
        if (IsEnterKey(e)) {
            // Enter in an empty picker box opens its picker through Guarded on the box's window.
            // In a filled box it moves to the next control, if one is set. Either way the key is
            // used.
            if (p.box->text().isEmpty())
                Guarded(p.box->window(), p.pick);
            else if (QWidget* n = m_next.value(from))
                n->setFocus();
            return true;
        }
        // Typed characters other than Backspace never reach the box.
        return e->key() != Qt::Key_Backspace && !e->text().isEmpty();
    }
    // A box that is not a picker uses only Enter, and only when it has a next control. Moving into
    // a line edit selects its text, so typing replaces it.
    if (IsEnterKey(e)) {
        if (QWidget* n = m_next.value(from)) {
            n->setFocus();
            if (auto* box = qobject_cast<QLineEdit*>(n))
                box->selectAll();
            return true;
        }
    }
    return false;
}

void ShowRefusal(const posting::Refusal& r, const QHash<posting::EntryField, QWidget*>& boxes, QWidget* parent)
{
    ShowMessage(r.message(), parent);
    // boxes.value gives a null pointer for a field missing from the map, so the focus is left
    // untouched.
    if (QWidget* box = boxes.value(r.field())) {
        box->setFocus();
        if (auto* line = qobject_cast<QLineEdit*>(box))
            line->selectAll();
    }
}

void OpenDocumentRegister(int mode, qint64 bseqid, QWidget* parent)
{
    if (!RightCheck(QStringLiteral("单据目录"), RefusalWording::A, parent))
        return;
    ScreenArgs args;
    args.mode = mode;
    args.key = bseqid;
    // If CreateScreen returns nothing, no screen opens and no message is shown here.
    if (std::unique_ptr<QDialog> screen = CreateScreen(QStringLiteral("Tt_store_info"), parent, args))
        OpenModal(*screen);
}

void OpenRowDocument(const Grid& grid, int mode, QWidget* parent)
{
    if (grid.currentRowIndex() < 0)
        return;
    // A row without a bseqid value converts to 0.
    const qint64 bseqid = grid.currentValue(QStringLiteral("bseqid")).toLongLong();
    Guarded(parent, [&] { OpenDocumentRegister(mode, bseqid, parent); });
}

void OpenCashBoxHistory(const QVariant& fsrq, QWidget* parent)
{
    if (!RightCheck(QStringLiteral("钱箱出入款历史"), RefusalWording::B, parent))
        return;
    ScreenArgs args;
    args.mode = 2;
    args.key = fsrq;
    if (std::unique_ptr<QDialog> screen = CreateScreen(QStringLiteral("Tt_qxjb_detail"), parent, args))
        OpenModal(*screen);
}

}  // namespace syt::ui
