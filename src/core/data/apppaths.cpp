/*
 * Resolves the program's file locations from one folder: the one given to setProgramDir, else the
 * running application's folder, else the working directory. Each path getter appends a fixed name
 * to it, while backupFolder reads its folder from config.ini.
 */
#include "core/data/apppaths.h"

#include "core/data/inifile.h"

#include <QCoreApplication>
#include <QDir>

namespace syt::AppPaths {

namespace {
QString& overrideDir()
{
    // Empty means no override is set, so programDir falls through to the application's folder.
    static QString dir;
    return dir;
}

QString withSlash(QString d)
{
    if (!d.endsWith(u'/'))
        d += u'/';
    return d;
}
}  // namespace

QString programDir()
{
    if (!overrideDir().isEmpty())
        return overrideDir();
    if (QCoreApplication::instance())
        return withSlash(QCoreApplication::applicationDirPath());
    return withSlash(QDir::currentPath());
}

void setProgramDir(const QString& dir)
{
    // An empty dir clears the override. A relative dir is resolved against the working directory
    // at this call, so later changes to it don't move the folder.
    overrideDir() = dir.isEmpty() ? QString() : withSlash(QDir(dir).absolutePath());
}

QString configIni() { return programDir() + QStringLiteral("config.ini"); }
QString defaultDatabase() { return programDir() + QStringLiteral("data.db"); }
QString printsDir() { return programDir() + QStringLiteral("prints/"); }
QString soundDir() { return programDir() + QStringLiteral("sound/"); }
QString docDir() { return programDir() + QStringLiteral("doc/"); }
QString layoutDir() { return programDir() + QStringLiteral("Layout/"); }
QString outputTxt() { return programDir() + QStringLiteral("output.txt"); }
QString helpFile() { return programDir() + QStringLiteral("help.html"); }

QString defaultBackupFolder()
{
    return QDir(QDir::homePath()).filePath(QStringLiteral("软件备份"));
}

QString backupFolder()
{
    // Trimmed, so a setting of only spaces counts as unset.
    const QString set = Config().ReadString(QStringLiteral("CONFIG"), QStringLiteral("DATABFHF")).trimmed();
    return set.isEmpty() ? defaultBackupFolder() : set;
}

}  // namespace syt::AppPaths
