#pragma once
// What the member screens share: the title, the list tool bar (导出, 打印 with the
// template pair, 计算, 帮助, 退出), shown-only boxes, Enter moving through a form, and the
// day the screens take as today.

#include <QString>
#include <QVector>

class QDialog;
class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QWidget;

namespace syt::ui {

class Grid;

// The blue title of a list screen (cxlbl5).
QLabel* MemberScreenTitle(QWidget* parent, const QString& text);
// A box that shows a value only: read-only, skipped by the focus, on a grey ground.
QLineEdit* ShownOnly(QLineEdit* box);
// A button that Enter never presses.
QPushButton* MemberButton(QWidget* parent, const char* name, const QString& caption);

// 导出 btn14, 打印 btn13 with the menu pm1 ("<X>设计" N1, "<X>打印" N3 over the grid's rows),
// 计算 btn12, 帮助 btn10 and, with withQuit, 退出 btn9 (closes), right-aligned.
QHBoxLayout* MemberListToolBar(QDialog* screen, Grid* grid, const QString& templateName, bool withQuit = true);

// Enter in one of the boxes moves the focus to the next one (after the last to next, when
// given). Returns whether the key was used.
bool EnterMovesOn(QKeyEvent* e, const QVector<QWidget*>& order, QWidget* next = nullptr);
bool IsEnter(const QKeyEvent* e);
// The screen's focus is on w (or inside it, as in an editable combo box), also while the
// window is not the active one.
bool InFocus(const QWidget* w);


}  // namespace syt::ui
