// The library's fifteen C functions over the port, the link protocol and the
// tagged-text renderer. Calls are serialised; each one ends within its limit.
#define VELQORFW_BUILDING 1
#include "velqorfw/VelqorFramework.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <string>

#include "velqorfw/link.h"
#include "velqorfw/port.h"
#include "velqorfw/tagtext.h"

namespace velqorfw {
namespace {

// The four results of every C function: 1 success, 0 the printer refused or reported an error, -1
// no printer answered, -2 a bad argument or a call that does not fit the state.
constexpr int OK = 1, REFUSED = 0, NO_PRINTER = -1, BAD_CALL = -2;

// None until eDefinirProduto_Velqor names a product; each search and each ready check accepts only
// its own product.
enum class Product { None, Fiscal, Zent };

// Limits of the fiscal commands (see the header for the totals per call).
const Limits kRead{6000, 5000, 10000, 10000};
// The last field is the whole call's limit (it is read as totalMs): 30 s for the receipt commands
// here and 180 s for the X and Z readings below.
const Limits kDocument{6000, 20000, 10000, 30000};
const Limits kReading{6000, 120000, 60000, 180000};

// The whole port search, the wait for each fiscal and non-fiscal probe, and the wait for each
// status read after printing.
constexpr int kSearchMs = 10000;
constexpr int kFiscalProbeMs = 300;
constexpr int kZentProbeMs = 200;
constexpr int kStatusMs = 300;

// The one state every C function works on, always under `lock`. `found` is set only by a
// successful probe and is cleared by a new search or a product change. `receiptOpen` and
// `soldCents` are set by the receipt open, grown by each sale and cleared by the close or the
// cancel.
struct State {
  std::recursive_mutex lock;
  Product product = Product::None;
  std::map<std::string, std::string> settings;
  Port port;
  // Members are built in declaration order, so `port` must stay above `link`, which is handed that
  // port.
  Link link{port};
  bool found = false;
  // The receipt this library opened: amount sold, for the payment.
  bool receiptOpen = false;
  // In cents; a sale is refused before it is sent when adding it would pass LLONG_MAX.
  long long soldCents = 0;
  // Zero means none is known, or it was already cancelled.
  long long lastCoo = 0;  // COO of the last receipt this library closed
};

// A function-local static: it is built on the first call, and C++ makes that first build
// thread-safe.
State& state() {
  static State s;
  return s;
}

// ---- trace -----------------------------------------------------------------

std::string show(const char* s) {
  // A null pointer shows as NULL, so it is told apart from an empty text. A backslash is written
  // as hex like any byte outside 0x20..0x7E, so a tab in "a<tab>b" shows as "a\x09b" with no
  // doubt.
  if (!s) return "NULL";
  std::string out = "\"";
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p; ++p) {
    if (*p >= 0x20 && *p < 0x7F && *p != '\\') {
      out += static_cast<char>(*p);
    } else {
      char b[8];
      std::snprintf(b, sizeof b, "\\x%02X", *p);
      out += b;
    }
  }
  return out + "\"";
}

// The traffic is taken on every call, even with no log file, so one call's bytes never show up in
// the next call's line. If the file cannot be opened the line is lost, but the result still goes
// back.
int traced(const char* fn, const std::string& args, int result) {
  std::string traffic = state().port.takeTraffic();
  const char* file = std::getenv("VELQOR_LOG");
  if (!file || !*file) return result;
  if (FILE* f = std::fopen(file, "a")) {
    std::fprintf(f, "%s(%s) = %d %s\n", fn, args.c_str(), result, traffic.c_str());
    std::fclose(f);
  }
  return result;
}

// ---- helpers ---------------------------------------------------------------

int settingSpeed(const char* key) {
  // The speed to try first. A missing or empty value, one over six characters or one with any
  // non-digit gives 115200: "9600" gives 9600 and "96OO" gives 115200. Six digits always fit in an
  // int.
  auto& s = state();
  auto it = s.settings.find(key);
  if (it == s.settings.end()) return 115200;
  const std::string& v = it->second;
  if (v.empty() || v.size() > 6) return 115200;
  for (char c : v)
    if (!std::isdigit(static_cast<unsigned char>(c))) return 115200;
  return std::atoi(v.c_str());
}

int fromOutcome(const Reply& r) {
  // Busy counts as a refusal (0). Every outcome besides Ok, Refused and Busy counts as no printer
  // (-1).
  switch (r.outcome) {
    case Outcome::Ok: return OK;
    case Outcome::Refused:
    case Outcome::Busy: return REFUSED;
    default: return NO_PRINTER;
  }
}

bool fiscalReady() {
  auto& s = state();
  // The port must still be open too: a product change or a failed search closes it.
  return s.product == Product::Fiscal && s.found && s.port.isOpen();
}

bool zentReady() {
  auto& s = state();
  return s.product == Product::Zent && s.found && s.port.isOpen();
}

// Copies at most `width` bytes; a shorter answer ends with a zero inside the width.
void putAnswer(char* buf, std::size_t width, const std::string& answer) {
  std::size_t n = answer.size() < width ? answer.size() : width;
  std::memcpy(buf, answer.data(), n);
  // "ABC" in width 20 writes A, B, C and a zero. A 25-character model fills all 20 bytes and gets
  // no zero.
  if (n < width) buf[n] = '\0';
}

// Null counts as unusable, so every text passed through this is also known to be non-null.
bool safeText(const char* s) { return s && !std::strchr(s, '|'); }

// "1,00" -> digits "100", decimals "2". Digits with at most one comma or point.
bool parseAmount(const std::string& v, std::string& digits, int& decimals) {
  // The amount is sent as its digits plus a count of decimals. "0012.5" gives "125" with 1
  // decimal. "1,2,3" fails at the second separator, and "," fails for want of digits. The 15-digit
  // cap counts leading zeros, since they are stripped only afterwards.
  digits.clear();
  decimals = 0;
  bool sep = false;
  for (char c : v) {
    if (std::isdigit(static_cast<unsigned char>(c))) {
      digits += c;
      if (sep) ++decimals;
    } else if ((c == ',' || c == '.') && !sep) {
      sep = true;
    } else {
      return false;
    }
  }
  if (digits.empty() || decimals > 6 || digits.size() > 15) return false;
  std::size_t nz = digits.find_first_not_of('0');
  // An all-zero amount becomes "0", which the sale then refuses.
  digits = nz == std::string::npos ? "0" : digits.substr(nz);
  return true;
}

bool isBlank(const char* s) {
  // Null, empty and all-space texts all count as blank.
  if (!s) return true;
  for (; *s; ++s)
    if (*s != ' ') return false;
  return true;
}

std::string onlyDigits(const char* s) {
  // Separators are dropped and any other character empties the whole result, so a length check
  // then rejects it: "12:34:56" gives "123456" and "12h34" gives "".
  std::string d;
  for (; s && *s; ++s) {
    if (std::isdigit(static_cast<unsigned char>(*s)))
      d += *s;
    else if (*s != '/' && *s != ':' && *s != '.' && *s != '-')
      return "";
  }
  return d;
}

// Counter 1 of the fixed counters (26 "1|0|", second field of the first pair): the COO.
long long readCoo() {
  // Any failure gives 0, and the cancel treats 0 as "no receipt to fall back on". Answer data
  // "7|000123|..." yields 123; more than 12 digits gives 0, so the value always fits a long long.
  auto& s = state();
  Reply r = s.link.exec(26, 0, params({"1", "0"}), kRead);
  if (!r.ok()) return 0;
  std::size_t a = r.data.find('|');
  if (a == std::string::npos) return 0;
  std::size_t b = r.data.find('|', a + 1);
  if (b == std::string::npos) return 0;
  std::string v = r.data.substr(a + 1, b - a - 1);
  if (v.empty() || v.size() > 12) return 0;
  for (char c : v)
    if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
  return std::atoll(v.c_str());
}

// ---- searches --------------------------------------------------------------

// One status byte (0xx1xx10) after DLE EOT n, waited for until `end`; -1 when
// none came. Other bytes are skipped, but never past the deadline.
int readZentStatus(std::uint8_t n, Deadline end) {
  auto& s = state();
  // Stale input is dropped first so it cannot be taken for the answer.
  s.port.discardInput();
  const std::uint8_t q[3] = {0x10, 0x04, n};
  if (!s.port.write(q, 3, end)) return -1;
  std::uint8_t b = 0;
  while (!passed(end) && s.port.read(&b, 1, end) == 1)
    if ((b & 0x93) == 0x12) return b;
  return -1;
}

// Each probe gets its own wait, clipped to what is left of the search.
bool probeFiscal(const std::string& path, int baud, Deadline end) {
  auto& s = state();
  // The probe's wait is clipped to the time the search has left, so the 10 s bound holds however
  // many ports and speeds there are.
  int wait = std::min(kFiscalProbeMs, msLeft(end));
  if (wait <= 0 || !s.port.open(path, baud)) return false;
  if (!s.link.sync(wait)) return false;
  // A model read confirms that a fiscal printer answers the protocol.
  Limits lim{1000, 1000, 1000, std::min(2000, msLeft(end))};
  if (lim.totalMs <= 0) return false;
  Reply r = s.link.exec(26, 0, params({"15", "2"}), lim);
  std::string model;
  return r.ok() && r.firstField(model);
}

bool probeZent(const std::string& path, int baud, Deadline end) {
  auto& s = state();
  int wait = std::min(kZentProbeMs, msLeft(end));
  // A status byte answering DLE EOT 1 within the wait is the sign that a receipt printer is there.
  return wait > 0 && s.port.open(path, baud) && readZentStatus(1, after(wait)) >= 0;
}

// Ports that could not be opened, for the trace: "path (errno)" each.
std::string g_skipped;

// A search closes the port and forgets the found printer and the open receipt first, even when it
// then returns -2 for the wrong product. It stops at the first probe that answers, leaving that
// port open.
template <class Probe>
int search(Product want, const char* speedKey, Probe probe) {
  auto& s = state();
  s.port.close();
  s.link.reset();
  s.found = false;
  s.receiptOpen = false;
  g_skipped.clear();
  if (s.product != want) return BAD_CALL;
  const Deadline end = after(kSearchMs);
  for (const auto& path : candidatePorts()) {
    for (int baud : speedsToTry(settingSpeed(speedKey))) {
      if (msLeft(end) <= 0) break;
      if (probe(path, baud, end)) {
        s.found = true;
        return OK;
      }
      // Opening failed, so the other speeds on this path are skipped; the errno goes into the
      // trace.
      if (!s.port.isOpen()) {
        // In use (EWOULDBLOCK), no permission (EACCES: the dialout group) or gone.
        g_skipped += " skipped " + path + " (" + std::to_string(s.port.lastError()) + ")";
        break;
      }
    }
    // A path where no speed answered is closed before the next one is tried.
    s.port.close();
    s.link.reset();
    if (passed(end)) break;
  }
  return NO_PRINTER;
}

// ---- non-fiscal print ------------------------------------------------------

int zentStatus(std::uint8_t n) { return readZentStatus(n, after(kStatusMs)); }

}  // namespace
}  // namespace velqorfw

