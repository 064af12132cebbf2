// The report screens are registered from the one list of definitions, AllReports(): each
// under its definition's screen class, which the menu, the rights, the drill-downs and the
// saved grid layouts name, whether a class of its own shows it or the report window itself.
#include "core/admin/report_list.h"
#include "core/shell/menu.h"
#include "support/fixtures.h"
#include "ui/kit/grid.h"
#include "ui/kit/msg.h"
#include "ui/kit/opener.h"
#include "ui/kit/reportwindow.h"
#include "ui/kit/screens.h"
#include "ui/reports/screens.h"
#include "ui/shell/screens.h"

#include <gtest/gtest.h>

using namespace syt;
using namespace syt::reports;
using namespace syt::ui;

namespace {

class ReportScreensTest : public test::ShopTest {
protected:
    void SetUp() override
    {
        test::ShopTest::SetUp();
        RegisterBuiltinScreens();
        RegisterReportScreens();  // again, should a test before have removed one
    }

    static ScreenArgs argsOf(const QString& screenClass)
    {
        ScreenArgs args;
        args.mode = 1;
        for (const MenuItem& m : MainMenuItems())
            if (m.screen == screenClass && m.mode > 0)
                args.mode = m.mode;
        return args;
    }
};

}  // namespace

TEST_F(ReportScreensTest, EveryDefinitionOpensUnderItsScreenClass)
{
    MsgCapture msgs;
    OpenCapture opened([](QDialog&) { return int(QDialog::Rejected); });
    QStringList screens;
    for (const ReportDef* def : AllReports()) {
        const std::string name = def->screen.toStdString();
        ASSERT_FALSE(def->screen.isEmpty()) << def->title.toStdString();
        EXPECT_FALSE(screens.contains(def->screen)) << name << " listed twice";
        screens << def->screen;
        EXPECT_EQ(FindReport(def->screen), def) << name;
        const std::unique_ptr<QDialog> s = CreateScreen(def->screen, nullptr, argsOf(def->screen));
        ASSERT_NE(s, nullptr) << name;
        auto* w = dynamic_cast<ReportWindow*>(s.get());
        ASSERT_NE(w, nullptr) << name;
        EXPECT_EQ(&w->definition(), def) << name;
        // Known by the class the menu names, its grid's layout saved under it as before.
        EXPECT_EQ(ScreenClassName(*w).toStdString(), name);
        EXPECT_EQ(w->grid()->layoutName().toStdString(), name + "cxgrd1");
    }
    // Among them the report screens of the other areas.
    for (const char* name : {"Tt_qxjb_detail", "Tt_store_info", "Tt_rc", "Tt_member_gz", "Tt_yf_hz", "Tt_sz_detail"})
        EXPECT_TRUE(screens.contains(QLatin1String(name))) << name;
    EXPECT_EQ(FindReport(QStringLiteral("Tt_buy_rk")), nullptr);
}

// A screen class that shows a report definition is in the list: a report screen registered
// by hand alone would be missed by the checks that walk it (its template, this test).
TEST_F(ReportScreensTest, EveryRegisteredReportWindowIsListed)
{
    MsgCapture msgs;
    OpenCapture opened([](QDialog&) { return int(QDialog::Rejected); });
    QStringList reportScreens;
    for (const QString& name : RegisteredScreens()) {
        const std::unique_ptr<QDialog> s = CreateScreen(name, nullptr, argsOf(name));
        ASSERT_NE(s, nullptr) << name.toStdString();
        if (const auto* w = dynamic_cast<const ReportWindow*>(s.get())) {
            reportScreens << name;
            EXPECT_TRUE(AllReports().contains(&w->definition())) << name.toStdString();
            EXPECT_EQ(w->definition().screen.toStdString(), name.toStdString());
        }
    }
    EXPECT_EQ(reportScreens.size(), AllReports().size());
}
