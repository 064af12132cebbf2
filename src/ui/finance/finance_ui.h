#pragma once
// What the finance screens share: the blue title, boxes that only their pickers fill with
// Enter moving through the entry boxes, the employee picker of the shell, refusals shown
// with the box they name, and the drill-downs to the document register and the cash-box
// history.

#include "core/posting/posting.h"

#include <QHash>
#include <QString>
#include <QVector>
#include <functional>
#include <initializer_list>
#include <optional>

class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace syt::ui {

class Grid;
struct FooterItem;

// The blue, bold title of a screen (cxlbl5), underlined as the report windows' titles.
QLabel* FinanceTitle(QWidget* parent, const QString& text);
// The small "..." button beside a box that its picker fills; it takes no focus.
QPushButton* PickerButton(QWidget* parent, const char* name, const QString& hint);
// A sky-blue panel (entry panels, command columns).
QFrame* SkyBluePanel(QWidget* parent, const char* name);
// Footer sums "0.00" under the columns of the same fields.
QVector<FooterItem> MoneySums(std::initializer_list<const char*> fields);

// The keys of an entry panel. Boxes that only their pickers fill swallow typed characters
// but Backspace; Enter in an empty one opens its picker, in a filled one moves on. Enter in
// any other box listed moves to its next control; a button as the next control takes the
// focus (Enter never presses it).
class EntryKeys {
public:
    void picker(QLineEdit* box, std::function<void()> pick, QWidget* next);
    void next(QWidget* from, QWidget* to);
    // Returns whether the key was used. focus: the screen's focused control.
    bool handle(QKeyEvent* e, QWidget* focus) const;

private:
    struct Picker {
        QLineEdit* box;
        std::function<void()> pick;
    };
    QVector<Picker> m_pickers;
    QHash<QWidget*, QWidget*> m_next;
};

bool IsEnterKey(const QKeyEvent* e);


// A refusal of the core: its message as a plain box, then the focus on the box it names
// (boxes missing from the map keep the focus where it is).
void ShowRefusal(const posting::Refusal& r, const QHash<posting::EntryField, QWidget*>& boxes, QWidget* parent);

// The document register on one document (right 单据目录 first), in the opener's mode.
void OpenDocumentRegister(int mode, qint64 bseqid, QWidget* parent);
// The register on the document of the grid's focused row (bseqid; a row without one opens
// the register empty). Nothing without a focused row.
void OpenRowDocument(const Grid& grid, int mode, QWidget* parent);
// The cash-box history of the handovers at one time (right 钱箱出入款历史 first).
void OpenCashBoxHistory(const QVariant& fsrq, QWidget* parent);

}  // namespace syt::ui
