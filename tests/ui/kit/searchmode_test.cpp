// The remembered search mode of a search bar: restored from config.ini, written on a change,
// the digit rule of its code box, and a write that fails told in a box while the mode applies.
#include "core/data/failurelog.h"
#include "core/data/inifile.h"
#include "support/fixtures.h"
#include "ui/kit/msg.h"
#include "ui/kit/searchmode.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace syt;
using namespace syt::ui;

namespace {

// Saves the mode under [SALE] CHAXUN. digitsItem 1 makes 按[代号] the mode whose code box takes
// digits only, so typing 12a3 there gives 123.
const SearchModeSetting kSetting{.section = QStringLiteral("SALE"), .key = QStringLiteral("CHAXUN"), .digitsItem = 1};

// A search bar for the tests: three modes and a code box, all owned by window. typed() clears the
// box, types the keys and returns what the box accepted.
struct Bar {
    QWidget window;
    QComboBox* modes = new QComboBox(&window);
    QLineEdit* code = new QLineEdit(&window);
    Bar() { modes->addItems({QStringLiteral("按[条码]"), QStringLiteral("按[代号]"), QStringLiteral("按[品名]")}); }
    QString typed(const QString& keys)
    {
        code->clear();
        QTest::keyClicks(code, keys);
        return code->text();
    }
};

}  // namespace

class SearchModeTest : public test::ShopTest {};

TEST_F(SearchModeTest, RestoresTheRememberedModeAsEachRuleSays)
{
    // Each case gives a saved mode or no file, the rule for a missing entry, the expected index,
    // and what config.ini then holds. A name the combo lacks falls back to index 0 but stays in
    // the file. WriteFirst writes 按[条码] when there is no file. NoneWithoutFile clears the
    // selection only when the file itself is missing.
    const struct {
        const char* saved;  // nullptr: no config.ini at all
        MissingMode missing;
        int index;
        const char* written;  // what config.ini holds afterwards ("" nothing)
    } cases[] = {
        {"按[代号]", MissingMode::First, 1, "按[代号]"},
        {"按[颜色]", MissingMode::First, 0, "按[颜色]"},  // a mode the combo lacks
        {nullptr, MissingMode::First, 0, ""},
        {nullptr, MissingMode::WriteFirst, 0, "按[条码]"},
        {nullptr, MissingMode::NoneWithoutFile, -1, ""},
        {"", MissingMode::NoneWithoutFile, 0, ""},  // a file without the key
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.saved ? c.saved : "(no file)") + " " + std::to_string(int(c.missing)));
        QFile::remove(shop->file(QStringLiteral("config.ini")));
        if (c.saved)
            Config().WriteString(QStringLiteral("SALE"), QStringLiteral("CHAXUN"), QString::fromUtf8(c.saved));
        Bar bar;
        // Index 2 is set first, so each expected index comes from the restore, not from the
        // combo's default.
        bar.modes->setCurrentIndex(2);
        RestoreSearchMode(bar.modes, bar.code, kSetting, c.missing);
        EXPECT_EQ(bar.modes->currentIndex(), c.index);
        EXPECT_EQ(Config().ReadString(QStringLiteral("SALE"), QStringLiteral("CHAXUN")), QString::fromUtf8(c.written));
        // The digit rule follows whichever index was restored.
        EXPECT_EQ(bar.typed(QStringLiteral("12a3")), c.index == 1 ? QStringLiteral("123") : QStringLiteral("12a3"));
    }
}

TEST_F(SearchModeTest, AChangeIsWrittenAndEmptiesTheBoxAndAFailedWriteIsToldWhileTheModeApplies)
{
    Bar bar;
    ConnectSearchMode(bar.modes, bar.code, kSetting);
    bar.window.show();
    bar.code->setText(QStringLiteral("abc"));
    // Choosing 按[代号] writes it to config.ini, empties the code box and turns the digit rule on.
    bar.modes->setCurrentIndex(1);
    EXPECT_EQ(Config().ReadString(QStringLiteral("SALE"), QStringLiteral("CHAXUN")), QStringLiteral("按[代号]"));
    EXPECT_TRUE(bar.code->text().isEmpty());
    EXPECT_EQ(bar.typed(QStringLiteral("7x8")), QStringLiteral("78"));

    // config.ini cannot be written (here: a folder stands in its place).
    QFile::remove(shop->file(QStringLiteral("config.ini")));
    ASSERT_TRUE(QDir(shop->dir()).mkdir(QStringLiteral("config.ini")));
    MsgCapture boxes;
    bar.code->setText(QStringLiteral("78"));
    bar.modes->setCurrentIndex(2);
    // The failed write shows one Critical box, yet the new mode still applies. The code box is
    // cleared, and 7x8 is kept because index 2 has no digit rule. The failure is also written to
    // the failure log kept beside the database.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("查询方式未能保存："))) << boxes.last().text.toStdString();
    EXPECT_EQ(boxes.last().icon, QMessageBox::Critical);
    EXPECT_TRUE(bar.code->text().isEmpty());
    EXPECT_EQ(bar.typed(QStringLiteral("7x8")), QStringLiteral("7x8"));
    QFile log(FailureLogPath(shop->dbPath()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QStringLiteral("查询方式未能保存")));
}
