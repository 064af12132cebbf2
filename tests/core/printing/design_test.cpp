/*
 * Exercises ReportDesignDoc, the editable report template. Bands are kept in print order, each
 * edit is one undo step, and edits with out-of-range indexes change nothing. issues() reports
 * fields that will not compile against a name scope. A local helper flattens the bands into "kind"
 * or "kind:group" strings, so band order can be compared as a list. The undo tests walk back one
 * step at a time and check the state after each.
 */
#include "core/printing/design.h"

#include <gtest/gtest.h>

using namespace syt::printing;

namespace {

// Builds each band's key, appending ':' and the group name when the band belongs to a group, e.g.
// groupHeader:store.
QStringList kinds(const ReportDesignDoc& d)
{
    QStringList out;
    for (const Band& b : d.report().bands)
        out << BandKindKey(b.kind) + (b.group.isEmpty() ? QString() : u':' + b.group);
    return out;
}

}  // namespace

TEST(ReportDesignDoc, BandsGoInPrintOrderAndSingleKindsStaySingle)
{
    ReportDesignDoc d;
    const int data = d.addBand(BandKind::MasterData);
    // Adding a second MasterData band returns the index of the one that already exists.
    EXPECT_EQ(d.addBand(BandKind::MasterData), data);  // no second data band, no step
    d.addBand(BandKind::PageFooter);
    d.addBand(BandKind::ReportTitle);
    d.addGroup(QStringLiteral("store"));
    // Each group adds a header and a footer. The newer group's pair sits inside the older group's
    // pair, next to the data band, as the expected list shows.
    d.addGroup(QStringLiteral("class"));  // nests inside store
    EXPECT_EQ(kinds(d), QStringList({"reportTitle", "groupHeader:store", "groupHeader:class", "masterData",
                                     "groupFooter:class", "groupFooter:store", "pageFooter"}));
    // One step per call: the group's two bands go together.
    ASSERT_TRUE(d.undo());
    EXPECT_EQ(kinds(d), QStringList({"reportTitle", "groupHeader:store", "masterData", "groupFooter:store", "pageFooter"}));

    // Renaming a group renames its partner band.
    d.setBandGroup(1, QStringLiteral("companyinfo"));
    EXPECT_EQ(kinds(d), QStringList({"reportTitle", "groupHeader:companyinfo", "masterData", "groupFooter:companyinfo",
                                     "pageFooter"}));
}

TEST(ReportDesignDoc, AddMoveResizeDeleteAndUndoStepByStep)
{
    ReportDesignDoc d;
    const int b = d.addBand(BandKind::MasterData);
    ReportObject o;
    o.text = QStringLiteral("[company]");
    o.x = 10.04;  // positions snap to 0.1 mm
    o.y = 1;
    const int i = d.addObject(b, o);
    EXPECT_DOUBLE_EQ(d.object(b, i).x, 10.0);

    // A drag is many moves and one step.
    d.moveObject(b, i, 5, 0);
    // The moves passed false join the first move's step. x goes 10 → 15 → 20 → 25 and y goes 1 → 1
    // → 1.5 → 2, and the undo further down restores x 10 in a single step.
    d.moveObject(b, i, 5, 0.5, false);
    d.moveObject(b, i, 5, 0.5, false);
    EXPECT_DOUBLE_EQ(d.object(b, i).x, 25.0);
    EXPECT_DOUBLE_EQ(d.object(b, i).y, 2.0);
    // Nothing leaves the band's top-left corner.
    d.moveObject(b, i, -100, -100);
    EXPECT_DOUBLE_EQ(d.object(b, i).x, 0.0);
    EXPECT_DOUBLE_EQ(d.object(b, i).y, 0.0);
    // This geometry gives the object a right edge at 3 + 40 = 43. The inserted field starts there.
    d.setGeometry(b, i, QRectF(3, 1, 40, 7));
    ReportObject bold = d.object(b, i);
    bold.font.bold = true;
    d.setObject(b, i, bold);
    d.setObject(b, i, bold);  // no change, no step
    const int field = d.insertField(b, QStringLiteral("amount"));
    EXPECT_EQ(d.object(b, field).text, QStringLiteral("[amount]"));
    EXPECT_DOUBLE_EQ(d.object(b, field).x, 43.0);  // right of the last object
    d.removeObject(b, i);
    EXPECT_EQ(d.band(b).objects.size(), 1u);
    EXPECT_TRUE(d.modified());

    // Undo walks back through each step.
    ASSERT_TRUE(d.undo());  // delete
    EXPECT_EQ(d.band(b).objects.size(), 2u);
    ASSERT_TRUE(d.undo());  // field
    EXPECT_EQ(d.band(b).objects.size(), 1u);
    ASSERT_TRUE(d.undo());  // bold
    EXPECT_FALSE(d.object(b, i).font.bold);
    ASSERT_TRUE(d.undo());  // geometry
    // Before setGeometry set the width to 40, the object had the width it was added with, 30.
    EXPECT_DOUBLE_EQ(d.object(b, i).w, 30.0);
    ASSERT_TRUE(d.undo());  // move to the corner
    EXPECT_DOUBLE_EQ(d.object(b, i).x, 25.0);
    ASSERT_TRUE(d.undo());  // the drag, at once
    EXPECT_DOUBLE_EQ(d.object(b, i).x, 10.0);
    ASSERT_TRUE(d.undo());  // add
    EXPECT_TRUE(d.band(b).objects.empty());
    ASSERT_TRUE(d.undo());  // band
    EXPECT_EQ(d.bandCount(), 0);
    EXPECT_FALSE(d.canUndo());
    EXPECT_FALSE(d.undo());
    // Once every step is undone, the document counts as unmodified again.
    EXPECT_FALSE(d.modified());
}

