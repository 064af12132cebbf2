#pragma once
// The one box for typed figures: money, prices, quantities, counts and percentages. It
// takes only what the number parser (StrToFloat) reads: ASCII digits, one point, a minus
// where the box allows one, nothing beyond ±kNumberLimit; "nan", "1e308", "1,5" or "１２"
// cannot be typed. A half-typed "", "-" or "." stays in the box (so Enter and leaving the
// box still work); what the screen reads is parsed again, and core refuses it too.
//
//     m_amount = new NumberBox(box, "cxclcdt1", NumberRule::Amount());
//     const std::optional<double> a = m_amount->number();   // none: no number
//     m_amount->setNumber(12.5);                             // "12.50" with two decimals

#include <QLineEdit>
#include <optional>

namespace syt::ui {

struct NumberRule {
    bool negative = true;  // a leading minus may be typed
    int decimals = -1;     // most decimals that may be typed (-1: any, 0: a whole number)
    int digits = 13;       // most digits before the point
    int shown = -1;        // decimals setNumber writes (-1: the shortest text)

    static NumberRule Signed() { return {}; }                       // quantities, prices
    static NumberRule Amount() { return {false}; }                  // money that is never negative
    static NumberRule Paid() { return {false, 2}; }                 // money paid or settled: to the cent
    static NumberRule Money() { return {true, -1, 13, 2}; }         // money of any sign, shown "0.00"
    static NumberRule Tender() { return {true, 2}; }                // money handed over: to the cent
    static NumberRule Whole(int digits = 13) { return {false, 0, digits}; }  // counts, percentages
};

class NumberBox : public QLineEdit {
    Q_OBJECT
public:
    NumberBox(QWidget* parent, const char* name, NumberRule rule = NumberRule::Signed());

    // The figure in the box: an empty box is 0; none for a text that is no number ("-").
    std::optional<double> number() const;
    // The same as a plain figure for core, which refuses NaN: the number, NaN when none.
    double figure() const;
    // Writes v as the rule shows it.
    void setNumber(double v);
    const NumberRule& rule() const { return m_rule; }

private:
    NumberRule m_rule;
};

// Whether text may stand in a box of the rule while it is typed ("" and "-" may).
bool NumberTextAllowed(const QString& text, const NumberRule& rule);

}  // namespace syt::ui
