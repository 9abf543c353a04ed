#pragma once

#include <string>
#include <string_view>

#include "core/print_destination.h"

namespace kelvora {

/// What follows a printed item.
enum class Separator { Nothing, NextZone, LineEnd };

/// Places one text item by the print rules, then applies the separator.
void printText(PrintDestination& out, std::string_view text, Separator separator);
/// Places the printed text of a number (its number text and one space), then the separator.
void printNumber(PrintDestination& out, double value, Separator separator);
/// The number text of a single-precision value (" 26", "-5", " .5", " 1.234568E+08").
/// Whole numbers below 2^53 (record numbers) keep all their digits; values beyond single
/// precision's range keep the double's digits; infinities and NaN give "INF" and "NAN".
std::string numberText(double value);

}  // namespace kelvora
