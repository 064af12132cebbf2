#pragma once
// Qt's own texts (file, print and preview dialogs, message box buttons, the edit menu of
// text boxes, multimedia and serial port errors) in Chinese: the catalogs that Debian's
// qt6-translations-l10n installs beside Qt, and the few words they leave out (the file
// dialog's "Folder").

#include <QList>
#include <QStringList>

class QTranslator;

namespace syt::ui {

// The catalogs of Qt's translation folder that the program needs: qt_zh_CN (which pulls
// in qtbase_zh_CN and qtmultimedia_zh_CN) and qtserialport_zh_CN.
QStringList QtChineseCatalogs();

// Installs the catalogs found and the supplement on the application. Returns the
// translators installed (children of the application), so that a test can remove them.
QList<QTranslator*> InstallQtChineseTexts();

}  // namespace syt::ui
