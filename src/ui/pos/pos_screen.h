#pragma once
// What the till and the retail return screen share: the picker boxes that take Backspace and
// Enter only, the small picker buttons beside them, screens of other areas opened by class
// name, 票据查询, the [SALE] switches and the totals under the grid.

#include <QString>
#include <initializer_list>
#include <optional>

class QKeyEvent;
class QLineEdit;
class QPushButton;
class QWidget;

namespace syt::ui {

class Grid;

// Whether a key in one of the picker boxes must be swallowed: anything that would type,
// paste, cut or delete. Backspace, Enter and moving keys pass.
bool PickerBoxSwallows(const QKeyEvent* e, std::initializer_list<const QWidget*> boxes);

// The "..." button beside a picker box, and the two in one holder.
QPushButton* PosPickerButton(QWidget* parent, const char* name, const QString& hint);
QWidget* WithPosPickerButton(QWidget* parent, QWidget* box, QPushButton* button);

// A screen of another area opened modally by its class name (nothing when not registered).
void OpenByClass(const QString& screenClass, int mode, QWidget* opener);
// 票据查询: the right 单据目录, refused in the button's own words; then the document register.
void OpenBillQuery(int registerMode, QWidget* opener);

// [SALE] key := on in config.ini; a failure is shown.
void WriteSaleSwitch(const QString& key, bool on, QWidget* parent);
// 共计 and 品规: the footer texts of the amount and quantity sums, "0" when empty.
void ShowFooterTotals(const Grid& grid, int amountItem, int quantityItem, QLineEdit* amount, QLineEdit* quantity);

}  // namespace syt::ui
