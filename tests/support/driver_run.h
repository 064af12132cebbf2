// Starting the posting driver (support/posting_driver.cpp) from a crash test.
#pragma once

#include <QProcess>
#include <QString>
#include <gtest/gtest.h>
#include <memory>
#include <QVector>
#include <vector>

namespace syt {
class Db;
}

namespace syt::test {

// The driver posting kinds (comma-separated) into the shop at dbPath (a file, or a server's
// address) with the seed. stop: empty or "0" runs until killed, "N" stops after N seconds,
// "Np" after N postings. folder: the program folder whose config.ini names the driver's
// workstation (empty: the driver's own).
std::unique_ptr<QProcess> StartDriver(const QString& dbPath, const QString& kinds, unsigned seed, const QString& stop = {},
                                      const QString& folder = {});

// Drivers that start posting at the same moment: each is started with the seed of its turn
// (and the program folder of its turn, when folders are given), prepares itself, says it is
// ready and waits at a gate that opens once all are ready, so that a slow start of one (a
// loaded machine) never lets the other post alone.
std::vector<std::unique_ptr<QProcess>> StartDriversTogether(const QString& dbPath, const QString& kinds,
                                                            const QVector<unsigned>& seeds, const QString& stop,
                                                            const QStringList& folders = {});

// How long a soak run lasts: the seconds in the environment variable, or 0 when it is unset
// and the test runs its fixed number of postings.
int SoakSeconds(const char* variable);

// The stop argument of a run to its end: the soak seconds of the environment variable when
// it is set, else the fixed number of postings.
QString StopArg(const char* soakVariable, int postings);

// The driver of a run stopped by StopArg(soakVariable, ...) ended by itself within its soak
// seconds (a fixed number of postings: fixedSeconds) and another minute, exit code 0, having
// printed "posted N" with N above 0.
::testing::AssertionResult EndedCleanly(QProcess& driver, const char* soakVariable, int fixedSeconds = 60);

// ms after the driver said "ready" (connected, its pools read) it is still running; killed
// (SIGKILL), it ends as a crash.
::testing::AssertionResult KilledWhileRunning(QProcess& driver, int ms);

// How often, in number order, a document of one driver follows one of another: the drivers
// mark their documents "第<seed>-<turn>单" (a sale "零售<seed>-<turn>"). Two drivers that ran
// one after the other give 1.
int DriverSwitches(Db& db);

}  // namespace syt::test
