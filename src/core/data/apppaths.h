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

}  // namespace syt::AppPaths
