#include "velqorfw/tagtext.h"

#include <cctype>
#include <cstdio>

namespace velqorfw {

namespace {

constexpr char ESC = 0x1B, GS = 0x1D, LF = 0x0A;

// Column positions are counted in quarter units of a normal character, so the
// condensed font (64 a line) and the double width (24 a line) share one scale.
constexpr int kLineUnits = kLineChars * 4;  // 192
constexpr int kCellUnits = 10 * 4;          // a table cell every 10 columns

struct Style {
  bool bold = false, italic = false, underline = false, expanded = false, condensed = false, normal = false;
  int align = 0;  // 0 left, 1 centre, 2 right
};

class Renderer {
public:
  explicit Renderer(const std::tm& now) : now_(now) {
    out_ += ESC;
    out_ += '@';
    out_ += ESC;
    out_ += 't';
    out_ += static_cast<char>(16);  // Windows-1252
  }

  std::string run(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
      if (text[i] == '<' && tag(text, i)) continue;
      unsigned char c = static_cast<unsigned char>(text[i++]);
      if (c < 0x20 || c == 0x7F) continue;  // no control byte reaches the printer from the text
      put(static_cast<char>(c));
    }
    // The next call starts with ESC @, which drops an unprinted line: end it here.
    if (col_ > 0) lineEnd();
    return out_;
  }

private:
  int charUnits() const {
    bool exp = cur_.expanded && !cur_.normal;
    bool cond = cur_.condensed && !cur_.normal;
    int u = cond ? 3 : 4;
    return exp ? u * 2 : u;
  }

  void put(char c) {
    lineStart();
    int w = charUnits();
    if (col_ + w > kLineUnits) col_ = 0;  // the printer wraps here
    out_ += c;
    col_ += w;
  }

  // Printers take ESC a only at the start of a line and ignore it elsewhere, so
  // a justification changed inside a line is sent before the next line's first byte.
  void lineStart() {
    if (col_ != 0 || sentAlign_ == cur_.align) return;
    out_ += std::string{ESC, 'a', static_cast<char>(cur_.align)};
    sentAlign_ = cur_.align;
  }

  void lineEnd() {
    out_ += LF;
    col_ = 0;
  }

  // Escape codes for whatever changed since the last text.
  void apply(const Style& want) {
    if (want.bold != cur_.bold) out_ += std::string{ESC, 'E', static_cast<char>(want.bold ? 1 : 0)};
    if (want.underline != cur_.underline)
      out_ += std::string{ESC, '-', static_cast<char>(want.underline ? 1 : 0)};
    if (want.italic != cur_.italic) out_ += std::string{ESC, want.italic ? '4' : '5'};
    bool expWas = cur_.expanded && !cur_.normal, expNow = want.expanded && !want.normal;
    bool condWas = cur_.condensed && !cur_.normal, condNow = want.condensed && !want.normal;
    if (expWas != expNow) out_ += std::string{GS, '!', static_cast<char>(expNow ? 0x10 : 0x00)};
    if (condWas != condNow) out_ += std::string{ESC, 'M', static_cast<char>(condNow ? 1 : 0)};
    cur_ = want;  // the justification goes out with the next line's first byte
  }

  static bool startsWith(const std::string& s, std::size_t at, const char* what) {
    return s.compare(at, std::char_traits<char>::length(what), what) == 0;
  }

  // A count between "<xx>" and "</xx>": up to three digits.
  static bool countBetween(const std::string& s, std::size_t at, const char* name, int& n,
                           std::size_t& next) {
    std::string close = std::string("</") + name + ">";
    std::size_t j = at;
    n = 0;
    while (j < s.size() && j - at < 3 && std::isdigit(static_cast<unsigned char>(s[j])))
      n = n * 10 + (s[j++] - '0');
    if (j == at || !startsWith(s, j, close.c_str())) return false;
    next = j + close.size();
    return true;
  }

  // Handles a tag at text[i]; false leaves the "<" to be printed as it stands.
  bool tag(const std::string& s, std::size_t& i) {
    std::size_t j = i + 1;
    bool closing = j < s.size() && s[j] == '/';
    if (closing) ++j;
    std::size_t k = j;
    while (k < s.size() && k - j < 3 && s[k] >= 'a' && s[k] <= 'z') ++k;
    if (k == j || k - j > 2 || k >= s.size() || s[k] != '>') return false;
    const std::string name = s.substr(j, k - j);
    const std::size_t after = k + 1;
    Style want = cur_;

    auto flag = [&](bool Style::*f) {
      want.*f = !closing;
      apply(want);
      i = after;
      return true;
    };
    if (name == "b") return flag(&Style::bold);
    if (name == "i") return flag(&Style::italic);
    if (name == "s") return flag(&Style::underline);
    if (name == "e") return flag(&Style::expanded);
    if (name == "c") return flag(&Style::condensed);
    if (name == "n") return flag(&Style::normal);
    if (name == "ce" || name == "ad") {
      want.align = closing ? 0 : (name == "ce" ? 1 : 2);
      apply(want);
      i = after;
      return true;
    }
    if (closing) {
      // Closing forms of the empty pairs and counts are consumed with their opening.
      if (name == "l" || name == "dt") {
        i = after;
        return true;
      }
      return false;
    }
    if (name == "l") {
      lineEnd();
      i = startsWith(s, after, "</l>") ? after + 4 : after;
      return true;
    }
    if (name == "dt") {
      char buf[80];
      std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", now_.tm_mday, now_.tm_mon + 1,
                    now_.tm_year + 1900, now_.tm_hour, now_.tm_min, now_.tm_sec);
      for (const char* p = buf; *p; ++p) put(*p);
      i = startsWith(s, after, "</dt>") ? after + 5 : after;
      return true;
    }
    if (name == "tb") {
      if (col_ > 0) {
        int next = (col_ / kCellUnits + 1) * kCellUnits;
        if (next >= kLineUnits) {
          lineEnd();
        } else {
          while (col_ < next) put(' ');
        }
      }
      i = after;
      return true;
    }
    int n = 0;
    std::size_t next = 0;
    if (name == "sl" && countBetween(s, after, "sl", n, next)) {
      out_ += std::string{ESC, 'd', static_cast<char>(n > 255 ? 255 : n)};
      col_ = 0;
      i = next;
      return true;
    }
    if (name == "sp" && countBetween(s, after, "sp", n, next)) {
      for (int c = 0; c < n; ++c) put(' ');
      i = next;
      return true;
    }
    if (name == "tc" && after + 1 < s.size() && startsWith(s, after + 1, "</tc>")) {
      unsigned char ch = static_cast<unsigned char>(s[after]);
      if (ch >= 0x20 && ch != 0x7F) {
        if (col_ > 0) lineEnd();
        lineStart();
        int w = charUnits();
        for (int c = 0; c + w <= kLineUnits; c += w) out_ += static_cast<char>(ch);
        lineEnd();
      }
      i = after + 1 + 5;
      return true;
    }
    return false;
  }

  std::tm now_;
  std::string out_;
  Style cur_;
  int sentAlign_ = 0;  // the printer's justification (ESC @ sets left)
  int col_ = 0;
};

}  // namespace

std::string renderTagged(const std::string& text, const std::tm& now) {
  Renderer r(now);
  return r.run(text);
}

}  // namespace velqorfw
