#pragma once
// Copies of a shop as whoever can write a copy makes them: changed by SQL, their record
// written anew to match, so that the digest holds and only the program's own checks stand
// between the copy and the shop.

#include "core/admin/backup.h"
#include "core/data/db.h"
#include "core/data/writerguard.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace syt::test {

// Runs sql as it is on the file at path (a copy, or a fresh shop no program has open).
inline void RunOnFile(const QString& path, const QString& sql)
{
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &h), SQLITE_OK);
    // Whoever changes a copy by hand may call the schema's functions as the program does.
    RegisterShopFunctions(h);
    char* err = nullptr;
    const int rc = sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, &err);
    const std::string message = err ? err : "";
    sqlite3_free(err);
    sqlite3_close(h);
    ASSERT_EQ(rc, SQLITE_OK) << message << "\n" << sql.toStdString();
}

// A copy of db's shop at copy, changed by sql, with its record to match.
inline void CraftCopy(Db& db, const QString& copy, const QString& sql)
{
    QFile::remove(copy);
    admin::BackupDatabase(db, copy);
    ASSERT_NO_FATAL_FAILURE(RunOnFile(copy, sql));
    QFile f(copy);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QFile record(admin::CopyRecordPath(copy));
    ASSERT_TRUE(record.open(QIODevice::WriteOnly | QIODevice::Truncate));
    record.write(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex() + "  " +
                 QFileInfo(copy).fileName().toUtf8() + "\n");
}

// The views and triggers of a file, as "type name", sorted.
inline QStringList FileViewsAndTriggers(Db& db)
{
    QStringList out;
    Query q(db, QStringLiteral("select type || ' ' || name from sqlite_master where type in ('view', 'trigger')"));
    q.exec();
    while (q.next())
        out << q.value(0).toString();
    out.sort();
    return out;
}

}  // namespace syt::test
