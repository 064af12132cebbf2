// The designer window driven like a user: toolbar, field list, mouse on the canvas,
// property panel, undo, preview, save and close. Nothing is shown modally.
#include "core/printing/template.h"
#include "ui/kit/designer/report_designer.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"
#include "ui/kit/report_preview.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace syt::printing;
using namespace syt::ui;

namespace {

// Builds 80 rows over the fields goodsid, company and amount, with goodsid running 1 to 80 and
// amount 10.5 times the row's index; eighty rows are enough for the preview test to need more than
// one page.
ReportData rows()
{
    ReportData d({QStringLiteral("goodsid"), QStringLiteral("company"), QStringLiteral("amount")});
    for (int i = 0; i < 80; ++i)
        d.addRow({i + 1, QStringLiteral("抛光砖%1").arg(i), 10.5 * i});
    return d;
}

class DesignerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = dir.filePath(QStringLiteral("prints/明细.frf"));
        // Each test starts from an empty template bound to these rows and to a single value named
        // firm; the window is shown at a fixed size so that the canvas has real geometry for mouse
        // input.
        designer = std::make_unique<ReportDesigner>(path, ReportTemplate(), rows(),
                                                    ReportValues{{QStringLiteral("firm"), QStringLiteral("石韵")}});
        designer->resize(1200, 800);
        designer->show();
        canvas = designer->findChild<QWidget*>(QStringLiteral("canvas"));
        ASSERT_NE(canvas, nullptr);
    }

    // Triggers the action with this object name the way a toolbar or menu click would, so each
    // test runs the designer's own handlers.
    void act(const char* name)
    {
        auto* a = designer->findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        a->trigger();
    }

    // Emits the list's double-click signal directly, so the item does not need to be on screen;
    // the label must match exactly one item.
    void insertFromList(const QString& label)
    {
        auto* list = designer->findChild<QListWidget*>(QStringLiteral("lstFields"));
        const auto items = list->findItems(label, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << label.toStdString();
        Q_EMIT list->itemDoubleClicked(items.first());
    }

    // Canvas pixels of a point given in mm inside the only band.
    QPoint at(double xMm, double yMm) const
    {
        // Millimetres become pixels through the canvas's logical DPI, with 0.5 added before
        // truncating so the result rounds to the nearest pixel. For example, at 96 dpi there are
        // about 3.78 pixels per mm, so the point (5, 3) maps to x = int(20 + 18.9 + 0.5) = 39 and
        // y = int(38 + 11.34 + 0.5) = 49.
        const double ppm = canvas->logicalDpiX() / 25.4;
        return QPoint(int(20 + xMm * ppm + 0.5), int(20 + 18 + yMm * ppm + 0.5));
    }

    void drag(QPoint from, QPoint to)
    {
        QTest::mousePress(canvas, Qt::LeftButton, {}, from);
        QTest::mouseMove(canvas, from + QPoint(4, 0));
        QTest::mouseMove(canvas, to);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
    }

    const ReportDesignDoc& doc() const { return designer->doc(); }

    QTemporaryDir dir;
    QString path;
    std::unique_ptr<ReportDesigner> designer;
    QWidget* canvas = nullptr;
};

}  // namespace

TEST_F(DesignerTest, BuildMoveResizeDeleteUndoAndSave)
{
    act("band_masterData");
    ASSERT_EQ(doc().bandCount(), 1);
    insertFromList(QStringLiteral("company"));
    ASSERT_EQ(doc().band(0).objects.size(), 1u);
    EXPECT_EQ(doc().object(0, 0).text, QStringLiteral("[company]"));
    EXPECT_EQ(designer->selectedObject(), 0);

    // Drag the field 20 mm right: one step, snapped to 0.1 mm.
    const ReportObject before = doc().object(0, 0);
    // The press lands 5 mm in and 3 mm down inside the field, and the drag is purely horizontal,
    // so y must come back exactly equal; the 0.3 mm tolerance allows for pixel rounding and
    // snapping.
    drag(at(before.x + 5, before.y + 3), at(before.x + 25, before.y + 3));
    EXPECT_NEAR(doc().object(0, 0).x, before.x + 20, 0.3);
    EXPECT_DOUBLE_EQ(doc().object(0, 0).y, before.y);

    // Drag the corner handle: wider and taller.
    const ReportObject moved = doc().object(0, 0);
    // Pressing exactly on the bottom-right corner picks up the resize handle instead of moving the
    // field.
    drag(at(moved.x + moved.w, moved.y + moved.h), at(moved.x + moved.w + 10, moved.y + moved.h + 2));
    EXPECT_NEAR(doc().object(0, 0).w, moved.w + 10, 0.3);
    EXPECT_NEAR(doc().object(0, 0).h, moved.h + 2, 0.3);

    // Delete, then undo three times: back where the field was inserted.
    act("actDelete");
    EXPECT_TRUE(doc().band(0).objects.empty());
    // The three undos take back the delete, the resize and the move, in that order, and leave the
    // insertion in place; that is why the field must equal its state from before the move.
    act("actUndo");
    act("actUndo");
    act("actUndo");
    ASSERT_EQ(doc().band(0).objects.size(), 1u);
    EXPECT_EQ(doc().object(0, 0), before);

    act("actSave");
    ReportTemplate saved;
    // Reloading the file checks that what was written matches the document, and saving must also
    // clear the modified flag.
    ASSERT_EQ(LoadTemplateFile(path, &saved, nullptr), LoadStatus::Ok);
    EXPECT_EQ(saved, doc().report());
    EXPECT_FALSE(doc().modified());
}

