/*
 * Keeps a line edit to a decimal format described by NumberRule. NumberTextAllowed judges each
 * edit through NumberValidator, and NumberBox reads the text back as a number or writes one in.
 */
#include "ui/kit/numberbox.h"

#include "core/util/numbers.h"

#include <QValidator>
#include <limits>

namespace syt::ui {

namespace {

class NumberValidator : public QValidator {
public:
    NumberValidator(const NumberRule& rule, QObject* parent) : QValidator(parent), m_rule(rule) {}

    State validate(QString& input, int&) const override
    {
        // Acceptable or Invalid only: an intermediate text would stop Enter and editingFinished.
        return NumberTextAllowed(input, m_rule) ? Acceptable : Invalid;
    }

private:
    NumberRule m_rule;
};

}  // namespace

// Counts the digits before and after one optional point; a leading minus is allowed only when
// rule.negative is set, and a point only when rule.decimals is not 0. Rule digits 3, decimals 2:
// "123.45" passes, "1234" and "1.234" fail. A negative decimals means no limit on the digits after
// the point.
bool NumberTextAllowed(const QString& text, const NumberRule& rule)
{
    int i = 0;
    const int n = int(text.size());
    if (i < n && text[i] == u'-') {
        if (!rule.negative)
            return false;
        ++i;
    }
    int whole = 0, decimals = 0;
    bool point = false;
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'.' && !point && rule.decimals != 0) {
            point = true;
        } else if (c >= u'0' && c <= u'9') {
            ++(point ? decimals : whole);
        } else {
            return false;
        }
    }
    if (whole > rule.digits || (rule.decimals >= 0 && decimals > rule.decimals))
        return false;
    // A text with no digits at all, such as "-" or ".", passes so the user can keep typing.
    if (whole + decimals == 0)
        return true;  // "", "-", "." while typing
    bool ok = false;
    StrToFloat(text, &ok);
    return ok;
}

NumberBox::NumberBox(QWidget* parent, const char* name, NumberRule rule) : QLineEdit(parent), m_rule(rule)
{
    setObjectName(QLatin1String(name));
    setValidator(new NumberValidator(rule, this));
}

// An empty box reads as 0; an unparsable text, or a negative value under a rule without negatives,
// gives no value.
std::optional<double> NumberBox::number() const
{
    const QString t = text().trimmed();
    if (t.isEmpty())
        return 0.0;
    bool ok = false;
    const double v = StrToFloat(t, &ok);
    if (!ok || (!m_rule.negative && v < 0))
        return std::nullopt;
    return v;
}

double NumberBox::figure() const
{
    // A text that is not a number becomes NaN rather than 0.
    return number().value_or(std::numeric_limits<double>::quiet_NaN());
}

void NumberBox::setNumber(double v)
{
    // With rule.shown 2, the value 3.5 is written as "3.50"; a negative shown uses FloatToStr.
    setText(m_rule.shown >= 0 ? QString::asprintf("%.*f", m_rule.shown, v) : FloatToStr(v));
}

}  // namespace syt::ui
