/*
 * Keeps a search-mode combo and its code box in step with config.ini. ConnectSearchMode writes
 * each chosen mode's text and resets the code box. RestoreSearchMode selects the saved text with
 * the combo's signals blocked, so restoring never runs that handler, and then applies the same
 * digits rule.
 */
#include "ui/kit/searchmode.h"

#include "core/data/inifile.h"
#include "ui/kit/msg.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>

namespace syt::ui {

namespace {

void write(QComboBox* modes, const SearchModeSetting& s)
{
    try {
        // The mode's text is stored, not its index, and restoring finds it again with findText.
        Config().WriteString(s.section, s.key, modes->currentText());
    } catch (const std::exception& e) {
        ShowError(e, modes->window(), QStringLiteral("查询方式未能保存："));
    }
}

void applyDigits(QComboBox* modes, QLineEdit* code, const SearchModeSetting& s)
{
    SetDigitsOnly(code, s.digitsItem >= 0 && modes->currentIndex() == s.digitsItem);
}

}  // namespace

void SetDigitsOnly(QLineEdit* box, bool digits)
{
    box->setValidator(digits ? new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), box) : nullptr);
}

void ConnectSearchMode(QComboBox* modes, QLineEdit* code, const SearchModeSetting& s)
{
    // An emptied combo (index -1) writes nothing but still resets the code box.
    QObject::connect(modes, &QComboBox::currentIndexChanged, code, [modes, code, s] {
        if (modes->currentIndex() >= 0)
            write(modes, s);
        if (s.clearCode)
            code->clear();
        applyDigits(modes, code, s);
        if (s.focusCode)
            code->setFocus();
    });
}

void RestoreSearchMode(QComboBox* modes, QLineEdit* code, const SearchModeSetting& s, MissingMode missing)
{
    {
        const QSignalBlocker block(modes);
        const IniFile ini = Config();
        const QString saved = ini.exists() ? ini.ReadString(s.section, s.key) : QString();
        const int i = saved.isEmpty() ? -1 : modes->findText(saved);
        // When no text is saved, or the saved text is not in the list, item 0 is chosen; with
        // NoneWithoutFile and no config.ini the index is -1 instead.
        modes->setCurrentIndex(i >= 0 ? i : missing == MissingMode::NoneWithoutFile && !ini.exists() ? -1 : 0);
        if (saved.isEmpty() && missing == MissingMode::WriteFirst)
            write(modes, s);
    }
    applyDigits(modes, code, s);
}

}  // namespace syt::ui
