#pragma once
// A screen's search bar remembers its search mode in config.ini as the mode's text: the list
// screens in [CHAXUN] under the screen's key, the entry screens in their own section.
// Changing the mode writes it, empties the code box and focuses it; while the mode
// digitsItem is chosen the code box takes digits only. A write that fails is told in a box
// (what failed and why, logged) and the mode still applies:
//
//     ConnectSearchMode(cbb2, cxtxtdt1, {.key = QStringLiteral("GOODSINFOCHAXUN"), .digitsItem = 1});  // constructor
//     RestoreSearchMode(cbb2, cxtxtdt1, {.key = QStringLiteral("GOODSINFOCHAXUN"), .digitsItem = 1});  // FormShow

#include <QString>

class QComboBox;
class QLineEdit;

namespace syt::ui {

struct SearchModeSetting {
    QString section = QStringLiteral("CHAXUN");
    QString key;
    int digitsItem = -1;     // the mode whose code box takes digits only; -1: none
    bool clearCode = true;   // a change of mode empties the code box
    bool focusCode = true;   // and focuses it
};

// What restoring does where config.ini holds no mode of the combo.
enum class MissingMode {
    First,       // item 0
    WriteFirst,  // item 0, written when config.ini holds none
    NoneWithoutFile,  // item 0, but no mode at all when there is no config.ini yet
};

void ConnectSearchMode(QComboBox* modes, QLineEdit* code, const SearchModeSetting& s);
// Selects the remembered mode and applies its digit rule; signals nothing, writes nothing but
// as `missing` says.
void RestoreSearchMode(QComboBox* modes, QLineEdit* code, const SearchModeSetting& s, MissingMode missing = MissingMode::First);

// The code box takes digits only (a goods or employee id) or anything.
void SetDigitsOnly(QLineEdit* box, bool digits);

}  // namespace syt::ui
