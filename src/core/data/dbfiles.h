#pragma once
// The files SQLite keeps for a database. Only SQLite may open them: a process loses its
// POSIX locks on a file whenever any descriptor of that file is closed in the process, and
// another program may then checkpoint and delete the WAL that this one still writes into.

#include <QString>

namespace syt {

class Db;

// Whether db is connected to a database that keeps its data in a file of SQLite's, to which
// the files below, the file's copies (core/data/filecopy.h) and its open marks
// (core/data/openmarks.h) apply; false for a server's database and when db is closed. It
// says what may be done with the file (copy it, measure it, count its programs), never which
// SQL to run: a statement that differs between the engines takes its piece from core/data
// (enginesql.h, upkeep.h). tests/core/layers/engine_confined_test.cpp fails on SQL it chooses.
bool KeepsDataInFile(const Db& db);

// True when path names db's open database file, one SQLite keeps beside it (-wal, -shm,
// -journal) or the program's mark of it (.open, openmarks.h), by identity or by name. Looks
// at names and stat only, never opens a file.
bool IsDatabaseFile(const Db& db, const QString& path);

// The shop's files for their owner alone: the database file of path, the -wal, -shm and
// -journal SQLite keeps beside it, its open marks (core/data/openmarks.h) and its error log
// (core/data/failurelog.h), where another user may read or write them (as an earlier release
// made them, 0644), lose those rights. chmod on the path, never opening a file; a file that
// is not there or not ours to change is left as it is. Of a server's database only its error
// log is here.
void KeepDatabaseFilesPrivate(const QString& databasePath);

// The copies in folder (the backup folder: AppPaths::backupFolder()) that an earlier release
// left readable to other users (0644) lose those rights the same way: each copy holds the
// whole shop. Copies are known by their names ("*.db", their records "*.db.sha256", a copy
// cut off "*.db.part"); no other file is touched.
void KeepCopiesPrivate(const QString& folder);

}  // namespace syt
