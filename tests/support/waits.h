// How a test waits, and the one place where a test names a time.
//
// A test ends by what it has done, never by the clock: it waits for the event itself (a line,
// a process's end, a row, a file, another program's connection gone), and the only limit of
// that wait is the hang guard, which turns a hang into a failure that says what it waited
// for. A few tests hold the program to a limit of its own, or shorten one to see the program
// give up at it, and a few simulations take a time on purpose: each is named below with why
// it is no wait of the test's. tests/core/layers/clock_literals_test.cpp fails on a time
// written anywhere else in tests/.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <functional>

namespace syt::test {

// How long a test waits for a sign of another process (a line, its end, a row) before it
// calls it hung: minutes, far more than a machine loaded by other builds needs between two
// signs.
constexpr int kHangGuardMs = 5 * 60 * 1000;

// How soon a test looks again at what changes without an event of its own (WaitUntil, the
// tick of RunEventsUntil, the notes of LoopWatch): soon enough that a test goes on at once
// after the event. No limit of anything.
constexpr int kLookAgainMs = 5;

// Waits for an event that gives no sign of its own (another program's connection ended, a
// process stopped, a row written by another thread): asks done() until it says yes, for at
// most the hang guard. False when the guard ran out first: the caller says what it waited for.
inline bool WaitUntil(const std::function<bool()>& done)
{
    QElapsedTimer since;
    since.start();
    while (!done()) {
        if (since.hasExpired(kHangGuardMs))
            return false;
        QThread::msleep(kLookAgainMs);
    }
    return true;
}

// The next line p writes on its read channel, once it is there (with its line break); what
// is left of its output when p ends first, or empty when the guard runs out.
inline QByteArray NextLine(QProcess& p)
{
    while (!p.canReadLine() && p.waitForReadyRead(kHangGuardMs)) {
    }
    return p.readLine();
}

// Limits of the program that tests hold it to, or shorten to see it keep them. Each is the
// program's own promise, not a wait of the test's.

// A server that cannot be reached or never answers is given up within this, however loaded
// the machine: the program's own time-outs are seconds, and the faults this catches (no
// time-out, retries) take minutes or for ever.
constexpr int kGiveUpOnASilentServerMs = 60 * 1000;
// The version check's time-out (ten seconds in the program), shortened where a test wants it
// to give up on a server that never answers.
constexpr int kShortVersionCheckMs = 500;
// The window answers, and an action while the server is away says so, within this however
// loaded the machine: the faults it catches wait for a try to reach the server (two seconds)
// or for a statement's time-out.
constexpr int kAtOnceMs = 1000;
// The first action on a connection whose network died without a word is told within this: the
// program's send time-out is five seconds, where the faults it catches take 30 s or more.
constexpr int kFirstActionOnADeadLinkMs = 15 * 1000;
// A link that dies while the server works on a statement (a sale's COMMIT) is told within this:
// the program's keepalives, a few seconds apart, find it in about seven, where the faults it
// catches took 25 s.
constexpr int kDeadLinkFoundMs = 15 * 1000;
// After the server refused its password, a program tries to get in again no sooner than
// this: a server that locks an account out after failed logins must not lock the shop out.
constexpr int kRefusedLoginRetryMs = 60 * 1000;
// A workstation frozen or cut off inside a posting holds the others up, and counts as an open
// program, for this at most, however its limits are set (docs/conventions.md).
constexpr int kHeldUpAtMostMs = 60 * 1000;
// A program's wait for another's write lock (ten seconds in the program, Db::setLockWait),
// shortened where a test wants it to give up on a lock that another connection holds.
constexpr int kShortLockWaitMs = 50;
// A lock wait other than the program's own, which a test sets to see a new session keep it:
// a setting carried, not a wait.
constexpr int kChosenLockWaitMs = 3000;
// The server ends a transaction left waiting between its statements after this (30 s in the
// program, ServerLimits), shortened where a test freezes a program inside one; long enough
// for a loaded machine's gaps between the statements of a posting.
constexpr int kShortIdleInTransactionMs = 1000;
// An administrator's time-outs of statements and of idle sessions, set as defaults of the
// shop's database or role, which the program's own session settings override.
constexpr int kAdminTimeoutMs = 300;
// The limits that end a connection to a server gone silent (keepalives after 2 s of silence,
// a send time-out of 5 s in the program), shortened where a test sees them leave alone a
// statement that the server works on longer than both.
constexpr int kShortKeepaliveS = 1;
constexpr int kShortSendTimeoutMs = 500;
constexpr int kLongStatementS = 3;

// A server that writes the log of a commit that did not wait for the disk only after this
// (wal_writer_delay at its most; the server's default is 200 ms): a posting told saved on
// such a commit is gone when the server stops at once after it, every time.
constexpr int kLateLogWriterMs = 10000;

// Not waits either: times a simulation takes on purpose, where no event can stand in for
// them.

// A sale's COMMIT that the server works on this long (a trigger of the test's), so that its
// link can die meanwhile.
constexpr int kSlowCommitS = 3;
// A report that runs, and a program that idles, past an administrator's time-outs.
constexpr int kPastAdminTimeoutMs = 1000;

// A crash test kills the posting driver at a random moment up to this long after the driver
// said its posting began (a file's posting with its disk syncs takes some milliseconds), so
// that kills land all over the posting's inside.
constexpr int kKillSpreadMs = 25;
// Drivers started together pause between their postings as a clerk types, a random time in
// this range, so that they take turns at the lock: a file's waiter tries again every 100 ms
// at most, and a pause much shorter than a posting lets one driver post many times in a row.
constexpr int kClerkPauseMinMs = 10;
constexpr int kClerkPauseMaxMs = 40;
// Another program that writes all the time (the restore's test under a writer) lets this pass
// after each round, so that it writes all through a restore without taking every moment of
// the lock.
constexpr int kWriterPaceMs = 2;
// Lets ms of the times just above pass; nothing else sleeps.
inline void LetPass(int ms)
{
    QThread::msleep(static_cast<unsigned long>(ms));
}

}  // namespace syt::test
