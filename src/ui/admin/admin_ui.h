#pragma once
// What the tabbed list screens of this area share: the title and their buttons.

#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace syt::ui {

// The blue title of a screen (cxlbl5).
QLabel* AdminTitle(QWidget* parent, const QString& text);
// A button that Enter never presses.
QPushButton* AdminButton(QWidget* parent, const char* name, const QString& caption);

}  // namespace syt::ui
