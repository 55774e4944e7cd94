/*
 * Turns a receipt printer's ESC/POS byte stream into a Printout. Decoder::run walks the bytes
 * once: ESC, GS and DLE sequences change the current attributes, justification and counters, and
 * printable bytes go to put. put builds the current line, adds an attribute mark wherever the
 * attributes differ from the last ones shown, and ends the line itself when the next character
 * would not fit. endLine adds the justification prefix and stores the line. Sequences the decoder
 * does not know are stored as hex text and not printed.
 */
#include "testing/ecfemu/escpos_decoder.h"

#include <cstdio>

namespace ecfemu::receipt {

namespace {

// Bold, italic, underline, wide and condensed flags; put compares them with equality to decide
// when a new mark is needed.
struct Attrs {
  bool b = false, i = false, u = false, w = false, c = false;
  bool operator==(const Attrs&) const = default;
  std::string mark() const {
    std::string m = "[";
    if (b) m += 'B';
    if (i) m += 'I';
    if (u) m += 'U';
    if (w) m += 'W';
    if (c) m += 'C';
    return m + "]";
  }
};

class Decoder {
public:
  Printout run(const std::string& s) {
    std::size_t i = 0;
    // Reads past the end give -1, so a sequence cut off at the end reads its missing bytes as -1
    // instead of indexing out of range.
    auto at = [&](std::size_t k) -> int { return k < s.size() ? static_cast<unsigned char>(s[k]) : -1; };
    while (i < s.size()) {
      int c = at(i);
      if (c == 0x1B) {
        int op = at(i + 1);
        int arg = at(i + 2);
        switch (op) {
          case '@':
            out_.resets++;
            attrs_ = {};
            align_ = 0;
            i += 2;
            continue;
          case 't':
            out_.codePage = arg;
            i += 3;
            continue;
          case 'E':
            attrs_.b = arg & 1;
            i += 3;
            continue;
          case '-':
            attrs_.u = arg & 3;
            i += 3;
            continue;
          case '4':
            attrs_.i = true;
            i += 2;
            continue;
          case '5':
            attrs_.i = false;
            i += 2;
            continue;
          case 'M':
            attrs_.c = arg & 1;
            i += 3;
            continue;
          case 'a':
            // As the printers do: justification is taken only at the start of a line.
            if (!started_) align_ = arg;
            i += 3;
            continue;
          case 'd':
            endLine(true);
            // The first call plus arg - 1 more: ESC d 3 ends three lines, while arg 0 or 1 ends
            // one.
            for (int k = 1; k < arg; ++k) endLine(true);
            i += 3;
            continue;
          default:
            // Only the two bytes ESC and op are dumped and skipped; any argument byte that follows
            // is then read as text or a control byte.
            unknown(s, i, 2);
            i += 2;
            continue;
        }
      }
      if (c == 0x1D) {
        if (at(i + 1) == '!') {
          // Any bit of 0x70 counts as wide, whatever the multiplier; the height bits are not
          // tracked.
          attrs_.w = (at(i + 2) & 0x70) != 0;
          i += 3;
        } else {
          unknown(s, i, 2);
          i += 2;
        }
        continue;
      }
      // Counted and skipped with its n byte, never printed.
      if (c == 0x10 && at(i + 1) == 0x04) {
        out_.statusQueries++;
        i += 3;
        continue;
      }
      if (c == 0x0A) {
        endLine(true);
        ++i;
        continue;
      }
      // Other control bytes, such as CR, are dumped one at a time.
      if (c < 0x20) {
        unknown(s, i, 1);
        ++i;
        continue;
      }
      put(static_cast<char>(c));
      ++i;
    }
    // A final line with no LF still appears; a stream ending in LF adds no empty line.
    if (!line_.empty()) endLine(false);
    return out_;
  }

private:
  // Width units per character: 4, or 3 when condensed, doubled when wide. A 192-unit line fits 48
  // plain, 64 condensed or 24 wide characters.
  int units() const {
    int u = attrs_.c ? 3 : 4;
    return attrs_.w ? 2 * u : u;
  }
  void put(char ch) {
    // Checked before the character goes in, so the character that does not fit starts the next
    // line.
    if (units_ + units() > 192) endLine(true);  // the paper's width
    // The first character fixes the line's justification and resets shown_, so a line with any
    // attribute on opens with its mark.
    if (line_.empty()) {
      lineAlign_ = align_;
      shown_ = {};
    }
    if (!(attrs_ == shown_)) {
      line_ += attrs_.mark();
      shown_ = attrs_;
    }
    line_ += ch;
    units_ += units();
    started_ = true;
  }
  void endLine(bool) {
    std::string l;
    // An empty line shows no justification.
    int a = started_ ? lineAlign_ : 0;
    if (a == 1) l = "|C|";
    if (a == 2) l = "|R|";
    out_.lines.push_back(l + line_);
    line_.clear();
    units_ = 0;
    started_ = false;
  }
  void unknown(const std::string& s, std::size_t i, std::size_t n) {
    std::string t;
    char b[8];
    // Up to n bytes as "1B 7A ", clipped where the input ends.
    for (std::size_t k = i; k < i + n && k < s.size(); ++k) {
      std::snprintf(b, sizeof b, "%02X ", static_cast<unsigned char>(s[k]));
      t += b;
    }
    out_.unknown.push_back(t);
  }

  Printout out_;
  Attrs attrs_, shown_;
  int align_ = 0, lineAlign_ = 0, units_ = 0;
  bool started_ = false;
  std::string line_;
};

}  // namespace

Printout decodeEscPos(const std::string& bytes) {
  Decoder d;
  return d.run(bytes);
}

std::vector<std::string> linesWith(const Printout& p, const std::string& needle) {
  std::vector<std::string> out;
  for (const auto& l : p.lines)
    if (l.find(needle) != std::string::npos) out.push_back(l);
  return out;
}

}  // namespace ecfemu::receipt
