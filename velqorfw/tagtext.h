// The non-fiscal printer's tagged print text turned into receipt-printer
// escape codes.
#pragma once

#include <ctime>
#include <string>

namespace velqorfw {

// Line widths in characters of the normal font, and of the condensed one.
constexpr int kLineChars = 48;
constexpr int kCondensedChars = 64;

// Bytes for one call: starts with the printer's defaults (ESC @) and code page 1252.
// `now` fills <dt></dt>.
std::string renderTagged(const std::string& text, const std::tm& now);

}  // namespace velqorfw
