/*
 * Tells whether a path belongs to the open SQLite database, and strips other users' rights from
 * the shop's files and its backup copies. IsDatabaseFile compares the chosen path with the
 * database path and each file beside it, first by cleaned absolute name and then by device and
 * inode from stat. The two Keep functions gather paths and hand each to takeOthersRights. No state
 * is kept between calls.
 */
#include "core/data/dbfiles.h"

#include "core/data/db.h"
#include "core/data/failurelog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace syt {

namespace {

bool statOf(const QString& path, struct stat* st)
{
    return ::stat(QFile::encodeName(path).constData(), st) == 0;
}

// A regular file of ours that other users may read or write loses those rights (by path).
void takeOthersRights(const QString& file)
{
    struct stat st {};
    const QByteArray name = QFile::encodeName(file);
    // A mode with any group or other bit set is cut to its owner bits, so 0644 becomes 0600; a
    // failed chmod is ignored.
    if (::stat(name.constData(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 077) != 0)
        ::chmod(name.constData(), st.st_mode & 0700);
}

}  // namespace

bool KeepsDataInFile(const Db& db)
{
    return db.connected() && db.engine() == Engine::Sqlite;
}

bool IsDatabaseFile(const Db& db, const QString& path)
{
    const QString own = db.path();
    if (own.isEmpty() || path.trimmed().isEmpty())
        return false;
    const QString chosen = QDir::cleanPath(QFileInfo(path.trimmed()).absoluteFilePath());
    struct stat c {};
    const bool chosenExists = statOf(chosen, &c);
    // The empty suffix stands for the database file itself. The inode check catches a hard link,
    // or a symlink that stat follows, under another name.
    for (const char* suffix : {"", "-wal", "-shm", "-journal", ".open"}) {
        const QString file = QDir::cleanPath(QFileInfo(own + QLatin1String(suffix)).absoluteFilePath());
        if (file == chosen)
            return true;
        struct stat o {};
        if (chosenExists && statOf(file, &o) && o.st_dev == c.st_dev && o.st_ino == c.st_ino)
            return true;
    }
    return false;
}

void KeepDatabaseFilesPrivate(const QString& databasePath)
{
    const QString path = databasePath.trimmed();
    if (path.isEmpty())
        return;
    // The error log is included on either engine; a server address adds no SQLite files.
    QStringList files{FailureLogPath(path)};
    if (!IsServerAddress(path))
        for (const char* suffix : {"", "-wal", "-shm", "-journal", ".open"})
            files << path + QLatin1String(suffix);
    for (const QString& file : files)
        takeOthersRights(file);
}

void KeepCopiesPrivate(const QString& folder)
{
    if (folder.trimmed().isEmpty())
        return;
    // Names compared without letter case: ".DB" as a user may have typed it.
    const QDir dir(folder.trimmed());
    for (const QString& name : dir.entryList({QStringLiteral("*.db"), QStringLiteral("*.db.sha256"), QStringLiteral("*.db.part")},
                                             QDir::Files | QDir::Hidden | QDir::System))
        takeOthersRights(dir.filePath(name));
}

}  // namespace syt
