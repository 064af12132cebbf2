// Starting the posting driver (support/posting_driver.cpp) from a crash test.
#pragma once

#include <QProcess>
#include <QString>
#include <QVector>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

class QRandomGenerator;

namespace syt {
class Db;
}

namespace syt::test {

// The driver posting kinds (comma-separated) into the shop at dbPath (a file, or a server's
// address) with the seed. stop: empty or "0" runs until killed, "N" stops after N seconds (a
// soak run), "Np" after N postings, "Nt" after N turns. folder: the program folder whose config.ini names the driver's
// workstation (empty: the driver's own). The driver says each turn on its standard error
// ("turn N", "post N" as its posting begins), which the waits below read.
std::unique_ptr<QProcess> StartDriver(const QString& dbPath, const QString& kinds, unsigned seed, const QString& stop = {},
                                      const QString& folder = {});

// Drivers that start posting at the same moment: each is started with the seed of its turn
// (and the program folder of its turn, when folders are given), prepares itself, says it is
// ready and waits for a line on its standard input, written once all are ready, so that a
// slow start of one (a loaded machine) never lets the other post alone.
std::vector<std::unique_ptr<QProcess>> StartDriversTogether(const QString& dbPath, const QString& kinds,
                                                            const QVector<unsigned>& seeds, const QString& stop,
                                                            const QStringList& folders = {});

// One driver started as StartDriversTogether starts each, returned once it has the shop open
// and waits at its gate, posting nothing until OpenGate: another program on the shop.
std::unique_ptr<QProcess> StartDriverAtGate(const QString& dbPath, const QString& kinds, unsigned seed, const QString& stop,
                                            const QString& folder = {});
void OpenGate(QProcess& driver);

// How long a soak run lasts: the seconds in the environment variable, or 0 when it is unset
// and the test runs its fixed number of postings.
int SoakSeconds(const char* variable);

// The stop argument of a run to its end: the soak seconds of the environment variable when
// it is set, else the fixed number of postings.
QString StopArg(const char* soakVariable, int postings);

// The drivers ended by themselves, exit code 0, each having printed "posted N" with N above
// 0. A driver that says nothing for the hang guard (support/waits.h) is called hung.
::testing::AssertionResult EndedCleanly(const std::vector<QProcess*>& drivers);
::testing::AssertionResult EndedCleanly(QProcess& driver);
::testing::AssertionResult EndedCleanly(const std::vector<std::unique_ptr<QProcess>>& drivers);

// Where a kill lands, counted by what the driver has done rather than by the clock: in its
// turn `turn` of the run (from 0), while it fills the lines (posting false) or once its posting
// has begun (true), a jitter of up to kKillSpreadMs (support/waits.h) after it said so, so
// that the kill falls anywhere in that step however fast the machine is.
struct KillPoint {
    int turn = 0;
    bool posting = false;
    int jitterMs = 0;
};
// A point in a turn between firstTurn and lastTurn, in the fill or the posting.
KillPoint RandomKillPoint(QRandomGenerator& rnd, int firstTurn, int lastTurn);

// Kills the driver (SIGKILL) at that point; it ends as a crash.
::testing::AssertionResult KilledAt(QProcess& driver, const KillPoint& at);

// How often, in number order, a document of one driver follows one of another: the drivers
// mark their documents "第<seed>-<turn>单" (a sale "零售<seed>-<turn>"). Two drivers that ran
// one after the other give 1.
int DriverSwitches(Db& db);

}  // namespace syt::test
