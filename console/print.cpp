#include "console/print.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace kelvora {

namespace {

constexpr int zoneWidth = 14;
constexpr std::string_view zoneBlanks = "              ";
static_assert(zoneBlanks.size() == zoneWidth);
constexpr int significantDigits = 7;

/// Record numbers and other whole values below this keep every digit.
constexpr double wholeLimit = 9007199254740992.0;  // 2^53

/// Places an item of `length` bytes: a line end first when it does not fit in the rest of a
/// limited line.
void lineEndIfNoRoom(PrintDestination& out, std::size_t length) {
    const int width = out.width();
    const int position = out.position();
    if (width > 0 && position > 0 && length > static_cast<std::size_t>(width - position))
        out.writeLineEnd();
}

void applySeparator(PrintDestination& out, Separator separator) {
    switch (separator) {
        case Separator::Nothing:
            return;
        case Separator::LineEnd:
            out.writeLineEnd();
            return;
        case Separator::NextZone: {
            const int position = out.position();
            const int width = out.width();
            const int spaces = zoneWidth - position % zoneWidth;
            if (width > 0 && spaces + zoneWidth > width - position)
                out.writeLineEnd();
            else
                out.writeBytes(zoneBlanks.substr(0, static_cast<std::size_t>(spaces)));
            return;
        }
    }
}

std::string wholeNumberDigits(double magnitude) {
    char buffer[24];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(magnitude));
    return std::string(buffer, result.ptr);
}

/// The seven-digit form of a magnitude: digits rounded half up on the eighth significant digit,
/// trailing zeros dropped, then plain or exponent notation.
std::string roundedDigits(double magnitude) {
    if (magnitude == 0)
        return "0";
    // Enough places to print every single-precision value exactly, so the eighth digit is the
    // value's own and not already rounded.
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.200e", magnitude);
    std::string digits;
    for (const char* p = buffer; *p != 'e' && digits.size() < significantDigits + 1; ++p)
        if (*p >= '0' && *p <= '9')
            digits.push_back(*p);
    int firstPower = std::atoi(std::strchr(buffer, 'e') + 1);

    const bool roundUp = digits[significantDigits] >= '5';
    digits.resize(significantDigits);
    if (roundUp) {
        int i = significantDigits - 1;
        while (i >= 0 && digits[i] == '9')
            digits[i--] = '0';
        if (i >= 0) {
            ++digits[i];
        } else {
            digits.insert(digits.begin(), '1');
            digits.pop_back();
            ++firstPower;
        }
    }
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    const int n = static_cast<int>(digits.size());
    const int e = firstPower - (n - 1);
    std::string text;
    if (std::abs(e) <= 7 && n + e <= 7) {
        if (e >= 0) {
            text.append(digits).append(static_cast<std::size_t>(e), '0');
        } else if (n + e >= 1) {
            const auto point = static_cast<std::size_t>(n + e);
            text.append(digits, 0, point).append(1, '.').append(digits, point);
        } else {
            text.append(1, '.').append(static_cast<std::size_t>(-(n + e)), '0').append(digits);
        }
        return text;
    }
    text.append(digits, 0, 1);
    if (n > 1)
        text.append(1, '.').append(digits, 1);
    text.append(firstPower < 0 ? "E-" : "E+");
    const int power = std::abs(firstPower);
    if (power < 10)
        text.append(1, '0');
    text.append(std::to_string(power));
    return text;
}

/// The digits of a magnitude without its sign.
std::string magnitudeText(double magnitude) {
    if (std::isnan(magnitude))
        return "NAN";
    if (std::isinf(magnitude))
        return "INF";
    if (magnitude < wholeLimit && magnitude == std::floor(magnitude))
        return wholeNumberDigits(magnitude);
    // A single-precision value: rounded to float first, unless it lies beyond float's range.
    const bool single = magnitude <= std::numeric_limits<float>::max();
    return roundedDigits(single ? static_cast<float>(magnitude) : magnitude);
}

}  // namespace

std::string numberText(double value) {
    std::string text(1, value < 0 ? '-' : ' ');
    text.append(magnitudeText(std::fabs(value)));
    return text;
}

void printText(PrintDestination& out, std::string_view text, Separator separator) {
    lineEndIfNoRoom(out, text.size());
    out.writeBytes(text);
    applySeparator(out, separator);
}

void printNumber(PrintDestination& out, double value, Separator separator) {
    std::string text = numberText(value);
    text.push_back(' ');
    printText(out, text, separator);
}

}  // namespace kelvora
