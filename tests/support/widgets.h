#pragma once
// Finding and driving the controls of a screen by their control names.

#include <QString>
#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>

namespace syt::ui {
class Grid;
}

namespace syt::test {

// The descendant of that type and objectName; a test failure (and nullptr) when there is none.
template <class T>
T* child(const QWidget& w, const char* name)
{
    T* c = w.findChild<T*>(QString::fromUtf8(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// Clicks the named button.
void click(const QWidget& w, const char* button);
// The text of the named line edit, label or combo box.
QString text(const QWidget& w, const char* name);
// Types into the named line edit (replacing its text).
void setText(const QWidget& w, const char* name, const QString& text);

// The values of a field in every row of a grid, in the grid's order, as text.
QStringList ColumnValues(const ui::Grid* grid, const QString& field);

// The text of a PDF file through pdftotext (UTF-8), empty when it cannot be read.
QString PdfText(const QString& pdf);

}  // namespace syt::test
