#include "ui/kit/searchmode.h"

#include "core/data/inifile.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>

namespace syt::ui {

namespace {

const QString kSection = QStringLiteral("CHAXUN");

void write(const QString& key, const QString& text)
{
    try {
        Config().WriteString(kSection, key, text);
    } catch (const std::exception&) {
        // A read-only program folder only loses the remembered mode.
    }
}

void applyValidator(QComboBox* modes, QLineEdit* code, int digitsItem)
{
    code->setValidator(modes->currentIndex() == digitsItem
                           ? new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), code)
                           : nullptr);
}

}  // namespace

void ConnectSearchMode(QComboBox* modes, QLineEdit* code, const QString& key, int digitsItem)
{
    QObject::connect(modes, &QComboBox::currentTextChanged, code, [modes, code, key, digitsItem] {
        write(key, modes->currentText());
        code->clear();
        applyValidator(modes, code, digitsItem);
        code->setFocus();
    });
}

void RestoreSearchMode(QComboBox* modes, QLineEdit* code, const QString& key, int digitsItem, bool writeWhenMissing)
{
    const QSignalBlocker block(modes);
    const IniFile ini = Config();
    const QString saved = ini.exists() ? ini.ReadString(kSection, key) : QString();
    const int i = saved.isEmpty() ? -1 : modes->findText(saved);
    modes->setCurrentIndex(i >= 0 ? i : 0);
    if (saved.isEmpty() && writeWhenMissing)
        write(key, modes->currentText());
    applyValidator(modes, code, digitsItem);
}

}  // namespace syt::ui