TEST_F(DesignerTest, TypingIsOneStepAndBadFieldsAreFlagged)
{
    act("band_masterData");
    act("actText");
    auto* edit = designer->findChild<QPlainTextEdit*>(QStringLiteral("edText"));
    auto* issue = designer->findChild<QLabel*>(QStringLiteral("lblIssue"));
    auto* status = designer->findChild<QLabel*>(QStringLiteral("lblStatus"));
    edit->setFocus();
    edit->selectAll();
    // "[compan" leaves a bracket open, so both the issue label and the status bar report one
    // faulty expression; typing "y]" then closes it and clears every issue.
    QTest::keyClicks(edit, QStringLiteral("[compan"));
    EXPECT_EQ(doc().object(0, 0).text, QStringLiteral("[compan"));
    EXPECT_TRUE(issue->text().contains(QStringLiteral("缺少“]”"))) << issue->text().toStdString();
    EXPECT_TRUE(status->text().contains(QStringLiteral("1 处表达式有错"))) << status->text().toStdString();
    EXPECT_TRUE(designer->objectHasIssue(0, 0));
    QTest::keyClicks(edit, QStringLiteral("y]"));
    EXPECT_TRUE(issue->text().isEmpty());
    EXPECT_TRUE(designer->issueTexts().isEmpty());
    // All that typing undoes at once, back to the new text object.
    act("actUndo");
    EXPECT_EQ(doc().object(0, 0).text, QStringLiteral("文本"));
}

// The two text options of the property panel reach the object and the saved file.
TEST_F(DesignerTest, ShrinkAndHideEmptyAreSetOnTheObjectAndSaved)
{
    act("band_masterData");
    insertFromList(QStringLiteral("company"));
    for (const char* name : {"chkShrink", "chkHideEmpty"}) {
        auto* box = designer->findChild<QCheckBox*>(QString::fromLatin1(name));
        ASSERT_NE(box, nullptr) << name;
        EXPECT_TRUE(box->isEnabled()) << name;
        EXPECT_FALSE(box->isChecked()) << name;
        // Clicking 4 px from the left edge at mid-height hits the box's indicator.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
    }
    EXPECT_TRUE(doc().object(0, 0).shrink);
    EXPECT_TRUE(doc().object(0, 0).hideEmpty);
    act("actSave");
    ReportTemplate saved;
    ASSERT_EQ(LoadTemplateFile(path, &saved, nullptr), LoadStatus::Ok);
    ASSERT_EQ(saved.bands.size(), 1u);
    EXPECT_TRUE(saved.bands[0].objects[0].shrink);
    EXPECT_TRUE(saved.bands[0].objects[0].hideEmpty);
    // Only the last toggle, hide-empty, is undone, while shrink keeps its value.
    act("actUndo");
    EXPECT_FALSE(doc().object(0, 0).hideEmpty);
    EXPECT_TRUE(doc().object(0, 0).shrink);
}

TEST_F(DesignerTest, PreviewShowsTheBoundRows)
{
    act("band_pageFooter");
    insertFromList(QStringLiteral("页码 第N页 共M页"));
    act("band_masterData");
    insertFromList(QStringLiteral("goodsid"));
    insertFromList(QStringLiteral("值：firm"));
    int pages = 0;
    QStringList firstPage;
    // The preview dialog is captured instead of being shown; the callback reads the page count and
    // the first page's texts, then accepts.
    OpenCapture opened([&](QDialog& d) {
        auto* p = qobject_cast<ReportPreview*>(&d);
        pages = p->pageCount();
        firstPage = PageTexts(p->laidOut(), 0);
        return int(QDialog::Accepted);
    });
    act("actPreview");
    ASSERT_EQ(opened.opened(), QStringList(QStringLiteral("ReportPreview")));
    EXPECT_GT(pages, 1);  // 80 rows of 8 mm
    // The first page begins with row 1's goodsid, then the firm value, then row 2's goodsid.
    EXPECT_EQ(firstPage.mid(0, 3), QStringList({QStringLiteral("1"), QStringLiteral("石韵"), QStringLiteral("2")}));
    EXPECT_TRUE(firstPage.contains(QStringLiteral("第1页 共%1页").arg(pages)));
}

TEST_F(DesignerTest, ClosingAsksAboutUnsavedChanges)
{
    // Adding a band modifies the template, which is what makes closing ask first.
    act("band_reportTitle");
    {
        MsgCapture msgs({QMessageBox::Cancel});
        // Answering Cancel keeps the window open.
        designer->close();
        EXPECT_TRUE(designer->isVisible());
        ASSERT_EQ(msgs.count(), 1);
        EXPECT_EQ(msgs.last().text, QStringLiteral("报表模板已修改，是否保存？"));
        EXPECT_EQ(msgs.last().caption, QStringLiteral("温馨提示"));
    }
    {
        MsgCapture msgs({QMessageBox::Yes});
        // Answering Yes saves to the path and closes the window.
        QTest::keyClick(designer.get(), Qt::Key_Escape);
        EXPECT_FALSE(designer->isVisible());
        EXPECT_EQ(msgs.count(), 1);  // asked once, though Esc and closing both pass by
        EXPECT_TRUE(QFileInfo::exists(path));
    }
}
