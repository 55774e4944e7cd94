// Reads receipt-printer escape codes back into printed lines, with the
// attributes of each run marked: what paper would show, for tests to compare
// and for the emulator program to print.
#pragma once

#include <string>
#include <vector>

namespace ecfemu::receipt {

struct Printout {
  // One entry per printed line. A run's attributes are marked where they
  // change: "[B]" bold, "[I]" italic, "[U]" underline, "[W]" double width,
  // "[C]" condensed, combined in that order ("[BW]"); "[]" back to plain.
  // A centred line starts with "|C|", a right-aligned one with "|R|" (the
  // justification in force at its first character; an empty line has none).
  std::vector<std::string> lines;
  int resets = 0;                    // ESC @
  int codePage = -1;                 // ESC t n
  int statusQueries = 0;             // DLE EOT n
  std::vector<std::string> unknown;  // sequences the decoder does not know
};

Printout decodeEscPos(const std::string& bytes);

// Lines that hold `needle`, for short checks.
std::vector<std::string> linesWith(const Printout& p, const std::string& needle);

}  // namespace ecfemu::receipt
