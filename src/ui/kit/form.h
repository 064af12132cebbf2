#pragma once
// The small form builder every editor uses: caption + control rows with the required mark,
// and a named button bar, laid out and named in one call each.
//
//     auto* basic = named(new QGroupBox(QStringLiteral("基础信息"), this), "grp1");
//     FormRows rows(basic);
//     m_cxtxtdt1 = rows.add<QLineEdit>(QStringLiteral("联系人"), "cxtxtdt1", Required);
//     m_cbb2 = rows.add(QStringLiteral("部门"), named(new QLineEdit(basic), "cbb2"), Required, m_btn8);
//     ...
//     layout->addLayout(ButtonBar(this, {{"btn1", QStringLiteral("保存"), &m_btn1, [this] { save(); }},
//                                        {"btn2", QStringLiteral("退出(Esc)"), &m_btn2, CloseScreen(this)}},
//                                 m_lbl1));
//
// Button handlers run guarded: whatever they throw is shown by ShowError.

#include "ui/kit/widgetutil.h"

#include <QString>
#include <functional>
#include <initializer_list>

class QAbstractButton;
class QDialog;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

namespace syt::ui {

enum RowFlag { Optional = 0, Required = 1 };

// Rows of a grid layout installed on a container: caption | control [extra] | required mark.
class FormRows {
public:
    explicit FormRows(QWidget* container);

    // Adds control (and extra, such as a picker button, beside it) under caption.
    template <class T>
    T* add(const QString& caption, T* control, RowFlag flag = Optional, QWidget* extra = nullptr)
    {
        addRow(caption, control, flag, extra);
        return control;
    }
    // Creates a control of type T in the container, named name, and adds it.
    template <class T>
    T* add(const QString& caption, const char* name, RowFlag flag = Optional, QWidget* extra = nullptr)
    {
        return add(caption, named(new T(m_container), name), flag, extra);
    }
    // A control across the caption and control columns, without caption.
    void addWide(QWidget* control);
    // Keeps the rows at the top when the container grows.
    void stretch();

    QGridLayout* layout() const { return m_grid; }
    QWidget* container() const { return m_container; }
    int rowCount() const { return m_row; }

private:
    void addRow(const QString& caption, QWidget* control, RowFlag flag, QWidget* extra);
    QWidget* m_container;
    QGridLayout* m_grid;
    int m_row = 0;
};

// The red "*" beside a required box.
QLabel* RequiredMark(QWidget* parent);

// Connects a click to fn, run through Guarded with the button's window as parent.
void OnClick(QAbstractButton* button, const std::function<void()>& fn);

struct ButtonSpec {
    const char* name;               // control name, "btn1"
    QString caption;                // "保存"
    QPushButton** out = nullptr;    // where the screen keeps it; may be null
    std::function<void()> onClick;  // run guarded; empty: not connected
};

// A row of named buttons at the right (never default buttons: Enter does not press them),
// with status (a label of the screen, or null) taking the room at the left.
QHBoxLayout* ButtonBar(QWidget* owner, std::initializer_list<ButtonSpec> buttons, QLabel* status = nullptr);

// A named button that Enter never presses.
QPushButton* PlainButton(QWidget* parent, const char* name, const QString& caption);

// The blue title of a list screen (cxlbl5).
QLabel* ScreenTitle(QWidget* parent, const QString& text);

// A handler that closes the screen ("退出(Esc)").
std::function<void()> CloseScreen(QDialog* screen);

}  // namespace syt::ui
