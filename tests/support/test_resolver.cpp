#include "support/test_resolver.h"

#include "support/waits.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace syt::test {

TestResolver::TestResolver(const QString& address, const QString& name, const QString& answer)
    : m_name(name.toLower().toLatin1())
{
    if (inet_pton(AF_INET, answer.toLatin1().constData(), m_address) != 1)
        throw std::runtime_error("the resolver's answer is no IPv4 address");
    m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(53);
    if (m_socket < 0 || inet_pton(AF_INET, address.toLatin1().constData(), &at.sin_addr) != 1 ||
        ::bind(m_socket, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || ::pipe2(m_stop, O_CLOEXEC) != 0) {
        if (m_socket >= 0)
            ::close(m_socket);
        throw std::runtime_error("the resolver cannot listen on port 53");
    }
    m_thread = std::thread([this] { run(); });
}

TestResolver::~TestResolver()
{
    const char byte = 'q';
    [[maybe_unused]] const ssize_t n = ::write(m_stop[1], &byte, 1);
    m_thread.join();
    ::close(m_socket);
    ::close(m_stop[0]);
    ::close(m_stop[1]);
}

int TestResolver::answered() const
{
    const std::lock_guard lock(m_mutex);
    return m_answered;
}

// The reply to one question: its header and question back, and the name's address when it
// asks for an IPv4 address of the name. Empty for what is no question.
QByteArray TestResolver::answer(const QByteArray& q) const
{
    if (q.size() < 12 || (q[2] & 0x80) != 0 || q[4] != 0 || q[5] != 1)
        return {};
    QByteArray name;
    int at = 12;
    while (at < q.size() && q[at] != 0) {
        const int length = static_cast<unsigned char>(q[at]);
        if (length > 63 || at + 1 + length > q.size())
            return {};
        if (!name.isEmpty())
            name += '.';
        name += q.mid(at + 1, length).toLower();
        at += 1 + length;
    }
    const int end = at + 5;  // the name's last byte, type and class
    if (end > q.size())
        return {};
    const int type = (static_cast<unsigned char>(q[at + 1]) << 8) | static_cast<unsigned char>(q[at + 2]);
    const bool ours = name == m_name;
    const bool withAddress = ours && type == 1;
    QByteArray r = q.left(end);
    r[2] = char(0x80 | (q[2] & 0x01));   // an answer, recursion as asked
    r[3] = char(0x80 | (ours ? 0 : 3));  // recursion available; no such name but ours
    r[6] = 0;
    r[7] = withAddress ? 1 : 0;
    for (int i = 8; i < 12; ++i)
        r[i] = 0;
    if (withAddress) {
        // The name by its place in the question, type A, class IN, no caching, four bytes.
        const char record[] = {char(0xc0), 12, 0, 1, 0, 1, 0, 0, 0, 0, 0, 4};
        r.append(record, sizeof record);
        r.append(reinterpret_cast<const char*>(m_address), 4);
    }
    return r;
}

void TestResolver::run()
{
    for (;;) {
        // A question or the stop, however long either takes: the hang guard only turns the
        // wait round.
        pollfd fds[2] = {{m_socket, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
        if (::poll(fds, 2, kHangGuardMs) <= 0)
            continue;
        if (fds[1].revents != 0)
            return;
        char buffer[512];
        sockaddr_in from{};
        socklen_t size = sizeof from;
        const ssize_t n = ::recvfrom(m_socket, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &size);
        if (n <= 0)
            continue;
        const QByteArray reply = answer(QByteArray(buffer, int(n)));
        if (reply.isEmpty())
            continue;
        ::sendto(m_socket, reply.constData(), size_t(reply.size()), 0, reinterpret_cast<sockaddr*>(&from), size);
        const std::lock_guard lock(m_mutex);
        ++m_answered;
    }
}

}  // namespace syt::test
