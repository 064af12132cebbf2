#pragma once
// Where the program keeps its files: everything lives in the program folder (the folder
// of the executable). Tests point it at a temp folder.

#include <QString>

namespace syt::AppPaths {

// The program folder with a trailing '/'.
QString programDir();
void setProgramDir(const QString& dir);

QString configIni();
QString defaultDatabase();  // data.db
QString printsDir();        // prints/
QString soundDir();         // sound/
QString docDir();           // doc/
QString layoutDir();        // Layout/
QString outputTxt();        // output.txt
QString helpFile();         // help.chm's stand-in

// The backup folder: config.ini [CONFIG] DATABFHF, else defaultBackupFolder().
QString backupFolder();
// "软件备份" in the user's home folder, used when none is set.
QString defaultBackupFolder();

}  // namespace syt::AppPaths
