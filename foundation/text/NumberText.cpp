/*
 * Formats numbers through one decimal model: a value's shortest round-trip digits with a point
 * exponent, rounded on those digits and laid out as general, fixed or scientific text. Reading
 * accepts only plain decimal text. rounded() and generalRounded() pass through the same digits, so
 * a rounded value equals what the text shows.
 */
#include "foundation/text/NumberText.h"

#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>

namespace NumberText {

namespace {

// Shortest round-trip decimal digits of a finite value: ("-", digits without point, exponent of first digit).
struct Decimal {
    bool negative = false;
    std::string digits;  // no leading zeros, at least one digit
    int exponent = 0;    // value = 0.d1d2d3... * 10^exponent
};

// Starts from std::to_chars' scientific form. For example, 123.45 becomes "1.2345e+02", the point
// is dropped to give "12345", and the exponent becomes 3, since 0.12345×10^3 is the value. Zero
// gives "0" with exponent 1.
Decimal shortest(double value)
{
    Decimal d;
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string s(buf, res.ptr);
    if (!s.empty() && s[0] == '-') {
        d.negative = true;
        s.erase(0, 1);
    }
    const auto e = s.find('e');
    std::string mant = s.substr(0, e);
    const int exp10 = std::stoi(s.substr(e + 1));
    mant.erase(std::remove(mant.begin(), mant.end(), '.'), mant.end());
    d.digits = mant;
    d.exponent = exp10 + 1;
    while (d.digits.size() > 1 && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits == "0")
        d.exponent = 1;
    return d;
}

// Rounds the digit string to keep `keep` digits (ties away from zero); may carry into a new leading digit.
void roundDigits(Decimal &d, int keep)
{
    if (keep < 0) {
        d.digits = "0";
        d.exponent = 1;
        return;
    }
    if (int(d.digits.size()) <= keep)
        return;
    // Only the first dropped digit decides, and it is read on the magnitude's digits, so ties go
    // away from zero. Carries run through nines: "9996" kept to 3 becomes "1" with the exponent
    // one higher (0.9996 → 1).
    const bool up = d.digits[keep] >= '5';
    d.digits.resize(keep);
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[i] == '9') {
            d.digits[i] = '0';
            --i;
        }
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            d.exponent += 1;
        } else {
            d.digits[i] += 1;
        }
    }
    while (d.digits.size() > 1 && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits.empty() || d.digits == "0") {
        d.digits = "0";
        d.exponent = 1;
    }
}

}  // namespace

std::string generalAscii(double value)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value > 0 ? "INF" : "-INF";
    if (value == 0)
        return "0";
    Decimal d = shortest(value);
    // 0.1+0.2 has shortest digits "30000000000000004" at exponent 0. Kept to 15 they become "3",
    // printed as "0.3".
    roundDigits(d, 15);
    if (d.digits == "0")
        return "0";
    std::string out = d.negative ? "-" : "";
    const int pointExp = d.exponent - 1;  // scientific exponent
    // 1e15 gives "1E15" and 1e-5 gives "1E-5". Otherwise 1200 (digits "12", exponent 4) is padded
    // to "1200", and 123.45 gets its point after 3 digits.
    if (pointExp >= 15 || pointExp < -4) {
        out += d.digits.substr(0, 1);
        if (d.digits.size() > 1)
            out += "." + d.digits.substr(1);
        char e[16];
        std::snprintf(e, sizeof e, "E%d", pointExp);
        out += e;
    } else if (d.exponent <= 0) {
        out += "0." + std::string(-d.exponent, '0') + d.digits;
    } else if (int(d.digits.size()) <= d.exponent) {
        out += d.digits + std::string(d.exponent - d.digits.size(), '0');
    } else {
        out += d.digits.substr(0, d.exponent) + "." + d.digits.substr(d.exponent);
    }
    return out;
}

QString general(double value)
{
    return QString::fromStdString(generalAscii(value));
}

QString grouped(qint64 count)
{
    const QString digits = QString::number(count < 0 ? -count : count);
    QString out;
    out.reserve(digits.size() + digits.size() / 3 + 1);
    if (count < 0)
        out += QLatin1Char('-');
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A comma goes before each digit whose remaining count is a multiple of three: 135350 →
        // "135,350".
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits[i];
    }
    return out;
}

QString fixed(double value, int decimals)
{
    if (!std::isfinite(value))
        return general(value);
    decimals = std::max(0, decimals);
    Decimal d = shortest(value);
    // Zero, negative zero included, starts from plain digits "0", so no sign is printed.
    if (value == 0)
        d = Decimal{false, "0", 1};
    // Keeps digits down to the last decimal place. 0.0625 (digits "625", exponent -1) with 3
    // decimals keeps 2 digits, rounds to "63" and prints "0.063". 0.0004 with 2 decimals keeps -1
    // and becomes "0.00".
    roundDigits(d, d.exponent + decimals);
    std::string intPart, fracPart;
    if (d.exponent <= 0) {
        intPart = "0";
        fracPart = std::string(-d.exponent, '0') + d.digits;
    } else if (int(d.digits.size()) <= d.exponent) {
        intPart = d.digits + std::string(d.exponent - d.digits.size(), '0');
    } else {
        intPart = d.digits.substr(0, d.exponent);
        fracPart = d.digits.substr(d.exponent);
    }
    if (d.digits == "0")
        intPart = "0", fracPart.clear();
    // Pads the fraction with zeros to exactly the asked number of decimals.
    fracPart.resize(decimals, '0');
    const bool zero = d.digits == "0";
    std::string out = (d.negative && !zero) ? "-" : "";
    out += intPart;
    if (decimals > 0)
        out += "." + fracPart;
    return QString::fromStdString(out);
}

double rounded(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    // Reading the printed text back makes the result match fixed()'s digits rather than a binary
    // scaling of the value.
    return fixed(value, decimals).toDouble();
}

double generalRounded(double value)
{
    if (!std::isfinite(value) || value == 0)
        return value;
    Decimal d = shortest(value);
    // Up to 15 digits the shortest text reads back as the value itself.
    if (d.digits.size() <= 15)
        return value;
    roundDigits(d, 15);
    // The text mirrors Decimal's meaning, 0.digits times ten to the exponent, so from_chars reads
    // the rounded digits back.
    const std::string text = (d.negative ? "-0." : "0.") + d.digits + "e" + std::to_string(d.exponent);
    double v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

std::optional<double> toDouble(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    const QString t = text.trimmed();
    if (!pattern.match(t).hasMatch())
        return std::nullopt;
    const std::string s = t.toStdString();
    double v = 0;
    // std::from_chars takes no leading '+', so it is skipped. The pattern has already accepted
    // forms like "5." and ".5".
    const char *begin = s.data() + (s[0] == '+' ? 1 : 0);
    auto res = std::from_chars(begin, s.data() + s.size(), v);
    // An out-of-range text such as "1e999" fails here and gives nothing.
    if (res.ec != std::errc() || res.ptr != s.data() + s.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<qint64> toInteger(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[+-]?\\d+$"));
    const QString t = text.trimmed();
    if (!pattern.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

double toDoubleOr(const QString &text, double fallback)
{
    return toDouble(text).value_or(fallback);
}

int toIntOr(const QString &text, int fallback)
{
    const auto v = toInteger(text);
    // Integers outside int, such as "3000000000", take the fallback rather than being truncated.
    if (!v || *v < INT_MIN || *v > INT_MAX)
        return fallback;
    return int(*v);
}

}  // namespace NumberText
