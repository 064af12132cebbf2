// Tab and Shift+Tab leave every control: a grid with rows, a box whose screen swallows what
// is typed into it, a text box that would take Tab; Ctrl+Tab moves between a grid's cells.
#include "ui/kit/f_base_1.h"
#include "ui/kit/grid.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace syt::ui;

namespace {

void fillGrid(Grid& grid)
{
    grid.setColumns({{QStringLiteral("代号"), QStringLiteral("goodsid"), 40},
                     {QStringLiteral("品牌/品名"), QStringLiteral("company"), 100},
                     {QStringLiteral("数量"), QStringLiteral("total"), 50, QStringLiteral("0.00")}});
    grid.setRows({QStringLiteral("goodsid"), QStringLiteral("company"), QStringLiteral("total")},
                 {{1, QStringLiteral("马可波罗"), 2.0}, {2, QStringLiteral("东鹏"), 3.0}});
}

// A screen whose key preview swallows every key in its picker box and whose 摘要 box
// takes Tab as text, between a code box and its buttons.
class PickerScreen : public Tt_base_1 {
public:
    PickerScreen()
    {
        auto* v = new QVBoxLayout(this);
        code = new QLineEdit(this);
        picker = new QLineEdit(this);
        summary = new QPlainTextEdit(this);
        grid = new Grid(this);
        fillGrid(*grid);
        post = new QPushButton(QStringLiteral("过账"), this);
        quit = new QPushButton(QStringLiteral("退出"), this);
        for (QWidget* w : std::initializer_list<QWidget*>{code, picker, summary, grid, post, quit})
            v->addWidget(w);
    }
    QLineEdit* code;
    QLineEdit* picker;
    QPlainTextEdit* summary;
    Grid* grid;
    QPushButton* post;
    QPushButton* quit;

protected:
    bool FormKeyDown(QKeyEvent* e) override
    {
        if (Tt_base_1::FormKeyDown(e))
            return true;
        return focusWidget() == picker && e->key() != Qt::Key_Backspace;
    }
};

void tab(QWidget& window, bool back = false)
{
    QWidget* f = window.focusWidget();
    ASSERT_NE(f, nullptr);
    if (back)
        QTest::keyClick(f, Qt::Key_Backtab, Qt::ShiftModifier);
    else
        QTest::keyClick(f, Qt::Key_Tab);
}

}  // namespace

TEST(TabKeys, LeaveAPickerBoxATextBoxAndAGridInEitherDirection)
{
    PickerScreen s;
    s.show();
    QApplication::setActiveWindow(&s);
    s.picker->setFocus();
    QTest::keyClicks(s.picker, QStringLiteral("ab"));
    EXPECT_EQ(s.picker->text(), QString()) << "the screen swallows what is typed";

    const QList<QWidget*> forward = {s.summary, s.grid, s.post, s.quit, s.code, s.picker};
    for (QWidget* expected : forward) {
        tab(s);
        EXPECT_EQ(s.focusWidget(), expected) << expected->metaObject()->className();
    }
    const QList<QWidget*> back = {s.code, s.quit, s.post, s.grid, s.summary, s.picker};
    for (QWidget* expected : back) {
        tab(s, true);
        EXPECT_EQ(s.focusWidget(), expected) << expected->metaObject()->className();
    }
    EXPECT_EQ(s.summary->toPlainText(), QString()) << "Tab typed into the 摘要";
    EXPECT_EQ(s.grid->currentIndex().row(), 0) << "Tab moved in the grid";
}

TEST(TabKeys, ShiftTabStopsWhereTabStopsAlsoAroundACompoundBox)
{
    // A combo box made editable after the controls behind it gets its text box at the end of
    // the focus chain, where a plain Shift+Tab lands in the combo box again and loops.
    Tt_base_1 s;
    auto* v = new QVBoxLayout(&s);
    auto* first = new QLineEdit(&s);
    auto* combo = new QComboBox(&s);
    auto* second = new QLineEdit(&s);
    auto* quit = new QPushButton(QStringLiteral("退出"), &s);
    for (QWidget* w : std::initializer_list<QWidget*>{first, combo, second, quit})
        v->addWidget(w);
    combo->setEditable(true);
    s.show();
    QApplication::setActiveWindow(&s);
    first->setFocus();

    QList<QWidget*> stops;
    for (int i = 0; i < 4; ++i) {
        tab(s);
        stops << s.focusWidget();
    }
    EXPECT_EQ(stops, (QList<QWidget*>{combo, second, quit, first}));
    stops.clear();
    for (int i = 0; i < 4; ++i) {
        tab(s, true);
        stops << s.focusWidget();
    }
    EXPECT_EQ(stops, (QList<QWidget*>{quit, second, combo, first}));
}

TEST(TabKeys, GridLetsTabGoAndMovesBetweenCellsWithCtrlTab)
{
    // Outside the base forms too (the main window's reminder grids).
    QDialog d;
    auto* v = new QVBoxLayout(&d);
    auto* before = new QLineEdit(&d);
    auto* grid = new Grid(&d);
    auto* after = new QPushButton(QStringLiteral("确定"), &d);
    v->addWidget(before);
    v->addWidget(grid);
    v->addWidget(after);
    fillGrid(*grid);
    d.show();
    QApplication::setActiveWindow(&d);
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 0));

    QTest::keyClick(grid, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(d.focusWidget(), grid);
    EXPECT_EQ(grid->currentIndex().column(), 1);
    QTest::keyClick(grid, Qt::Key_Tab, Qt::ControlModifier);
    QTest::keyClick(grid, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(grid->currentIndex().row(), 1) << "the last cell of a row goes on to the next row";
    EXPECT_EQ(grid->currentIndex().column(), 0);
    QTest::keyClick(grid, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(grid->currentIndex().row(), 0);
    EXPECT_EQ(grid->currentIndex().column(), 2);
    EXPECT_EQ(grid->rowCount(), 2);

    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_EQ(d.focusWidget(), after);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(d.focusWidget(), before);
}
