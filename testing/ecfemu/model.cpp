// The emulated printer's command handling: reads of 26, programming,
// documents, readings and exports, intervention, clock and firmware.
// Fiscally plausible, not fiscally faithful: the state the station reads
// back is kept, and the rules are the least that make refusals testable.
#include "testing/ecfemu/emulator.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <limits>

namespace ecfemu {

namespace {

using Fields = std::vector<std::string>;

// Refusals shared by many commands: a malformed or missing field, a command with no handler, and a
// position out of range.
constexpr ErrorPair kBadParam{2, 1};
constexpr ErrorPair kUnknown{1, 1};
constexpr ErrorPair kBadIndex{16, 40};

// At most 18 digits so that stoll cannot overflow: 999999999999999999 is below 2^63. Signs, spaces
// and empty strings fail.
bool IsDigits(const std::string& s) {
  if (s.empty() || s.size() > 18) return false;
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// -1 for anything not all digits, so callers test for a negative or below-one result instead of
// catching stoll errors.
long long Num(const std::string& s) { return IsDigits(s) ? std::stoll(s) : -1; }

// Keeps the last width digits, zero-filled; the double modulo folds negatives into range:
// Pad(1234, 2) is "34", Pad(-1, 2) is "99".
std::string Pad(long long v, int width) {
  long long mod = 1;
  for (int i = 0; i < width; ++i) mod *= 10;
  char b[32];
  std::snprintf(b, sizeof b, "%0*lld", width, ((v % mod) + mod) % mod);
  return b;
}

// Each field is followed by its own bar: {"1", "T"} gives "1|T|", an empty list an empty string.
std::string Bar(const Fields& fs) {
  std::string s;
  for (auto& f : fs) s += f + "|";
  return s;
}

std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

bool AllBlank(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == ' '; });
}

// "DDMMYYYY" + "hhmmss" -> civil seconds; false when not a valid date/time.
bool ParseCivil(const std::string& date, const std::string& time, long long& out) {
  if (date.size() != 8 || !IsDigits(date) || time.size() != 6 || !IsDigits(time)) return false;
  std::tm t{};
  t.tm_mday = std::stoi(date.substr(0, 2));
  t.tm_mon = std::stoi(date.substr(2, 2)) - 1;
  t.tm_year = std::stoi(date.substr(4, 4)) - 1900;
  t.tm_hour = std::stoi(time.substr(0, 2));
  t.tm_min = std::stoi(time.substr(2, 2));
  t.tm_sec = std::stoi(time.substr(4, 2));
  if (t.tm_mon < 0 || t.tm_mon > 11 || t.tm_mday < 1 || t.tm_hour > 23 || t.tm_min > 59 || t.tm_sec > 59)
    return false;
  // timegm treats t as UTC and normalises out-of-range fields, so 31022023 would come back as 3
  // March; the round trip below catches that.
  std::tm copy = t;
  long long v = timegm(&copy);
  std::tm back{};
  time_t tv = static_cast<time_t>(v);
  gmtime_r(&tv, &back);
  if (back.tm_mday != t.tm_mday || back.tm_mon != t.tm_mon) return false;  // 31/02 and such
  out = v;
  return true;
}

// gmtime_r undoes ParseCivil's timegm, so civil seconds print back as the wall time they came
// from.
std::string FormatCivil(long long v, const char* fmt) {
  time_t tv = static_cast<time_t>(v);
  std::tm t{};
  gmtime_r(&tv, &t);
  char b[64];
  std::strftime(b, sizeof b, fmt, &t);
  return b;
}

// "ddMMyyyy" -> "yyyyMMdd" for ordering; empty when invalid.
std::string DateKey(const std::string& d) {
  long long v;
  if (!ParseCivil(d, "000000", v)) return {};
  // "25122023" becomes "20231225", the shape of Today, so plain string comparison orders dates.
  return d.substr(4, 4) + d.substr(2, 2) + d.substr(0, 2);
}

// The most a document adds up to, in cents: what would take its gross sum
// (items and surcharges, before discounts and cancellations) past it is
// refused as an overflow, so no sum of the document overflows.
constexpr long long kMaxCentavos = std::numeric_limits<long long>::max();

// Item decimals are 0..6 each, so shifts stay within 10^10, well inside long long.
long long Pow10(int n) {
  long long p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

// Nak refuses the frame itself; Fail acknowledges it and carries the error in the answer, which
// the station meets in block 0's header.
Outcome Text(const std::string& s) { return Outcome::Ack(Answer::Text(s)); }
Outcome Ack() { return Outcome::Ack(); }
Outcome Nak(ErrorPair e) { return Outcome::Nak(e); }
Outcome Fail(ErrorPair e) { return Outcome::Ack(Answer::Fail(e)); }

// Parameters of a frame, with the command runner's extra trailing "|" taken off.
struct Params {
  // The fields left after any trailing bar is taken off; anomaly stays empty unless one was.
  Fields f;
  std::string anomaly;
};

// Exactly `arity` fields (or between lo and hi); the last one greedy when asked.
bool Split(const Frame& fr, std::size_t lo, std::size_t hi, bool greedyLast, Params& p) {
  // Greedy mode asks FieldsGreedy for at most hi fields, so a bar inside the last field stays part
  // of it.
  if (greedyLast) {
    p.f = fr.FieldsGreedy(hi);
    // A message never holds "|": one at its end is the runner's extra one.
    if (p.f.size() == hi && !p.f.back().empty() && p.f.back().back() == '|') {
      p.f.back().pop_back();
      p.anomaly = "runner-trailer: extra \"|\" after command " + std::to_string(fr.cmd);
    }
    if (p.f.size() < hi && hi == lo) return false;
    return p.f.size() >= lo && p.f.size() <= hi;
  }
  p.f = fr.Fields();
  // One field more than allowed, and empty, is the runner's extra bar: need(1, 1) on {"AB", ""}
  // leaves {"AB"}.
  if (p.f.size() == hi + 1 && p.f.back().empty()) {
    p.f.pop_back();
    p.anomaly = "runner-trailer: extra \"|\" after command " + std::to_string(fr.cmd);
  }
  return p.f.size() >= lo && p.f.size() <= hi;
}

// YYYYMMDD of the model's clock, compared as a string with dayDate, rzDate and DateKey results.
std::string Today(long long now) { return FormatCivil(now, "%Y%m%d"); }

// Class 5 with a code per open document kind; None and any other kind give a default ErrorPair.
ErrorPair DocOpenError(DocKind k) {
  switch (k) {
    case DocKind::CF: return {5, 1};
    case DocKind::CNF: return {5, 2};
    case DocKind::CCD: return {5, 3};
    case DocKind::RG: return {5, 5};
    default: return {};
  }
}

// The same refusal in the class of the document family of the command
// refused: 6 for the non-fiscal ones, 7 for the report and the CCD.
ErrorPair DocOpenError(DocKind k, std::uint8_t cls) {
  ErrorPair e = DocOpenError(k);
  e.cls = cls;
  return e;
}

// A receipt's own refusal: class 5 for the CF, 6 for the CNF, whose codes
// from 7 on sit one lower (not paid is 5/11 in a CF, 6/10 in a CNF).
ErrorPair ReceiptError(DocKind k, std::uint8_t cfCode) {
  // Code 11 (not paid) gives 5/11 in a CF and 6/10 in a CNF; code 5 gives 6/5 in a CNF. Any kind
  // but CNF takes the CF form.
  if (k != DocKind::CNF) return {5, cfCode};
  return {6, static_cast<std::uint8_t>(cfCode >= 7 ? cfCode - 1 : cfCode)};
}

// Normal has no case and gives a default pair; the callers here ask only when the mode is not
// Normal.
ErrorPair ModeError(Mode m) {
  switch (m) {
    case Mode::MIT:
    case Mode::MIL: return {4, 2};
    case Mode::TempBlock: return {4, 5};
    case Mode::NotInit: return {4, 6};
    case Mode::DefBlock: return {4, 7};
    case Mode::Error: return {17, 200};
    default: return {};
  }
}

}  // namespace

// The document's gross sum: its items and surcharges.
static __int128 Bruto(const Document& d) {
  // Summed in __int128 so long long totals and surcharges cannot overflow before the comparison
  // with kMaxCentavos. Cancelled items, cancelled quantities and discounts are not taken off, so
  // within one document the gross never falls.
  __int128 g = d.subtotalDsKind == 1 ? d.subtotalDs : 0;
  for (const DocItem& it : d.items) g += static_cast<__int128>(it.total) + (it.dsKind == 1 ? it.dsValue : 0);
  return g;
}

// dsKind 0 is a discount, 1 a surcharge, -1 none. A partial cancellation takes off the cancelled
// share, truncated: total 1000, qty 3, cancelledQty 1 gives 1000 - 333 = 667.
long long Document::Total() const {
  long long t = 0;
  for (auto& it : items) {
    if (it.cancelled) continue;
    long long v = it.total;
    if (it.qty > 0 && it.cancelledQty > 0)
      v -= static_cast<long long>(static_cast<__int128>(it.total) * it.cancelledQty / it.qty);
    if (it.dsKind == 0) v -= it.dsValue;
    if (it.dsKind == 1) v += it.dsValue;
    t += v;
  }
  if (subtotalDsKind == 0) t -= subtotalDs;
  if (subtotalDsKind == 1) t += subtotalDs;
  return t;
}

long long Document::Paid() const {
  long long p = 0;
  for (auto& x : payments) p += x.value;
  return p;
}

PrinterModel::PrinterModel(ModelState initial) : state_(std::move(initial)) {}

// Copied under the lock, so the caller gets one consistent state even while a frame runs.
ModelState PrinterModel::Snapshot() const {
  std::lock_guard<std::recursive_mutex> lk(mu_);
  return state_;
}

// An empty handler removes the override, and Execute falls back to Prints.
void PrinterModel::Override(std::uint8_t cmd, std::uint8_t ext, Handler h) {
  std::lock_guard<std::recursive_mutex> lk(mu_);
  if (h)
    overrides_[{cmd, ext}] = std::move(h);
  else
    overrides_.erase({cmd, ext});
}

// Drops the open document and any firmware load in progress; programming, counters, mode and clock
// stay.
void PrinterModel::Reboot() {
  std::lock_guard<std::recursive_mutex> lk(mu_);
  state_.doc = Document{};
  state_.fwLoading = false;
  state_.fwBytes = 0;
}

// The host's local wall time from localtime_r is re-encoded with timegm, giving civil seconds that
// FormatCivil prints as that wall time; clockOffsetSec then shifts it. A frozen clock ignores the
// host.
long long PrinterModel::ClockNow() const {
  std::lock_guard<std::recursive_mutex> lk(mu_);
  if (state_.frozenClock) return *state_.frozenClock;
  time_t now = time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  return static_cast<long long>(timegm(&t)) + state_.clockOffsetSec;
}

// A recursive_mutex, because ClockNow takes the same lock again. Flag 9 means an RZ was issued
// today; flag 10 means a day still open from an earlier date, an RZ pending. Both come from
// YYYYMMDD string comparison.
StatusFlags PrinterModel::Status() const {
  std::lock_guard<std::recursive_mutex> lk(mu_);
  const ModelState& s = state_;
  std::string today = Today(ClockNow());
  StatusFlags st;
  st.f[0] = s.paperOut;
  st.f[1] = s.mode == Mode::Normal;
  st.f[2] = s.coverOpen;
  st.f[3] = s.mode == Mode::MIL;
  st.f[4] = s.mode == Mode::MIT;
  st.f[5] = s.paperLow;
  st.f[6] = s.mode == Mode::TempBlock;
  st.f[7] = s.mode == Mode::DefBlock;
  st.f[8] = s.mode == Mode::NotInit;
  st.f[9] = !s.rzDate.empty() && s.rzDate == today;
  st.f[10] = s.dayOpen && !s.dayDate.empty() && s.dayDate < today;
  st.f[11] = s.dayOpen;
  return st;
}

// A handler installed with Override for this exact cmd and ext gets the frame and the live state
// under the lock; otherwise Prints runs.
Outcome PrinterModel::Execute(const Frame& f) {
  std::lock_guard<std::recursive_mutex> lk(mu_);
  auto it = overrides_.find({f.cmd, f.ext});
  if (it != overrides_.end() && it->second) return it->second(f, state_);
  return Prints(f);
}

namespace {

// ------------------------------------------------------------------ reads (26)

Outcome Read26Fields(Fields f, ModelState& s, long long now);

// Parsed without Split: a final empty field after at least one other is dropped as the runner's
// bar, and the anomaly is kept even when the read is refused.
Outcome Read26(const Frame& fr, ModelState& s, long long now) {
  Fields f = fr.Fields();
  std::string anomaly;
  if (f.size() > 1 && f.back().empty()) {
    f.pop_back();
    anomaly = "runner-trailer: extra \"|\" after command 26";
  }
  Outcome o = Read26Fields(f, s, now);
  o.anomaly = anomaly;
  return o;
}

Outcome Read26Fields(Fields f, ModelState& s, long long now) {
  // The first field picks the group, the second the item: "16|4|" is group 16, item 4, the mode.
  if (f.empty() || !IsDigits(f[0])) return Nak(kBadParam);
  long long g = Num(f[0]);
  // One-parameter reads.
  if (f.size() == 1) {
    // Programmed reports only, as number and text pairs.
    if (g == 13) {
      Fields out;
      for (int i = 1; i <= 30; ++i)
        if (!s.reports[i].empty()) out.insert(out.end(), {std::to_string(i), s.reports[i]});
      return Text(Bar(out));
    }
    // The clock as DDMMYYYYhhmmss, then V in summer time or a space.
    if (g == 9) return Text(FormatCivil(now, "%d%m%Y%H%M%S") + (s.summerTime ? "V" : " ") + "|");
    return Nak(kBadParam);
  }
  // The memory export is the only three-field read; any other read must have exactly two fields.
  if (f.size() == 3 && g == 99 && f[1] == "999" && f[2] == "16")
    return Outcome::Ack(Answer::Data(GenerateContent(ExportKind::MEM, s.ExportSize(ExportKind::MEM))));
  if (f.size() != 2 || !IsDigits(f[1])) return Nak(kBadParam);
  long long k = Num(f[1]);
  switch (g) {
    case 15:
      // Item 0 gives all 25 identification fields, empty ones included, each with its bar.
      if (k == 0) {
        std::string out;
        for (int i = 1; i <= 25; ++i) out += s.ident[i] + "|";
        return Text(out);
      }
      if (k >= 1 && k <= 25) return Text(s.ident[k] + "|");
      break;
    case 99:
      if (k == 77) return Text(s.nsMfd);
      // Read only by the 610-series printer library: "1" while a fiscal receipt is open.
      if (k == 57) return Text(s.doc.kind == DocKind::CF ? "1|" : "0|");
      if (k == 183) {
        std::string m;
        // Each value is clamped to 0..9, so each family is one character.
        for (int v : s.finMasks) m += static_cast<char>('0' + std::clamp(v, 0, 9));
        return Text(m);
      }
      if (k == 199) return Text(std::to_string(s.printMode));
      if (k == 119) return Text(std::to_string(s.headerInAdvance));
      // Two digits: a separation of 3 reads "03|".
      if (k == 122) return Text(Pad(s.separation, 2) + "|");
      if (k == 123) return Text(Pad(s.guillotineLine, 2) + "|");
      if (k == 135) return Outcome::Ack(Answer::Data(s.logo));
      if (k == 203) return Text(s.networkJson);
      break;
    case 5:
      // Used rates only, as index, letter, four-digit value and "0".
      if (k == 0) {
        Fields out;
        for (int i = 1; i <= 30; ++i)
          if (s.taxRates[i].Used())
            out.insert(out.end(),
                       {std::to_string(i), std::string(1, s.taxRates[i].letter), s.taxRates[i].value, "0"});
        return Text(Bar(out));
      }
      break;
    case 6:
      if (k == 0) {
        static const char* fam[6] = {"F", "I", "N", "FS", "IS", "NS"};
        Fields out;
        for (int i = 0; i < 6; ++i)
          for (int r = 1; r <= 3; ++r) {
            // Rate 1 of a family is always on; rates 2 and 3 follow bits 2 and 4 set by commands
            // 82 and 83. finMasks[0] = 2 gives F1 1, F2 1, F3 0.
            bool on = r == 1 || (r == 2 && (s.finMasks[i] & 2)) || (r == 3 && (s.finMasks[i] & 4));
            out.insert(out.end(), {std::string(fam[i]) + std::to_string(r), on ? "1" : "0"});
          }
        return Text(Bar(out));
      }
      break;
    case 14:
      if (k == 0) {
        Fields out;
        for (int i = 1; i <= 20; ++i)
          if (!s.payments[i].name.empty())
            out.insert(out.end(), {std::to_string(i), s.payments[i].name, s.payments[i].bound ? "1" : "0"});
        return Text(Bar(out));
      }
      break;
    case 12:
      if (k == 0) {
        Fields out;
        for (int i = 1; i <= 30; ++i)
          if (!s.totalizers[i].name.empty()) out.insert(out.end(), {std::to_string(i), s.totalizers[i].name});
        return Text(Bar(out));
      }
      if (k == 99) {
        Fields out;
        // All 30 positions, programmed or not: "0" for an entry totalizer, "1" otherwise.
        for (int i = 1; i <= 30; ++i) out.push_back(s.totalizers[i].entry ? "0" : "1");
        return Text(Bar(out));
      }
      break;
    case 1:
      if (k == 0) {
        // Zero-filled widths for counters 1 to 17 in order; Pad cuts a longer value to its last
        // digits.
        static const int width[17] = {9, 9, 3, 4, 9, 1, 6, 4, 9, 4, 4, 1, 1, 4, 4, 1, 1};
        Fields out;
        for (int j = 1; j <= 17; ++j)
          out.insert(out.end(), {std::to_string(j), Pad(s.counters[j], width[j - 1])});
        return Text(Bar(out));
      }
      break;
    case 16:
      // The Mode enum value as a number; the link test reads MIT as 1.
      if (k == 4) return Text(std::to_string(static_cast<int>(s.mode)) + "|");
      break;
    case 21:
      if (k == 1) return Text(std::to_string(s.remainingCoo) + "|");
      if (k == 2) return Text(s.urlRz + "|");
      break;
    case 200:
      if (k == 103) return Text(std::to_string(s.mfdRemaining) + "|");
      if (k == 129) return Text(s.store);
      if (k == 130) return Text(s.operatorName);
      if (k == 131) return Text(s.paf);
      if (k == 202) return Text(Bar(Fields(s.cfe.begin(), s.cfe.end())));
      break;
    case 20:
      if (k >= 1 && k <= 5) {
        Fields out;
        for (auto& key : s.keys[k]) out.insert(out.end(), {key.n, key.e});
        return Text(Bar(out));
      }
      break;
    default: break;
  }
  // An unknown group or item falls through to a bad-parameter refusal.
  return Nak(kBadParam);
}

// Empty text is refused with 16/205. A validator, when set, refuses with the pair it returns;
// without one, any non-empty text passes.
bool AuthOk(ModelState& s, const std::string& text, ErrorPair& err) {
  if (text.empty()) {
    err = {16, 205};
    return false;
  }
  if (s.authorisationValidator) {
    if (auto e = s.authorisationValidator(text)) {
      err = *e;
      return false;
    }
  }
  return true;
}

// A frozen clock is simply moved. Otherwise hostNow already holds the old offset, so the new
// offset is civil - host: host 1000 with offset 50 reads 1050, and setting 2000 makes the offset
// 1000.
void SetClock(ModelState& s, long long civil, long long hostNow) {
  if (s.frozenClock)
    s.frozenClock = civil;
  else
    s.clockOffsetSec = civil - (hostNow - s.clockOffsetSec);
}

// Resets everything programmable, keeps the test's own settings.
void ResetProgramming(ModelState& s) {
  // Identification, counters, mode, day and document state are left alone.
  ModelState d = DefaultState();
  s.taxRates = d.taxRates;
  s.finMasks = d.finMasks;
  s.payments = d.payments;
  s.totalizers = d.totalizers;
  s.reports = d.reports;
  s.headerInAdvance = d.headerInAdvance;
  s.separation = d.separation;
  s.guillotineLine = d.guillotineLine;
  s.cfe = d.cfe;
  s.logo = d.logo;
}

// A money field: digits, no sign. -1 when not.
long long Money(const std::string& v) { return Num(v); }

}  // namespace

// Dispatches on ext, then cmd. Most cases check the field count, then values, then document, mode
// and day state, and change s only after their last check, so those refusals leave the state
// unchanged. Anything unmatched ends as 1/1.
Outcome PrinterModel::Builtin(const Frame& fr, ModelState& s) {
  const long long now = ClockNow();
  const std::string today = Today(now);
  const int cmd = fr.cmd, ext = fr.ext;
  Params p;
  // need refills p, so p.f always holds the latest split.
  auto need = [&](std::size_t lo, std::size_t hi, bool greedy = false) {
    return Split(fr, lo, hi, greedy, p);
  };
  // Only outcomes returned through ok carry the trailer anomaly; refusals made with Nak directly
  // do not.
  auto ok = [&](Outcome o) {
    o.anomaly = p.anomaly;
    return o;
  };
  auto docOpen = [&] { return s.doc.kind != DocKind::None; };
  auto rzBlocks = [&] {  // no document may open on a pending or already issued RZ day
    return (s.dayOpen && s.dayDate < today) || s.rzDate == today;
  };

  if (ext == 0) {
    switch (cmd) {
      // ------------------------------------------------------------ reads
      case 26: {
        Outcome o = Read26(fr, s, now);
        return o;
      }

      // ------------------------------------------------------------ programming
      case 98:
        // A symbol of 1 to 4 characters. An open document blocks it, and one equal to the current
        // symbol is refused with 16/167.
        if (!need(1, 1) || p.f[0].empty() || p.f[0].size() > 4) return Nak(kBadParam);
        if (docOpen()) return Nak(DocOpenError(s.doc.kind));
        if (p.f[0] == s.ident[11]) return Nak({16, 167});
        s.ident[11] = p.f[0];
        return ok(Ack());
      case 155:
        if (!need(1, 1) || p.f[0].size() != 10) return Nak(kBadParam);
        s.ident[18] = p.f[0];
        return ok(Ack());
      case 93:
        if (!need(3, 3, true)) return Nak(kBadParam);
        s.ident[15] = p.f[0];
        s.ident[16] = p.f[1];
        s.ident[17] = p.f[2];
        return ok(Ack());
      case 95: {
        if (!need(8, 8, true)) return Nak(kBadParam);
        ErrorPair e;
        // The authorisation, the last greedy field, is checked before the print mode digit (0, 1
        // or 2); userCount counts accepted runs.
        if (!AuthOk(s, p.f[7], e)) return Nak(e);
        if (p.f[6] != "0" && p.f[6] != "1" && p.f[6] != "2") return Nak(kBadParam);
        s.ident[8] = p.f[0];
        s.ident[9] = p.f[1];
        s.ident[10] = p.f[2];
        s.ident[21] = p.f[3];
        s.ident[22] = p.f[4];
        s.printMode = p.f[6][0] - '0';
        ++s.userCount;
        return ok(Ack());
      }
      case 91:
        if (!need(1, 1) || p.f[0].size() > 4) return Nak(kBadParam);
        s.store = p.f[0];
        return ok(Ack());
      case 92:
        if (!need(1, 1) || p.f[0].size() > 3) return Nak(kBadParam);
        s.ident[5] = p.f[0];
        return ok(Ack());
      case 154:
        if (!need(1, 1) || p.f[0].size() > 20) return Nak(kBadParam);
        s.operatorName = p.f[0];
        return ok(Ack());
      case 24:
        if (!need(1, 1) || p.f[0].size() > 184) return Nak(kBadParam);
        s.paf = p.f[0];
        return ok(Ack());
      case 90:
        if (!need(1, 2)) return Nak(kBadParam);
        s.urlRz = p.f[0];
        // Without a second field the QR URL is cleared.
        s.urlQr = p.f.size() > 1 ? p.f[1] : "";
        return ok(Ack());
      case 81: {
        if (!need(3, 3)) return Nak(kBadParam);
        long long pos = Num(p.f[0]);
        // The position is checked first, so "31|T|1000|" is refused with 16/40 whatever the rest
        // holds.
        if (pos < 1 || pos > 30) return Nak(kBadIndex);
        if ((p.f[1] != "T" && p.f[1] != "S") || p.f[2].size() != 4 || !IsDigits(p.f[2]))
          return Nak(kBadParam);
        if (docOpen()) return Nak(DocOpenError(s.doc.kind));
        // With programmingOnlyAfterRZ, rates change only while no day is open; "0000" clears the
        // position.
        if (s.programmingOnlyAfterRZ && s.dayOpen) return Nak({16, 60});
        if (p.f[2] == "0000")
          s.taxRates[pos] = {};
        else
          s.taxRates[pos] = {p.f[1][0], p.f[2]};
        return ok(Ack());
      }
      case 82:
      case 83: {
        if (!need(6, 6)) return Nak(kBadParam);
        // All six fields are checked before any mask changes, so a bad field leaves every mask as
        // it was.
        for (int i = 0; i < 6; ++i) {
          const std::string& v = p.f[i];
          if (!v.empty() && v != "2" && v != "3") return Nak(kBadParam);
        }
        for (int i = 0; i < 6; ++i) {
          // Per family, "2" is bit 2 and "3" bit 4: "2||3|||" to 82 sets bit 2 of family 0 and bit
          // 4 of family 2, and 83 clears them.
          int bit = p.f[i] == "2" ? 2 : p.f[i] == "3" ? 4 : 0;
          if (cmd == 82)
            s.finMasks[i] |= bit;
          else
            s.finMasks[i] &= ~bit;
        }
        return ok(Ack());
      }
      case 84: {
        if (!need(3, 3)) return Nak(kBadParam);
        long long pos = Num(p.f[0]);
        // Means 2..20 only; an all-blank name erases the means.
        if (pos < 2 || pos > 20) return Nak(kBadIndex);
        if (p.f[1].empty() || p.f[1].size() > 15 || (p.f[2] != "0" && p.f[2] != "1")) return Nak(kBadParam);
        if (docOpen()) return Nak(DocOpenError(s.doc.kind));
        if (AllBlank(p.f[1]))
          s.payments[pos] = {};
        else
          s.payments[pos] = {p.f[1], p.f[2] == "1"};
        return ok(Ack());
      }
      case 85: {
        if (!need(3, 3)) return Nak(kBadParam);
        long long pos = Num(p.f[0]);
        // Positions 3..30; "E" marks an entry totalizer, which read 12/99 reports as "0".
        if (pos < 3 || pos > 30) return Nak(kBadIndex);
        if (p.f[1].empty() || p.f[1].size() > 15 || (p.f[2] != "E" && p.f[2] != "S")) return Nak(kBadParam);
        if (docOpen()) return Nak(DocOpenError(s.doc.kind));
        if (AllBlank(p.f[1]))
          s.totalizers[pos] = {};
        else
          s.totalizers[pos] = {p.f[1], p.f[2] == "E"};
        return ok(Ack());
      }
      case 86: {
        if (!need(2, 2)) return Nak(kBadParam);
        long long pos = Num(p.f[0]);
        // Reports 2..30, with text of at least four characters; all-blank text erases the report.
        if (pos < 2 || pos > 30) return Nak(kBadIndex);
        if (p.f[1].size() < 4) return Nak(kBadParam);
        if (docOpen()) return Nak(DocOpenError(s.doc.kind));
        s.reports[pos] = AllBlank(p.f[1]) ? std::string() : p.f[1];
        return ok(Ack());
      }
      case 156:
        if (!need(10, 10)) return Nak(kBadParam);
        for (int i = 0; i < 10; ++i) s.cfe[i] = p.f[i];
        return ok(Ack());
      case 147:
        if (!need(0, 1)) return Nak(kBadParam);
        // Zero or one field; answers the command version and maker id.
        return ok(Text(s.cmdVersion + "|" + s.makerId + "|"));

      // ------------------------------------------------------------ documents
      case 1:
      case 16: {
        // Refusals come in this order: an open document (in the opening command's class), mode, RZ
        // day, then paper.
        if (!need(3, 3)) return Nak(kBadParam);
        if (docOpen()) return Nak(DocOpenError(s.doc.kind, cmd == 16 ? 6 : 5));  // the opening one's class
        if (s.mode != Mode::Normal) return Nak(ModeError(s.mode));
        if (rzBlocks()) return Nak({8, 1});
        if (s.paperOut) return Nak({12, 1});
        s.doc = Document{};
        s.doc.kind = cmd == 1 ? DocKind::CF : DocKind::CNF;
        // A non-empty first field marks the consumer identified, so command 149 is then refused.
        s.doc.consumerIdentified = !p.f[0].empty();
        // Counter 1 counts every document, counter 5 fiscal receipts only; the day's first
        // document opens the day.
        ++s.counters[1];
        if (cmd == 1) ++s.counters[5];
        if (!s.dayOpen) {
          s.dayOpen = true;
          s.dayDate = today;
        }
        return ok(Ack());
      }
      case 2:
      case 157: {
        // 2 takes 9 fields, 157 takes 21; only the first nine are read.
        if (!need(cmd == 2 ? 9 : 21, cmd == 2 ? 9 : 21)) return Nak(kBadParam);
        if (s.doc.kind != DocKind::CF) return Nak({16, 82});
        // No item may be added after a subtotal discount or surcharge, nor once payment has begun.
        if (s.doc.subtotalDsKind >= 0) return Nak({5, 12});
        if (!s.doc.payments.empty()) return Nak({16, 115});  // paying: no more sale
        const std::string& tax = p.f[2];
        bool taxOk = false;
        // T or S plus the index of a programmed rate with that letter, such as "T04" for rate 4 of
        // letter T; otherwise a family code F1..NS3 allowed by finMasks.
        if (tax.size() >= 2 && (tax[0] == 'T' || tax[0] == 'S') && IsDigits(tax.substr(1))) {
          long long i = Num(tax.substr(1));
          taxOk = i >= 1 && i <= 30 && s.taxRates[i].Used() && s.taxRates[i].letter == tax[0];
        } else {
          static const char* fam[6] = {"F", "I", "N", "FS", "IS", "NS"};
          for (int i = 0; i < 6 && !taxOk; ++i)
            for (int r = 1; r <= 3; ++r)
              if (tax == std::string(fam[i]) + std::to_string(r))
                taxOk = r == 1 || (r == 2 && (s.finMasks[i] & 2)) || (r == 3 && (s.finMasks[i] & 4));
        }
        if (!taxOk) return Nak({16, 90});
        long long qty = Num(p.f[4]), price = Num(p.f[6]);
        long long qd = Num(p.f[5]), pd = Num(p.f[7]);
        if (qty < 0 || price < 0 || qd < 0 || pd < 0) return Nak(kBadParam);
        // A zero quantity or price has its own refusal; each allows up to 6 decimals.
        if (qty == 0 || price == 0) return Nak({16, 93});
        if (qd > 6) return Nak({16, 26});
        if (pd > 6) return Nak({16, 27});
        if (p.f[8] != "T" && p.f[8] != "A") return Nak(kBadParam);
        if (s.doc.items.size() >= s.maxItems) return Nak({5, 7});
        // The total keeps 2 decimals, so shift = qd + pd - 2. qty 1500 (3 places) times price 199
        // (2 places) is 298500 with shift 3, giving 298; mode "A" rounds the dropped 500 up to
        // 299. qty 2 and price 150 with no decimals give 300 * 100 = 30000.
        int shift = static_cast<int>(qd + pd) - 2;
        __int128 prod = static_cast<__int128>(qty) * price;
        __int128 total;
        if (shift <= 0) {
          total = prod * Pow10(-shift);
        } else {
          __int128 div = Pow10(shift);
          total = prod / div;
          if (p.f[8] == "A" && (prod % div) * 2 >= div) ++total;
        }
        // The item alone and the document's gross with it must both fit kMaxCentavos; each has its
        // own code.
        if (total > kMaxCentavos) return Nak({16, 103});
        if (Bruto(s.doc) + total > kMaxCentavos) return Nak({16, 105});
        DocItem it;
        it.tax = tax;
        it.qty = qty;
        it.qtyDec = static_cast<int>(qd);
        it.price = price;
        it.priceDec = static_cast<int>(pd);
        it.total = static_cast<long long>(total);
        s.doc.items.push_back(it);
        return ok(Ack());
      }
      case 3:
      case 151: {
        // 3 cancels an item outright; 151 cancels a quantity from it. Items are numbered from 1.
        if (!need(cmd == 3 ? 1 : 2, cmd == 3 ? 1 : 2)) return Nak(kBadParam);
        if (s.doc.kind != DocKind::CF && s.doc.kind != DocKind::CNF) return Nak({16, 82});
        if (!s.doc.payments.empty()) return Nak({16, 115});
        if (s.doc.subtotalDsKind >= 0) return Nak(ReceiptError(s.doc.kind, 12));
        long long n = Num(p.f[0]);
        if (n < 1 || n > static_cast<long long>(s.doc.items.size())) return Nak({16, 94});
        DocItem& it = s.doc.items[static_cast<std::size_t>(n - 1)];
        if (it.cancelled) return Nak({16, 97});
        if (cmd == 3) {
          it.cancelled = true;
        } else {
          long long q = Num(p.f[1]);
          if (q <= 0) return Nak(kBadParam);
          // At least one unit must remain: of qty 3, cancelling 2 passes and any more is refused
          // with 16/111.
          if (it.cancelledQty + q >= it.qty) return Nak({16, 111});
          it.cancelledQty += q;
        }
        return ok(Ack());
      }
      case 27: {
        if (!need(4, 4)) return Nak(kBadParam);
        if (s.doc.kind != DocKind::CF && s.doc.kind != DocKind::CNF) return Nak({16, 82});
        // op 0 is a discount, 1 a surcharge; type 0 is a percentage in hundredths of a percent,
        // type 1 an amount.
        long long op = Num(p.f[0]), type = Num(p.f[1]), val = Money(p.f[2]);
        if ((op != 0 && op != 1) || (type != 0 && type != 1) || val < 0) return Nak(kBadParam);
        // A zero value is refused with 95 for a discount, 77 for a surcharge.
        if (val == 0) return Nak({16, static_cast<std::uint8_t>(op == 0 ? 95 : 77)});
        if (!s.doc.payments.empty()) return Nak({16, 115});
        if (s.doc.items.empty()) return Nak({16, 94});
        // An empty item number means the last item.
        long long n = p.f[3].empty() ? static_cast<long long>(s.doc.items.size()) : Num(p.f[3]);
        if (n < 1 || n > static_cast<long long>(s.doc.items.size())) return Nak({16, 94});
        if (s.doc.subtotalDsKind >= 0) return Nak(ReceiptError(s.doc.kind, 12));
        DocItem& it = s.doc.items[static_cast<std::size_t>(n - 1)];
        if (it.cancelled) return Nak({16, 97});
        // One discount or surcharge per item.
        if (it.dsKind >= 0) return Nak(ReceiptError(s.doc.kind, 13));
        // Item total 1000 with val 1250 (12.50%) gives 125, truncated.
        const __int128 calc = type == 0 ? static_cast<__int128>(it.total) * val / 10000 : val;
        if (op == 1 && Bruto(s.doc) + calc > kMaxCentavos) return Nak({16, 104});
        const long long amount = static_cast<long long>(std::min<__int128>(calc, kMaxCentavos));
        // A discount may not exceed the item total; a surcharge was already held within
        // kMaxCentavos.
        if (op == 0 && amount > it.total) return Nak({16, 100});
        it.dsKind = static_cast<int>(op);
        it.dsValue = amount;
        return ok(Ack());
      }
      case 28: {
        if (!need(2, 2)) return Nak(kBadParam);
        if (s.doc.kind != DocKind::CF && s.doc.kind != DocKind::CNF) return Nak({16, 82});
        long long op = Num(p.f[0]);
        if (op != 0 && op != 1) return Nak(kBadParam);
        if (!s.doc.payments.empty()) return Nak({16, 115});
        if (s.doc.subtotalDsKind >= 0) return Nak(ReceiptError(s.doc.kind, 12));
        long long n = Num(p.f[1]);
        if (n < 1 || n > static_cast<long long>(s.doc.items.size())) return Nak({16, 94});
        DocItem& it = s.doc.items[static_cast<std::size_t>(n - 1)];
        // op must match what is applied; an item without one has dsKind -1, so any op is refused
        // with 16/107.
        if (it.dsKind != op) return Nak({16, 107});
        it.dsKind = -1;
        it.dsValue = 0;
        return ok(Ack());
      }
      case 29: {
        if (!need(3, 3)) return Nak(kBadParam);
        if (s.doc.kind != DocKind::CF && s.doc.kind != DocKind::CNF) return Nak({16, 82});
        long long op = Num(p.f[0]), type = Num(p.f[1]), val = Money(p.f[2]);
        if ((op != 0 && op != 1) || (type != 0 && type != 1) || val < 0) return Nak(kBadParam);
        if (val == 0) return Nak({16, static_cast<std::uint8_t>(op == 0 ? 95 : 77)});
        if (!s.doc.payments.empty()) return Nak({16, 114});  // the subtotal is closed by the first payment
        if (s.doc.subtotalDsKind >= 0) return Nak(ReceiptError(s.doc.kind, 13));
        // The percentage base is the net total, already after item discounts and partial
        // cancellations.
        long long sub = s.doc.Total();
        const __int128 calc = type == 0 ? static_cast<__int128>(sub) * val / 10000 : val;
        if (op == 1 && Bruto(s.doc) + calc > kMaxCentavos) return Nak({16, 104});
        const long long amount = static_cast<long long>(std::min<__int128>(calc, kMaxCentavos));
        if (op == 0 && amount > sub) return Nak({16, 117});
        s.doc.subtotalDsKind = static_cast<int>(op);
        s.doc.subtotalDs = amount;
        return ok(Ack());
      }
      case 30: {
        if (!need(1, 1)) return Nak(kBadParam);
        if (s.doc.kind != DocKind::CF && s.doc.kind != DocKind::CNF) return Nak({16, 82});
        long long op = Num(p.f[0]);
        if (!s.doc.payments.empty()) return Nak({16, 114});
        // op must name the subtotal adjustment in force.
        if (s.doc.subtotalDsKind < 0 || s.doc.subtotalDsKind != op) return Nak({16, 113});
        s.doc.subtotalDsKind = -1;
        s.doc.subtotalDs = 0;
        return ok(Ack());
      }
      case 4: {
        if (!need(4, 5)) return Nak(kBadParam);
        if (s.doc.kind != DocKind::CF && s.doc.kind != DocKind::CNF) return Nak({16, 82});
        long long means = Num(p.f[0]), val = Money(p.f[1]), inst = Num(p.f[2]);
        // The means must be a programmed one of 1..20, with 1..99 instalments. A CF needs an item
        // first; a CNF may be paid without one.
        if (means < 1 || means > 20 || s.payments[means].name.empty()) return Nak({16, 118});
        if (val < 0 || inst < 1 || inst > 99) return Nak(kBadParam);
        if (val == 0) return Nak({16, 77});
        if (static_cast<__int128>(s.doc.Paid()) + val > kMaxCentavos) return Nak({16, 105});
        if (s.doc.kind == DocKind::CF && s.doc.items.empty()) return Nak({16, 119});
        if (p.f.size() == 5 && !p.f[4].empty() && (Num(p.f[4]) < 1 || Num(p.f[4]) > 7)) return Nak(kBadParam);
        // More than one instalment needs a bound means.
        if (inst > 1 && !s.payments[means].bound) return Nak(ReceiptError(s.doc.kind, 8));
        s.doc.payments.push_back({static_cast<int>(means), val, static_cast<int>(inst)});
        return ok(Ack());
      }
      case 19: {
        // Moves val between means, on the open document if any, else on the last document's
        // payments; refused once the last document has a CCD.
        if (!need(5, 5, true)) return Nak(kBadParam);
        long long from = Num(p.f[0]), to = Num(p.f[1]), val = Money(p.f[2]), inst = Num(p.f[3]);
        for (long long m : {from, to})
          if (m < 1 || m > 20 || s.payments[m].name.empty()) return Nak({16, 118});
        if (from == to) return Nak({16, 166});
        if (val <= 0 || inst < 1 || inst > 99) return Nak(kBadParam);
        if (s.last.ccdIssued > 0) return Nak({16, 128});
        auto& pays = docOpen() ? s.doc.payments : s.last.payments;
        auto it =
            std::find_if(pays.begin(), pays.end(), [&](const DocPayment& x) { return x.means == from; });
        // Takes from the first payment made with the source means, which must hold at least val;
        // the moved part is appended as a new payment.
        if (it == pays.end() || it->value < val) return Nak({16, 118});
        it->value -= val;
        pays.push_back({static_cast<int>(to), val, static_cast<int>(inst)});
        return ok(Ack());
      }
      case 5:
      case 18: {
        if (!need(cmd == 5 ? 3 : 2, cmd == 5 ? 3 : 2, true)) return Nak(kBadParam);
        DocKind k = cmd == 5 ? DocKind::CF : DocKind::CNF;
        if (s.doc.kind != k) return Nak({16, static_cast<std::uint8_t>(cmd == 5 ? 82 : 83)});
        // Payments must reach the total; a CNF with a positive total also needs at least one
        // payment.
        if (s.doc.Paid() < s.doc.Total() || (cmd == 18 && s.doc.payments.empty() && s.doc.Total() > 0))
          return Nak(ReceiptError(k, 11));
        // The closed document becomes the last one, keeping its payments for commands 19 and 8.
        // remainingCoo drops by one, never below 0.
        s.grandTotal += s.doc.Total();
        s.last = LastDocument{};
        s.last.kind = k;
        s.last.coo = s.counters[1];
        s.last.payments = s.doc.payments;
        s.doc = Document{};
        s.lastDocTime = FormatCivil(now, "%Y%m%d%H%M%S");
        if (s.remainingCoo > 0) --s.remainingCoo;
        return ok(Ack());
      }
      case 149: {
        if (!need(3, 3)) return Nak(kBadParam);
        if (s.doc.kind != DocKind::CF && s.doc.kind != DocKind::CNF) return Nak({16, 82});
        // The consumer is identified once per document, at opening or here.
        if (s.doc.consumerIdentified) return Nak(ReceiptError(s.doc.kind, 14));
        s.doc.consumerIdentified = true;
        return ok(Ack());
      }
      case 7: {
        if (!need(1, 1)) return Nak(kBadParam);
        long long coo = Num(p.f[0]);
        if (coo < 1) return Nak(kBadParam);
        if (docOpen()) return Nak(DocOpenError(s.doc.kind));
        // Only the last document, by its COO, and only once; while it has more CCDs than reversals
        // the cancellation is refused. The cancellation takes a COO.
        if (s.last.kind == DocKind::None || s.last.cancelled || s.last.coo != coo) return Nak({16, 146});
        if (s.last.ccdIssued > s.last.ccdReversed) return Nak(ReceiptError(s.last.kind, 10));
        s.last.cancelled = true;
        ++s.counters[1];
        return ok(Ack());
      }
      case 31:
        if (!need(0, 0)) return Nak(kBadParam);
        if (s.doc.kind != DocKind::CF && s.doc.kind != DocKind::CNF) return Nak({16, 82});
        // The cancelled open document becomes the last one, with its own COO; no new number is
        // taken.
        s.last = LastDocument{};
        s.last.kind = s.doc.kind;
        s.last.coo = s.counters[1];
        s.last.cancelled = true;
        s.doc = Document{};
        return ok(Ack());
      case 17: {
        if (!need(2, 2)) return Nak(kBadParam);
        if (s.doc.kind != DocKind::CNF) return Nak({16, 83});
        long long t = Num(p.f[0]), val = Money(p.f[1]);
        // The totalizer must be programmed; 1 and 2 are then refused with 16/138.
        if (t < 1 || t > 30 || s.totalizers[t].name.empty()) return Nak({16, 130});
        if (t <= 2) return Nak({16, 138});
        if (val <= 0) return Nak(kBadParam);
        if (Bruto(s.doc) + val > kMaxCentavos) return Nak({16, 105});
        int dir = s.totalizers[t].entry ? 1 : 0;
        // The first item fixes cnfDirection; an item going the other way is refused with 16/47.
        if (s.doc.cnfDirection >= 0 && s.doc.cnfDirection != dir) return Nak({16, 47});
        s.doc.cnfDirection = dir;
        DocItem it;
        // Stored as one unit at 2 decimals, so Total and Bruto count it like a sale.
        it.tax = "CNF" + std::to_string(t);
        it.qty = 1;
        it.price = val;
        it.priceDec = 2;
        it.total = val;
        s.doc.items.push_back(it);
        return ok(Ack());
      }
      case 23: {
        if (!need(3, 3, true)) return Nak(kBadParam);
        // A whole CNF in one command: no document stays open, and it is recorded at once as the
        // last one with a new COO.
        if (p.f[0] != "1" && p.f[0] != "2") return Nak(kBadParam);
        if (Money(p.f[1]) <= 0) return Nak(kBadParam);
        if (docOpen()) return Nak(DocOpenError(s.doc.kind, 6));
        if (s.mode != Mode::Normal) return Nak(ModeError(s.mode));
        if (rzBlocks()) return Nak({8, 1});
        ++s.counters[1];
        if (!s.dayOpen) {
          s.dayOpen = true;
          s.dayDate = today;
        }
        s.last = LastDocument{};
        s.last.kind = DocKind::CNF;
        s.last.coo = s.counters[1];
        s.lastDocTime = FormatCivil(now, "%Y%m%d%H%M%S");
        return ok(Ack());
      }
      case 12: {
        if (!need(1, 1)) return Nak(kBadParam);
        long long r = Num(p.f[0]);
        if (docOpen()) return Nak(DocOpenError(s.doc.kind, 7));
        if (s.mode != Mode::Normal) return Nak(ModeError(s.mode));
        // The report's position must hold text; opening it takes a COO.
        if (r < 1 || r > 30 || s.reports[r].empty()) return Nak({16, 129});
        s.doc = Document{};
        s.doc.kind = DocKind::RG;
        ++s.counters[1];
        return ok(Ack());
      }
      case 9:
        if (!need(1, 1, true)) return Nak(kBadParam);
        // Needs an open report or CCD; command 10 closes either.
        if (s.doc.kind != DocKind::RG && s.doc.kind != DocKind::CCD) return Nak({16, 86});
        return ok(Ack());
      case 10:
        if (!need(1, 1)) return Nak(kBadParam);
        if (s.doc.kind != DocKind::RG && s.doc.kind != DocKind::CCD) return Nak({16, 86});
        s.doc = Document{};
        s.lastDocTime = FormatCivil(now, "%Y%m%d%H%M%S");
        return ok(Ack());
      case 8: {
        if (!need(7, 7)) return Nak(kBadParam);
        long long seq = Num(p.f[0]), means = Num(p.f[1]), n = Num(p.f[2]), k = Num(p.f[3]);
        // seq picks the payment, n is its number of instalments and k this instalment, 1 <= k <=
        // n.
        if (seq < 1 || seq > 99 || n < 1 || n > 99 || k < 1 || k > n) return Nak(kBadParam);
        if (docOpen()) return Nak(DocOpenError(s.doc.kind, 7));
        if (means < 1 || means > 20 || s.payments[means].name.empty()) return Nak({16, 118});
        if (!s.payments[means].bound) return Nak({7, 6});
        // The sequence numbers the last document's payments with a bound means.
        int seen = 0;
        bool found = false;
        // Payments [cash, card A, card B] with both cards bound: seq 1 is card A, seq 2 card B,
        // and found is decided by the payment counted at seq.
        for (auto& x : s.last.payments)
          if (s.payments[x.means].bound && ++seen == seq) found = x.means == means;
        if (!found || s.last.cancelled) return Nak({7, 6});
        // One CCD for each instalment of a payment.
        if (std::find(s.last.ccdFor.begin(), s.last.ccdFor.end(), std::pair{seq, k}) != s.last.ccdFor.end())
          return Nak({7, 7});
        // Marks that instalment's CCD as issued and keeps the CCD's COO for command 13.
        s.last.ccdFor.emplace_back(seq, k);
        s.doc = Document{};
        s.doc.kind = DocKind::CCD;
        ++s.counters[1];
        ++s.last.ccdIssued;
        s.last.ccdCoos.push_back(s.counters[1]);
        return ok(Ack());
      }
      case 14:
      case 15:
        if (!need(0, 0)) return Nak(kBadParam);
        if (docOpen()) return Nak(DocOpenError(s.doc.kind, 7));
        if (s.last.ccdIssued == 0) return Nak({16, 131});  // no CCD to copy or reprint
        // 14 copies and 15 reprints; each is allowed once per last document.
        if (cmd == 14) {
          if (s.last.ccdCopied) return Nak({16, 132});
          s.last.ccdCopied = true;
        } else {
          if (s.last.ccdReprinted) return Nak({7, 8});
          s.last.ccdReprinted = true;
        }
        return ok(Ack());
      case 13: {
        if (!need(4, 4)) return Nak(kBadParam);
        long long coo = Num(p.f[0]);
        if (coo < 1) return Nak(kBadParam);
        if (docOpen()) return Nak(DocOpenError(s.doc.kind, 7));
        // The COO names one of the CCDs of the last document.
        auto has = [coo](const std::vector<long long>& v) {
          return std::find(v.begin(), v.end(), coo) != v.end();
        };
        if (!has(s.last.ccdCoos)) return Nak({16, 146});
        // A CCD is reversed at most once; each reversal counts toward lifting command 7's refusal
        // and takes a COO.
        if (has(s.last.reversedCcdCoos)) return Nak({7, 9});
        s.last.reversedCcdCoos.push_back(coo);
        ++s.last.ccdReversed;
        ++s.counters[1];
        return ok(Ack());
      }
      case 11:
      case 6:
        // Both take no fields and change nothing.
        if (!need(0, 0)) return Nak(kBadParam);
        return ok(Ack());

      // ------------------------------------------------------------ readings and exports
      case 20: {
        if (!need(1, 2) || (p.f[0] != "0" && p.f[0] != "1") || (p.f.size() == 2 && p.f[1] != "16"))
          return Nak(kBadParam);
        if (docOpen()) return Nak(DocOpenError(s.doc.kind));
        // "0" acknowledges with no data; "1" answers with the LX export at its configured size.
        if (p.f[0] == "0") return ok(Ack());
        return ok(Outcome::Ack(Answer::Data(GenerateContent(ExportKind::LX, s.ExportSize(ExportKind::LX)))));
      }
      case 21: {
        if (!need(3, 3)) return Nak(kBadParam);
        if (docOpen()) return Nak(DocOpenError(s.doc.kind));
        long long v;
        // A time that is not 6 characters counts as midnight. The date must be today, with one RZ
        // per day, and the RZ closes the day.
        if (!ParseCivil(p.f[0], p.f[1].size() == 6 ? p.f[1] : "000000", v)) return Nak({16, 19});
        if (DateKey(p.f[0]) != today) return Nak({16, 67});
        if (s.rzDate == today) return Nak({8, 1});
        ++s.counters[4];
        ++s.counters[1];
        s.dayOpen = false;
        s.dayDate.clear();
        s.rzDate = today;
        s.lastDocTime = FormatCivil(now, "%Y%m%d%H%M%S");
        return ok(Ack());
      }
      case 22:
      case 103:
      case 104:
      case 105:
      case 150: {
        // 22: output, type, mode, start, end [, 16]; the others: mode [, start, end], 16.
        Fields f = fr.Fields();
        // The same trailer rule as for 26, applied by hand because these commands vary in arity.
        if (!f.empty() && f.back().empty() && f.size() > 1) {
          f.pop_back();
          p.anomaly = "runner-trailer: extra \"|\" after command " + std::to_string(cmd);
        }
        std::string output = "1";
        if (cmd == 22) {
          if (f.size() < 5 || f.size() > 6) return Nak(kBadParam);
          output = f[0];
          if ((output != "0" && output != "1") || (f[1] != "1" && f[1] != "2")) return Nak(kBadParam);
          // For 22 the output and type fields come off, so every command continues from the mode:
          // "1|1|2|5|9|16|" becomes {"2", "5", "9"}.
          f.erase(f.begin(), f.begin() + 2);
        }
        // The trailing 16 is optional.
        if (!f.empty() && f.back() == "16") f.pop_back();
        if (f.empty()) return Nak(kBadParam);
        const std::string mode = f[0];
        // Highest mode: 2 for 22, 4 for 104 and 150, 3 for 103 and 105. For 103, 104 and 105 the
        // highest mode is a whole export with no range, as in 103 "3|16|".
        int lastMode = cmd == 22 ? 2 : cmd == 104 || cmd == 150 ? 4 : 3;
        long long m = Num(mode);
        if (m < 1 || m > lastMode) return Nak(kBadParam);
        bool total = cmd != 22 && cmd != 150 && m == lastMode;
        if (total ? f.size() != 1 : f.size() != 3) return Nak(kBadParam);
        if (docOpen()) return Nak(DocOpenError(s.doc.kind));
        if (!total) {
          const std::string &a = f[1], &b = f[2];
          // Mode 1 is a date range; mode 4 of 150 takes its two fields unchecked; other modes are
          // number ranges.
          bool dates = m == 1;
          bool key = cmd == 150 && m == 4;
          if (dates) {
            std::string ka = DateKey(a), kb = DateKey(b);
            if (ka.empty() || kb.empty()) return Nak(kBadParam);
            if (ka > kb) return Nak({2, 6});
            // A start after today is acknowledged, then fails with 16/22 in the answer.
            if (ka > today) return ok(Fail({16, 22}));
          } else if (!key) {
            long long x = Num(a), y = Num(b);
            if (x < 0 || y < 0) return Nak(kBadParam);
            bool crz = (cmd != 150 && m == 2);
            if (x > y) return Nak({2, static_cast<std::uint8_t>(crz ? 5 : 4)});
            // The start is checked against the RZ count (mode 2, but not for 150), fiscal receipts
            // (150 mode 3) or all COOs. A start of 5 with counters[4] at 4 fails 16/22.
            long long top = crz ? s.counters[4] : cmd == 150 && m == 3 ? s.counters[5] : s.counters[1];
            if (x > top) return ok(Fail({16, 22}));
          }
        }
        // Output 0, which only 22 can set, validates without exporting.
        if (output == "0") return ok(Ack());
        ExportKind k = cmd == 22    ? ExportKind::LMF
                       : cmd == 103 ? ExportKind::MF
                       : cmd == 104 ? ExportKind::MFD
                       : cmd == 105 ? ExportKind::TDM
                                    : ExportKind::XML;
        return ok(Outcome::Ack(Answer::Data(GenerateContent(k, s.ExportSize(k)))));
      }

      // ------------------------------------------------------------ intervention and clock
      case 70: {
        if (!need(4, 4, true)) return Nak(kBadParam);
        // Normal mode only; date and time are checked before the authorisation, and the clock is
        // set only when dateTimeParamsSetClock is on.
        if (s.mode != Mode::Normal) return Nak({4, 2});
        long long v;
        if (!ParseCivil(p.f[0], p.f[1], v)) return Nak({16, 19});
        ErrorPair e;
        if (!AuthOk(s, p.f[3], e)) return Nak(e);
        s.mode = Mode::MIL;
        if (s.dateTimeParamsSetClock) {
          SetClock(s, v, now);
          s.summerTime = p.f[2] == "V";
        }
        return ok(Ack());
      }
      case 71:
        if (!need(0, 0)) return Nak(kBadParam);
        if (s.mode != Mode::MIL) return Nak({4, 1});
        s.mode = Mode::Normal;
        return ok(Ack());
      case 72: {
        if (!need(6, 6, true)) return Nak(kBadParam);
        // Leaves MIT: field 1 is the time, 2 the summer flag, 3 the date; fields 4 and 5 must
        // match ident 4 and counter 3, which croIncrementOnMitExit then raises.
        if (s.mode != Mode::MIT) return Nak({4, 1});
        long long v;
        if (!ParseCivil(p.f[2], p.f[0], v)) return Nak({16, 19});
        if (p.f[3] != s.ident[4] || Num(p.f[4]) != s.counters[3]) return Nak(kBadParam);
        ErrorPair e;
        if (!AuthOk(s, p.f[5], e)) return Nak(e);
        s.mode = Mode::Normal;
        if (s.croIncrementOnMitExit) ++s.counters[3];
        if (s.dateTimeParamsSetClock) {
          SetClock(s, v, now);
          s.summerTime = p.f[1] == "V";
        }
        return ok(Ack());
      }
      case 80: {
        if (!need(1, 1) || (p.f[0] != "0" && p.f[0] != "1")) return Nak(kBadParam);
        bool on = p.f[0] == "1";
        // Setting the current value, or changing it with the day open when
        // summerChangeNeedsClosedDay is set, is refused with 13/2.
        if (on == s.summerTime) return Nak({13, 2});
        if (s.summerChangeNeedsClosedDay && s.dayOpen) return Nak({13, 2});
        s.summerTime = on;
        return ok(Ack());
      }
      case 101: {
        if (!need(3, 3)) return Nak(kBadParam);
        long long v;
        if (!ParseCivil(p.f[0], p.f[1], v)) return Nak({16, 19});
        // The clock cannot be set before the last document's time, compared as YYYYMMDDhhmmss
        // strings; the summer flag is set even when the clock is not.
        if (!s.lastDocTime.empty() && FormatCivil(v, "%Y%m%d%H%M%S") < s.lastDocTime) return Nak({13, 3});
        if (s.dateTimeParamsSetClock) SetClock(s, v, now);
        s.summerTime = p.f[2] == "V";
        return ok(Ack());
      }
      default: break;
    }
  }

  if (cmd == 255) {
    // Ext 187, 188, 181 and 5 need MIT when factoryCommandsNeedMIT is set.
    bool factory = ext == 187 || ext == 188 || ext == 181 || ext == 5;
    if (factory && s.factoryCommandsNeedMIT && s.mode != Mode::MIT) return Nak({4, 1});
    switch (ext) {
      case 187: {
        if (!need(1, 1) || p.f[0].size() != 67) return Nak(kBadParam);
        const std::string& t = p.f[0];
        // 67 fixed characters: 20 to ident 4, 20 to ident 1, 20 to ident 2, 7 to ident 3, each
        // trimmed on the right.
        s.ident[4] = TrimRight(t.substr(0, 20));
        s.ident[1] = TrimRight(t.substr(20, 20));
        s.ident[2] = TrimRight(t.substr(40, 20));
        s.ident[3] = TrimRight(t.substr(60, 7));
        return ok(Ack());
      }
      case 188: {
        if (!need(1, 1) || p.f[0].size() != 21) return Nak(kBadParam);
        // 21 characters, of which the first 20 are kept, trimmed on the right.
        s.nsMfd = TrimRight(p.f[0].substr(0, 20));
        return ok(Ack());
      }
      case 110:
        if (!need(1, 1, true) || p.f[0].empty()) return Nak(kBadParam);
        s.networkJson = p.f[0];
        return ok(Ack());
      case 100:
        if (!need(1, 1) || (p.f[0] != "0" && p.f[0] != "1")) return Nak(kBadParam);
        s.headerInAdvance = p.f[0][0] - '0';
        return ok(Ack());
      case 101:
      case 102: {
        if (!need(1, 1)) return Nak(kBadParam);
        long long v = Num(p.f[0]);
        if (v < 1 || v > 15) return Nak(kBadParam);
        (ext == 101 ? s.separation : s.guillotineLine) = static_cast<int>(v);
        return ok(Ack());
      }
      case 209: {
        // The logo carries its own size: width and height big-endian, placement, rows.
        if (fr.params.empty() || fr.params.back() != 0x7C) return Nak(kBadParam);
        // The frame's own last bar comes off. If one more bar lies beyond the size the header
        // announces, it is the runner's: w = 16, h = 2 announces 5 + 2 * 16 / 8 = 9 bytes.
        Bytes d(fr.params.begin(), fr.params.end() - 1);
        auto expected = [](const Bytes& x) -> std::size_t {
          if (x.size() < 5) return 0;
          std::size_t w = (x[0] << 8) | x[1], h = (x[2] << 8) | x[3];
          return 5 + h * (w / 8);
        };
        std::string anomaly;
        if (d.size() == expected(d) + 1 && !d.empty() && d.back() == 0x7C) {
          d.pop_back();
          anomaly = "runner-trailer: extra \"|\" after command 255/209";
        }
        // Five zero bytes clear the logo.
        if (d.size() == 5 && std::all_of(d.begin(), d.end(), [](std::uint8_t c) { return c == 0; })) {
          s.logo = d;
          Outcome o = Ack();
          o.anomaly = anomaly;
          return o;
        }
        std::size_t w = d.size() >= 5 ? static_cast<std::size_t>((d[0] << 8) | d[1]) : 0;
        std::size_t h = d.size() >= 5 ? static_cast<std::size_t>((d[2] << 8) | d[3]) : 0;
        // The width must be a non-zero multiple of 8 and the height non-zero; the data may hold at
        // most 8192 bytes and must be exactly the announced size.
        if (d.size() < 5 || d.size() > 8192 || w == 0 || h == 0 || w % 8 != 0 || d.size() != expected(d))
          return Nak({16, 178});
        s.logo = d;
        Outcome o = Ack();
        o.anomaly = anomaly;
        return o;
      }
      case 2:
      case 255: {
        if (!need(1, 1)) return Nak(kBadParam);
        const std::string& want = ext == 2 ? s.resetWord : s.restartWord;
        const std::string& got = p.f[0];
        // With no word set, any six characters pass; otherwise the word must match exactly. Ext 2
        // resets programming; 255 acknowledges and asks for a reboot.
        bool good = want.empty() ? got.size() == 6 : got == want;
        if (!good) return Nak({16, 25});
        if (docOpen()) return Nak(DocOpenError(s.doc.kind));
        if (ext == 2) {
          ResetProgramming(s);
          return ok(Ack());
        }
        Outcome o = Ack();
        o.reboot = true;
        o.anomaly = p.anomaly;
        return o;
      }
      case 181: {
        if (!need(0, 0)) return Nak(kBadParam);
        if (docOpen()) return Nak(DocOpenError(s.doc.kind));
        // Resets programming, then asks for a reboot.
        ResetProgramming(s);
        Outcome o = Ack();
        o.reboot = true;
        o.anomaly = p.anomaly;
        return o;
      }
      case 5:
        if (!need(0, 0)) return Nak(kBadParam);
        if (docOpen()) return Nak(DocOpenError(s.doc.kind));
        // A new load: byte count and hash start over.
        s.fwLoading = true;
        s.fwBytes = 0;
        s.fwHash = 1469598103934665603ull;
        return ok(Ack());
      case 6: {
        if (!s.fwLoading) return Nak({16, 207});
        // A chunk with data folds each byte into the hash (xor, then multiply) and is acknowledged
        // without the trailer check; an empty chunk ends the load.
        if (!fr.params.empty()) {
          for (auto c : fr.params) {
            s.fwHash ^= c;
            s.fwHash *= 1099511628211ull;
          }
          s.fwBytes += fr.params.size();
          return Ack();
        }
        // A byte count other than fwImageSize ends the load and refuses it; a match keeps the hash
        // and asks for a reboot.
        if (s.fwBytes != s.fwImageSize) {
          s.fwLoading = false;
          return Nak({16, 209});
        }
        s.fwLoading = false;
        s.lastFwHash = s.fwHash;
        Outcome o = Ack();
        o.reboot = true;
        return o;
      }
      default: break;
    }
  }
  // Any cmd and ext pair not handled above is unknown: 1/1.
  return Nak(kUnknown);
}

}  // namespace ecfemu