using namespace velqorfw;

extern "C" {

// An unknown name returns -2 but still leaves no product chosen, closing any open port. Naming the
// current product again keeps its port and found printer.
int eDefinirProduto_Velqor(const char* produto) {
  auto& s = state();
  std::lock_guard<std::recursive_mutex> g(s.lock);
  Product p = Product::None;
  int res = OK;
  if (produto) {
    if (std::strcmp(produto, "FISCAL") == 0)
      p = Product::Fiscal;
    else if (std::strcmp(produto, "ZENT") == 0)
      p = Product::Zent;
    else
      res = BAD_CALL;
  }
  if (p != s.product || !produto) {
    s.port.close();
    s.link.reset();
    s.found = false;
    s.receiptOpen = false;
  }
  s.product = p;
  return traced("eDefinirProduto_Velqor", show(produto), res);
}

int regAlterarValor_Velqor(const char* chave, const char* valor) {
  auto& s = state();
  std::lock_guard<std::recursive_mutex> g(s.lock);
  int res = BAD_CALL;
  // The key must be non-empty, while an empty value is stored. A repeated key replaces the old
  // value, and an empty speed later falls back to 115200.
  if (chave && valor && *chave) {
    s.settings[chave] = valor;
    res = OK;
  }
  return traced("regAlterarValor_Velqor", show(chave) + ", " + show(valor), res);
}

int eBuscarPortaVelocidade_ECF_Velqor(void) {
  auto& s = state();
  std::lock_guard<std::recursive_mutex> g(s.lock);
  int res = search(Product::Fiscal, "ECF\\Velocidade", probeFiscal);
  return traced("eBuscarPortaVelocidade_ECF_Velqor", (s.found ? s.port.path() : "") + g_skipped, res);
}

int rRetornarInformacao_ECF_Velqor(const char* indice, char* retorno) {
  auto& s = state();
  std::lock_guard<std::recursive_mutex> g(s.lock);
  const std::string args = show(indice);
  // The arguments are checked before readiness, so an unknown index gives -2 even when no printer
  // was found.
  if (!indice || !retorno) return traced("rRetornarInformacao_ECF_Velqor", args, BAD_CALL);
  std::string idx = indice;
  std::string wire;
  std::size_t width = 0;
  if (idx == "81") {
    wire = params({"15", "2"});
    width = 20;
  } else if (idx == "78") {
    wire = params({"15", "4"});
    width = 20;
  } else if (idx == "57") {
    wire = params({"99", "57"});
    width = 1;
  } else {
    return traced("rRetornarInformacao_ECF_Velqor", args, BAD_CALL);
  }
  if (!fiscalReady()) return traced("rRetornarInformacao_ECF_Velqor", args, NO_PRINTER);
  Reply r = s.link.exec(26, 0, wire, kRead);
  int res = fromOutcome(r);
  std::string field;
  if (res == OK && !r.firstField(field)) res = REFUSED;
  // A one-character flag must answer exactly "0" or "1"; anything else counts as a refusal and
  // writes nothing.
  if (res == OK && width == 1 && field != "0" && field != "1") res = REFUSED;
  if (res == OK) putAnswer(retorno, width, field);
  return traced("rRetornarInformacao_ECF_Velqor", args, res);
}

int rVerificarReducaoZ_ECF_Velqor(char* retorno) {
  auto& s = state();
  std::lock_guard<std::recursive_mutex> g(s.lock);
  if (!retorno) return traced("rVerificarReducaoZ_ECF_Velqor", "", BAD_CALL);
  if (!fiscalReady()) return traced("rVerificarReducaoZ_ECF_Velqor", "", NO_PRINTER);
  // The state query; status byte B bit 5 of its answer is "Z reduction pending".
  Reply r = s.link.exec(26, 0, params({"16", "4"}), kRead);
  int res = fromOutcome(r);
  // Only this one byte is written, with no zero after it, as the width of a flag is 1.
  if (res == OK) retorno[0] = (r.statusB & 0x20) ? '1' : '0';
  return traced("rVerificarReducaoZ_ECF_Velqor", "", res);
}

int iLeituraX_ECF_Velqor(void) {
  auto& s = state();
  std::lock_guard<std::recursive_mutex> g(s.lock);
  if (!fiscalReady()) return traced("iLeituraX_ECF_Velqor", "", NO_PRINTER);
  Reply r = s.link.exec(20, 0, params({"0"}), kReading);
  return traced("iLeituraX_ECF_Velqor", "", fromOutcome(r));
}

int iCFAbrirPadrao_ECF_Velqor(void) {
  auto& s = state();
  std::lock_guard<std::recursive_mutex> g(s.lock);
  if (!fiscalReady()) return traced("iCFAbrirPadrao_ECF_Velqor", "", NO_PRINTER);
  // The counted total starts over only when the printer accepts the open.
  Reply r = s.link.exec(1, 0, params({"", "", ""}), kDocument);
  int res = fromOutcome(r);
  if (res == OK) {
    s.receiptOpen = true;
    s.soldCents = 0;
  }
  return traced("iCFAbrirPadrao_ECF_Velqor", "", res);
}

int iCFVenderResumido_ECF_Velqor(const char* aliquota, const char* valor, const char* codigo,
                                 const char* descricao) {
  auto& s = state();
  std::lock_guard<std::recursive_mutex> g(s.lock);
  const std::string args = show(aliquota) + ", " + show(valor) + ", " + show(codigo) + ", " + show(descricao);
  std::string digits;
  int decimals = 0;
  // A "|" would split the parameter on the wire: such a text is refused here.
  if (!safeText(aliquota) || !safeText(codigo) || !safeText(descricao) || !valor || !*aliquota ||
      !*descricao || std::strlen(codigo) < 3 || std::strlen(codigo) > 14 || std::strlen(descricao) > 233 ||
      !parseAmount(valor, digits, decimals) || digits == "0")
    return traced("iCFVenderResumido_ECF_Velqor", args, BAD_CALL);
  if (!fiscalReady()) return traced("iCFVenderResumido_ECF_Velqor", args, NO_PRINTER);
  // Quantity 1: the item's total is the price rounded to cents (at most 15
  // digits, so this fits). A sale that would carry the receipt's total past
  // what the library can hold is refused before anything is sent.
  long long cents = std::atoll(digits.c_str());
  // Scaling to cents: "2" becomes 200 and "1,5" becomes 150. Past two decimals, deeper digits are
  // dropped and only the third is rounded: "1,005" goes (1005+5)/10 to 101, while "1,0049" goes
  // 10049 to 1004, then (1004+5)/10 to 100.
  for (int d = decimals; d < 2; ++d) cents *= 10;
  for (int d = decimals; d > 2; --d) cents = (cents + (d == 3 ? 5 : 0)) / 10;
  if (cents > LLONG_MAX - s.soldCents) return traced("iCFVenderResumido_ECF_Velqor", args, BAD_CALL);
  Reply r = s.link.exec(
      2, 0, params({codigo, descricao, aliquota, "UN", "1", "0", digits, std::to_string(decimals), "A"}),
      kDocument);
  int res = fromOutcome(r);
  // The sale is counted only once the printer accepted it, so the payment matches what was
  // printed.
  if (res == OK) s.soldCents += cents;
  return traced("iCFVenderResumido_ECF_Velqor", args, res);
}

int iCFTotalizarCupomPadrao_ECF_Velqor(void) {
  auto& s = state();
  std::lock_guard<std::recursive_mutex> g(s.lock);
  // No wire command: the total is what was sold; it stands once a sale was made.
  int res = !fiscalReady() ? NO_PRINTER : (s.receiptOpen && s.soldCents > 0 ? OK : REFUSED);
  return traced("iCFTotalizarCupomPadrao_ECF_Velqor", "", res);
}

int iCFEfetuarPagamentoPadrao_ECF_Velqor(void) {
  auto& s = state();
  std::lock_guard<std::recursive_mutex> g(s.lock);
  if (!fiscalReady()) return traced("iCFEfetuarPagamentoPadrao_ECF_Velqor", "", NO_PRINTER);
  if (!s.receiptOpen || s.soldCents <= 0) return traced("iCFEfetuarPagamentoPadrao_ECF_Velqor", "", REFUSED);
  // Payment means 1 (cash), the whole amount, one instalment.
  Reply r = s.link.exec(4, 0, params({"1", std::to_string(s.soldCents), "1", ""}), kDocument);
  return traced("iCFEfetuarPagamentoPadrao_ECF_Velqor", "", fromOutcome(r));
}

int iCFEncerrarPadrao_ECF_Velqor(void) {
  auto& s = state();
  std::lock_guard<std::recursive_mutex> g(s.lock);
  if (!fiscalReady()) return traced("iCFEncerrarPadrao_ECF_Velqor", "", NO_PRINTER);
  // No extra receipt, guillotine, no message.
  Reply r = s.link.exec(5, 0, params({"0", "1", ""}), kDocument);
  int res = fromOutcome(r);
  if (res == OK) {
    s.receiptOpen = false;
    s.soldCents = 0;
    // Read after the close; a failed read leaves 0, and the cancel then has no earlier receipt to
    // fall back on.
    s.lastCoo = readCoo();
  }
  return traced("iCFEncerrarPadrao_ECF_Velqor", "", res);
}

int iCFCancelar_ECF_Velqor(void) {
  auto& s = state();
  std::lock_guard<std::recursive_mutex> g(s.lock);
  if (!fiscalReady()) return traced("iCFCancelar_ECF_Velqor", "", NO_PRINTER);
  // The receipt in progress; when none is, the last one this library closed.
  Reply r = s.link.exec(31, 0, "", kDocument);
  int res = fromOutcome(r);
  if (res == OK) {
    s.receiptOpen = false;
    s.soldCents = 0;
  } else if (r.outcome == Outcome::Refused && s.lastCoo > 0) {
    Reply r7 = s.link.exec(7, 0, params({std::to_string(s.lastCoo)}), kDocument);
    res = fromOutcome(r7);
    if (res == OK) s.lastCoo = 0;  // cancelled once; never again
  }
  return traced("iCFCancelar_ECF_Velqor", "", res);
}

int iReducaoZ_ECF_Velqor(const char* data, const char* hora) {
  auto& s = state();
  std::lock_guard<std::recursive_mutex> g(s.lock);
  const std::string args = show(data) + ", " + show(hora);
  std::string d, h;
  // Both must be blank to use the clock. With only one blank, its empty digits fail the length
  // check and give -2.
  if (isBlank(data) && isBlank(hora)) {
    // Blanks: the printer's own clock, "DDMMYYYYhhmmss" + summer-time mark.
    if (!fiscalReady()) return traced("iReducaoZ_ECF_Velqor", args, NO_PRINTER);
    Reply c = s.link.exec(26, 0, params({"9"}), kRead);
    std::string clock;
    if (!c.ok()) return traced("iReducaoZ_ECF_Velqor", args, fromOutcome(c));
    // The first 14 characters must all be digits: 8 for the date, then 6 for the time.
    if (!c.firstField(clock) || clock.size() < 14 || onlyDigits(clock.substr(0, 14).c_str()).size() != 14)
      return traced("iReducaoZ_ECF_Velqor", args, REFUSED);
    d = clock.substr(0, 8);
    h = clock.substr(8, 6);
  } else {
    d = onlyDigits(data);
    h = onlyDigits(hora);
    if (d.size() != 8 || h.size() != 6) return traced("iReducaoZ_ECF_Velqor", args, BAD_CALL);
    if (!fiscalReady()) return traced("iReducaoZ_ECF_Velqor", args, NO_PRINTER);
  }
  Reply r = s.link.exec(21, 0, params({d, h, "0"}), kReading);
  return traced("iReducaoZ_ECF_Velqor", args, fromOutcome(r));
}

int eBuscarPortaVelocidade_ZENT_VelqorFramework(void) {
  auto& s = state();
  std::lock_guard<std::recursive_mutex> g(s.lock);
  int res = search(Product::Zent, "ZENT\\Velocidade", probeZent);
  return traced("eBuscarPortaVelocidade_ZENT_VelqorFramework", (s.found ? s.port.path() : "") + g_skipped,
                res);
}

int iImprimirTexto_ZENT_VelqorFramework(const char* texto, int modo) {
  auto& s = state();
  std::lock_guard<std::recursive_mutex> g(s.lock);
  // `modo` only goes into the trace. The time is read once, so every date-and-time tag in one call
  // prints the same time.
  const std::string args = show(texto) + ", " + std::to_string(modo);
  if (!texto) return traced("iImprimirTexto_ZENT_VelqorFramework", args, BAD_CALL);
  if (!zentReady()) return traced("iImprimirTexto_ZENT_VelqorFramework", args, NO_PRINTER);
  std::time_t t = std::time(nullptr);
  std::tm now{};
  localtime_r(&t, &now);
  const std::string bytes = renderTagged(texto, now);
  // 1 s plus the bytes' own time on the line (10 bits a byte), with a margin.
  long long lineMs =
      static_cast<long long>(bytes.size()) * 10 * 1000 * 3 / 2 / (s.port.speed() ? s.port.speed() : 9600);
  Deadline end = after(1000 + static_cast<int>(lineMs));
  // The write and the drain share the one deadline.
  if (!s.port.write(bytes.data(), bytes.size(), end) || !s.port.drain(end))
    return traced("iImprimirTexto_ZENT_VelqorFramework", args, NO_PRINTER);
  // An off-line printer (bit 3) refuses before the paper is asked about; either status byte
  // missing counts as no printer.
  int st = zentStatus(1);
  if (st < 0) return traced("iImprimirTexto_ZENT_VelqorFramework", args, NO_PRINTER);
  if (st & 0x08) return traced("iImprimirTexto_ZENT_VelqorFramework", args, REFUSED);  // off line
  int paper = zentStatus(4);
  if (paper < 0) return traced("iImprimirTexto_ZENT_VelqorFramework", args, NO_PRINTER);
  // Either paper-end bit (5 or 6) makes the call a refusal.
  if (paper & 0x60) return traced("iImprimirTexto_ZENT_VelqorFramework", args, REFUSED);  // paper end
  return traced("iImprimirTexto_ZENT_VelqorFramework", args, OK);
}

}  // extern "C"
