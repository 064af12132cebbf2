#pragma once
// The program's own failures carry a text for the user (Chinese, shown as it stands).

#include <QString>
#include <exception>
#include <stdexcept>

namespace syt {

class Error : public std::runtime_error {
public:
    explicit Error(const QString& message, const QString& detail = QString())
        : std::runtime_error(message.toStdString()), m_message(message), m_detail(detail)
    {
    }
    QString message() const { return m_message; }
    // What the system said behind the message (an errno text, say), in its own words: kept
    // in the error log for whoever mends it, never shown.
    QString detail() const { return m_detail; }

private:
    QString m_message;
    QString m_detail;
};

// What the user typed or chose refused before anything ran: a text too long, no number, a
// figure out of range, a check of an entry. It is no failure of the program: shown as a
// warning and never written to the error log.
class InputRefusal : public Error {
public:
    using Error::Error;
};

// The text to show for any exception: the program's own message, else what() as UTF-8.
inline QString ErrorText(const std::exception& e)
{
    if (const auto* own = dynamic_cast<const Error*>(&e))
        return own->message();
    return QString::fromUtf8(e.what());
}

}  // namespace syt
