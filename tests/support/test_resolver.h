#pragma once
// A name server of the test's own: answers the address of one name over UDP (A; no IPv6
// address; any other name does not exist), for a program whose resolver is pointed at it. Made
// on a thread of a network of the test's own (support/dropped_link.cpp), it is cut off with
// that network: a look-up of the name then gets no answer at all.

#include <QString>
#include <mutex>
#include <thread>

namespace syt::test {

class TestResolver {
public:
    // Listens on port 53 of address (an IPv4 address of the calling thread's network); throws
    // std::runtime_error when it cannot.
    TestResolver(const QString& address, const QString& name, const QString& answer);
    ~TestResolver();
    TestResolver(const TestResolver&) = delete;
    TestResolver& operator=(const TestResolver&) = delete;

    // Questions it answered.
    int answered() const;

private:
    void run();
    QByteArray answer(const QByteArray& question) const;

    QByteArray m_name;  // lower case, without the final dot
    unsigned char m_address[4] = {};
    int m_socket = -1;
    int m_stop[2] = {-1, -1};
    mutable std::mutex m_mutex;
    int m_answered = 0;
    std::thread m_thread;
};

}  // namespace syt::test