TEST(ReportDesignDoc, MovesObjectsBetweenBandsAndRemovesBands)
{
    ReportDesignDoc d;
    const int data = d.addBand(BandKind::MasterData);
    d.addObject(data, ReportObject());
    // PageHeader prints before MasterData, so adding it returns index 0 and shifts the data band
    // to index 1.
    const int header = d.addBand(BandKind::PageHeader);  // goes in front of the data band
    EXPECT_EQ(header, 0);
    // Moves object 0 of band 1 into the header at (12, 2). The call returns the object's index in
    // its new band.
    const int moved = d.moveToBand(1, 0, header, 12, 2);
    EXPECT_EQ(moved, 0);
    EXPECT_TRUE(d.band(1).objects.empty());
    EXPECT_DOUBLE_EQ(d.object(0, 0).x, 12.0);
    d.removeBand(0);
    EXPECT_EQ(d.bandCount(), 1);
    // The first undo brings back the removed header band. The second moves the object back into
    // the data band at index 1.
    d.undo();
    d.undo();
    EXPECT_EQ(d.band(1).objects.size(), 1u);
    // Out-of-range indexes change nothing and add no step.
    const auto before = d.report();
    d.removeObject(5, 0);
    d.moveObject(1, 9, 1, 1);
    d.setBandHeight(-1, 3);
    EXPECT_EQ(d.report(), before);
}

TEST(ReportDesignDoc, UndoKeepsTheLastHundredSteps)
{
    ReportDesignDoc d;
    const int b = d.addBand(BandKind::MasterData);
    // This makes 150 height changes, 10 through 159. Only the last 100 stay undoable, and the
    // band's own addition is dropped too. Undo therefore stops at the 50th change, whose height is
    // 10 + 49 = 59.
    for (int i = 0; i < 150; ++i)
        d.setBandHeight(b, 10 + i);
    int undone = 0;
    while (d.undo())
        ++undone;
    EXPECT_EQ(undone, ReportDesignDoc::UndoLimit);
    EXPECT_DOUBLE_EQ(d.band(b).height, 59.0);
}

TEST(ReportDesignDoc, FlagsFieldsThatWouldPrintEmpty)
{
    ReportTemplate t;
    Band data;
    ReportObject good, bad, line;
    // A column, an aggregate with a pattern, a built-in and a named value all resolve against the
    // scope. The misspelt column is flagged, and the Line object's text is never compiled.
    good.text = QStringLiteral("[company] [SUM(amount)|0.00] 第[PAGE]页 [firm]");
    bad.text = QStringLiteral("[compny]");
    line.kind = ObjectKind::Line;
    line.text = QStringLiteral("[not checked]");
    data.objects = {good, bad, line};
    Band group;
    group.kind = BandKind::GroupHeader;
    // An unfinished expression as a group name is flagged against the group header band itself,
    // with object −1.
    group.group = QStringLiteral("SUM(");
    t.bands = {data, group};
    ReportDesignDoc d(t);
    // The scope knows two columns and one named value. The value being empty does not matter,
    // since only the name is checked.
    const NameScope scope({QStringLiteral("company"), QStringLiteral("amount")}, {{QStringLiteral("firm"), QString()}});
    const auto issues = d.issues(scope);
    ASSERT_EQ(issues.size(), 2u);
    EXPECT_EQ(issues[0].band, 0);  // the group header sorts first
    EXPECT_EQ(issues[0].object, -1);
    EXPECT_EQ(issues[1].object, 1);
    EXPECT_TRUE(issues[1].message.contains(QStringLiteral("compny")));
}
