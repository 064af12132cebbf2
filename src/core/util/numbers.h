#pragma once
// Money and quantity arithmetic: amounts are doubles, stored and compared through fixed
// decimal round trips, and shown through one formatter.

#include <QString>
#include <QtGlobal>

namespace syt {

// "%.2f" and "%.6f" round trips: what a stored amount and a stored unit price become.
// Not for money to the cent (Cents, Money).
double Round2(double v);
double Round6(double v);

// The texts of those round trips, as written to work tables and shown in boxes.
QString Fmt2(double v);
QString Fmt6(double v);

// Whole-number rounding with halves away from zero. A value that is a half in decimal but
// stored a hair below it (2.675 * 100) still counts as a half.
qint64 RoundHalfUp(double x);

// An amount in whole cents, rounded as the grids show it ("0.00": half away from zero on the
// decimal value, so 9971381.475 is 997138148 where Round2 gives .47): ShownUnits(v, 2), and
// shown(v, 2) in SQL (core/data/billsums.h). The one rule of money to the cent: every money
// path rounds so (Money), never through Round2, whose "%.2f" takes a binary half (0.125) to
// the even cent and one a hair below a decimal half (2.675) down.
qint64 Cents(double v);

// Whether v is money to the cent, read as its decimal value: 5.01 and 10.69 - 5 are, 5.005
// is not. Money handed over (a tender, a recharge) is never split below the cent.
bool WholeCents(double v);

// Money that passes between the shop and a partner or an account (what a document owes,
// what is paid, settled or discounted on it, an account's movement): whole cents, added as
// integers. It is stored as the double nearest its cents (value()), so that a column of it,
// and any sum of such columns a statement makes, reads back exactly (FromStored): a rest of
// a fraction of a cent cannot arise.
class Money {
public:
    constexpr Money() = default;
    static constexpr Money FromCents(qint64 cents)
    {
        Money m;
        m.m_cents = cents;
        return m;
    }
    // A figure as the grids show it ("0.00", Cents): what a document of 3 x 1.215 owes is 3.65.
    static Money Shown(double v) { return FromCents(Cents(v)); }
    // A stored money column, or a sum of them: whole cents as they stand, a rest of an
    // earlier release's as the grids show it.
    static Money FromStored(double v);
    constexpr qint64 cents() const { return m_cents; }
    double value() const { return double(m_cents) / 100; }
    constexpr bool isZero() const { return m_cents == 0; }
    constexpr Money abs() const { return FromCents(m_cents < 0 ? -m_cents : m_cents); }
    // With a document's sign (+1, -1 or 0).
    constexpr Money signedBy(double sign) const { return FromCents(sign > 0 ? m_cents : sign < 0 ? -m_cents : 0); }
    constexpr Money operator-() const { return FromCents(-m_cents); }
    constexpr Money operator+(Money o) const { return FromCents(m_cents + o.m_cents); }
    constexpr Money operator-(Money o) const { return FromCents(m_cents - o.m_cents); }
    constexpr Money& operator+=(Money o)
    {
        m_cents += o.m_cents;
        return *this;
    }
    constexpr Money& operator-=(Money o)
    {
        m_cents -= o.m_cents;
        return *this;
    }
    constexpr auto operator<=>(const Money&) const = default;

private:
    qint64 m_cents = 0;
};

// A figure as a pattern with that many decimals shows it, in whole units of the last decimal
// (2 decimals: cents), rounded exactly as FormatFloat rounds it: ShownUnits(-487.645, 2) is
// -48765, the "-487.65" a "0.00" column shows.
qint64 ShownUnits(double v, int decimals);

// The figure itself as that pattern shows it: the double nearest its ShownUnits (3.645 at 2
// decimals is 3.65), so that a spreadsheet adding such figures gets their ShownSum. A figure of
// no fixed decimals (decimals < 0), or no finite figure, stays as it is.
double ShownValue(double v, int decimals);

// The decimals a number pattern shows ("0.00" and "#,##0.00;-0.00" 2, "0" 0), from its first
// section; -1 for a pattern that is no number (a date pattern, "记录:0" counts too, but that is
// the caller's to know) or the general format (empty).
int PatternDecimals(const QString& pattern);

// Figures added as they are shown: each rounded to the decimals in whole units, the units
// added as integers, so that the total is exactly the sum of the figures' texts (a sum of the
// doubles themselves can land a half unit the other way: -487.645 + 482.38 shows -5.26 where
// the rows show -487.65 and 482.38). Figures of no fixed pattern are added in millionths, the
// grain every stored figure has.
class ShownSum {
public:
    static constexpr int kMillionths = 6;
    explicit ShownSum(int decimals = kMillionths);
    void add(double v);
    bool any() const { return m_any; }
    // The total as a double (the nearest to units / 10^decimals).
    double value() const;
    qint64 units() const { return m_units; }
    int decimals() const { return m_decimals; }

private:
    int m_decimals;
    qint64 m_units = 0;
    bool m_any = false;
};

// The general number format: the shortest decimal text with up to 15 significant digits,
// no trailing zeros ("12.5", "3", "0.1").
QString FloatToStr(double v);

// The largest magnitude of a money or quantity figure: far above any shop's amounts, and
// low enough that six decimals survive in a double.
inline constexpr double kNumberLimit = 1e12;

// Whether v is a figure the books can hold: finite and within ±kNumberLimit.
bool NumberInRange(double v);

// The one parser of typed numbers (every money, price and quantity box): the text, trimmed,
// as a decimal number ("12", "-3.5", ".5"). ok is false, and the result 0, for anything else:
// an empty text, "-", "1,5", full-width digits, "nan", "inf", and numbers beyond
// ±kNumberLimit ("1e20").
double StrToFloat(const QString& s, bool* ok = nullptr);
double StrToFloatDef(const QString& s, double def);

// Renders a grid or report pattern: "0", "0.00", "#,##0.00", "0.00%", "记录:0", and
// sectioned patterns "positive;negative;zero". An empty pattern gives FloatToStr.
// '0' is a forced digit, '#' an optional one, ',' asks for thousands separators; text in
// quotes and every other character is copied as it stands.
QString FormatFloat(const QString& pattern, double v);

}  // namespace syt
