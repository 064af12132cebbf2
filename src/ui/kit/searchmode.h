#pragma once
// The search bar of the list screens keeps its search mode in config.ini, [CHAXUN] under the
// screen's key, as the mode's text. Changing the mode writes it, empties the code box and
// focuses it; while the mode digitsItem is chosen the code box takes digits only:
//
//     ConnectSearchMode(cbb2, cxtxtdt1, QStringLiteral("GOODSINFOCHAXUN"), 1);   // constructor
//     RestoreSearchMode(cbb2, cxtxtdt1, QStringLiteral("GOODSINFOCHAXUN"), 1);   // FormShow

#include <QString>

class QComboBox;
class QLineEdit;

namespace syt::ui {

void ConnectSearchMode(QComboBox* modes, QLineEdit* code, const QString& key, int digitsItem);
// Selects the remembered mode (when config.ini holds one that the combo has), else item 0;
// writeWhenMissing writes item 0's text then. Changes nothing else.
void RestoreSearchMode(QComboBox* modes, QLineEdit* code, const QString& key, int digitsItem,
                       bool writeWhenMissing = false);

}  // namespace syt::ui
