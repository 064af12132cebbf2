// A program that restores a shop and can be held or killed at a chosen moment: connects the
// program's own connection to the database, as the program does at login, in the program
// folder given, and restores the copy (a copy without a record is taken). At the step named
// it prints "at <step>" and waits: a line "go" on its standard input lets it go on, its input
// closed ends it there, and so does a kill; a restore that runs to its end prints "done", one
// that fails says why on its standard error.
//
// With the step "backup" it backs the shop up into the safety copy's name instead (the copy
// is not read: "-"), printing "done" or what the backup screen would say.
//
// With "--stick <bytes>" the safety copy's folder is a file system of that size (a tmpfs,
// seen by this program and its children only) holding the copy and its record: a nearly
// full USB stick. A program that may not mount one prints "no-mount" and ends.
#include "core/admin/backup.h"
#include "core/data/apppaths.h"
#include "core/data/db.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace syt;

namespace {

const char* stepName(admin::RestoreStep s)
{
    switch (s) {
    case admin::RestoreStep::Check:
        return "check";
    case admin::RestoreStep::SafetyCopy:
        return "safety";
    case admin::RestoreStep::Replace:
        return "replace";
    case admin::RestoreStep::Commit:
        return "commit";
    case admin::RestoreStep::Committed:
        return "committed";
    }
    return "";
}

// Mounts a tmpfs of bytes on the folder, in a mount namespace of this program's own (before
// any thread starts), and puts the copy and its record on it. Returns the copy there.
QString onStick(const QString& copy, const QString& folder, const char* bytes)
{
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
        || ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, (QByteArray("mode=0700,size=") + bytes).constData()) != 0)
        return {};
    if (copy == QLatin1String("-"))
        return copy;
    const QString there = folder + u'/' + QFileInfo(copy).fileName();
    QFile::copy(copy, there);
    QFile::copy(admin::CopyRecordPath(copy), admin::CopyRecordPath(there));
    return there;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 6) {
        std::fprintf(stderr, "usage: restore_runner <program folder> <database> <copy>|- <safety copy> <step>|backup [--stick <bytes>]\n");
        return 2;
    }
    QString copy = QString::fromLocal8Bit(argv[3]);
    const QString safety = QString::fromLocal8Bit(argv[4]);
    if (argc >= 8 && qstrcmp(argv[6], "--stick") == 0) {
        copy = onStick(copy, QFileInfo(safety).absolutePath(), argv[7]);
        if (copy.isEmpty()) {
            std::printf("no-mount\n");
            return 4;
        }
    }
    QCoreApplication app(argc, argv);
    AppPaths::setProgramDir(QString::fromLocal8Bit(argv[1]));
    const QString stop = QString::fromLatin1(argv[5]);
    try {
        Db::main().ConnectDatabase(QString::fromLocal8Bit(argv[2]));
        if (stop == QLatin1String("backup")) {
            try {
                admin::BackupDatabase(Db::main(), safety);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "%s\n", qPrintable(admin::BackupFailureText(e)));
                return 1;
            }
            std::printf("done\n");
            return 0;
        }
        admin::RestoreDatabase(
            Db::main(), copy, safety,
            [&stop](admin::RestoreStep s) {
                if (stop != QLatin1String(stepName(s)))
                    return;
                std::printf("at %s\n", stepName(s));
                std::fflush(stdout);
                QByteArray line;
                for (char c; ::read(STDIN_FILENO, &c, 1) == 1;) {
                    if (c != '\n') {
                        line += c;
                    } else if (line == "go") {
                        return;
                    } else {
                        line.clear();
                    }
                }
                std::_Exit(3);
            },
            [] { return true; });
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::printf("done\n");
    return 0;
}
