#include "core/data/serverprobe.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <libpq-fe.h>
#include <poll.h>
#include <unistd.h>

namespace syt {

ServerProbe::ServerProbe(std::vector<std::pair<QByteArray, QByteArray>> params, int tryMs, int pauseMs, int wakeFd,
                         const Finding& known)
    : m_params(std::move(params)), m_tryMs(tryMs), m_pauseMs(pauseMs), m_wakeFd(wakeFd), m_finding(known)
{
    if (::pipe2(m_stop, O_CLOEXEC | O_NONBLOCK) != 0)
        m_stop[0] = m_stop[1] = -1;
    m_thread = std::thread([this] { run(); });
}

ServerProbe::~ServerProbe()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_stop[1] >= 0) {
        const char byte = 's';
        [[maybe_unused]] const ssize_t n = ::write(m_stop[1], &byte, 1);
    }
    m_thread.join();
    for (const int fd : m_stop)
        if (fd >= 0)
            ::close(fd);
}

ServerProbe::Finding ServerProbe::finding() const
{
    const std::lock_guard lock(m_mutex);
    return m_finding;
}

ServerProbe::Finding ServerProbe::nextFinding(int waitMs)
{
    std::unique_lock lock(m_mutex);
    const int seen = m_tries;
    if (!m_trying && !m_ended) {
        m_again = true;
        m_changed.notify_all();
    }
    m_changed.wait_for(lock, std::chrono::milliseconds(waitMs), [&] { return m_tries > seen || m_ended; });
    return m_finding;
}

void ServerProbe::run()
{
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        m_trying = true;
        m_again = false;
        lock.unlock();
        QString why;
        const Reach reach = tryOnce(&why);
        lock.lock();
        m_trying = false;
        if (m_stopping)
            break;
        m_finding = Finding{reach, why};
        ++m_tries;
        if (reach == Reach::Answered) {
            if (m_wakeFd >= 0) {
                const char byte = 'a';
                [[maybe_unused]] const ssize_t n = ::write(m_wakeFd, &byte, 1);
            }
            break;
        }
        m_changed.notify_all();
        m_changed.wait_for(lock, std::chrono::milliseconds(m_pauseMs), [this] { return m_stopping || m_again; });
    }
    m_ended = true;
    m_changed.notify_all();
}

ServerProbe::Reach ServerProbe::tryOnce(QString* why)
{
    std::vector<const char*> keys, values;
    for (const auto& [key, value] : m_params) {
        keys.push_back(key.constData());
        values.push_back(value.constData());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    // Looks up a host name before it returns; everything after waits here, where the end of
    // the probe can cut it short, and the server's answer is timed from there.
    PGconn* c = PQconnectStartParams(keys.data(), values.data(), 0);
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(m_tryMs);
    if (!c) {
        *why = QStringLiteral("out of memory");
        return Reach::Refused;
    }
    // Just started counts as wanting to write (libpq's rule).
    PostgresPollingStatusType state = PQstatus(c) == CONNECTION_BAD ? PGRES_POLLING_FAILED : PGRES_POLLING_WRITING;
    Reach reach = Reach::Silent;
    for (;;) {
        if (state == PGRES_POLLING_OK) {
            reach = Reach::Answered;
            break;
        }
        if (state == PGRES_POLLING_FAILED || PQsocket(c) < 0) {
            reach = Reach::Refused;
            *why = QString::fromUtf8(PQerrorMessage(c)).trimmed();
            break;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            *why = QStringLiteral("no answer within %1 ms").arg(m_tryMs);
            break;
        }
        pollfd fds[2] = {{PQsocket(c), short(state == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0}, {m_stop[0], POLLIN, 0}};
        const int n = ::poll(fds, 2, int(left));
        if (n < 0 && errno != EINTR) {
            *why = QStringLiteral("poll failed");
            break;
        }
        if (fds[1].revents != 0)
            break;  // the probe ends; what this try found no longer matters
        if (n > 0)
            state = PQconnectPoll(c);
    }
    PQfinish(c);
    return reach;
}

}  // namespace syt
