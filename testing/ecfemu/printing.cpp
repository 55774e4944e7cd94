// What the emulated printer puts on paper: the lines each accepted document
// command prints, the time that takes (busy to the first block request until
// it has ended) and the paper it uses. Paper running out during a print is a
// failure of execution: the command is undone, the printer is out of paper
// and the answer's header says so after the lines that did print. A printing
// command is refused while the printer has no paper.
#include <algorithm>

#include "testing/ecfemu/emulator.h"

namespace ecfemu {

namespace {

constexpr ErrorPair kSemPapel{12, 1};
constexpr std::size_t kColunas = 48;

// Lines of a message as printed: its own lines, each wrapped at the width.
int LinhasDeTexto(const std::string& t) {
  int n = 0;
  std::size_t inicio = 0;
  while (inicio < t.size()) {
    std::size_t fim = t.find('\n', inicio);
    if (fim == std::string::npos) fim = t.size();
    std::size_t largura = fim - inicio;
    if (largura > 0 && t[fim - 1] == '\r') --largura;
    n += static_cast<int>(std::max<std::size_t>(1, (largura + kColunas - 1) / kColunas));
    inicio = fim + 1;
  }
  return n;
}

// The lines a document command prints (0: it prints nothing).
int Linhas(const Frame& f) {
  if (f.ext != 0) return 0;
  switch (f.cmd) {
    case 1:  // header, identification of the receipt
    case 16: return 8;
    case 2: return 2;    // item
    case 157: return 3;  // item with its CF-e fields
    case 17: return 2;   // non-fiscal item
    case 3:
    case 151: return 2;  // item cancelled
    case 27:
    case 28:
    case 29:
    case 30: return 1;   // discount or surcharge, or its cancellation
    case 4: return 2;    // payment
    case 19: return 3;   // payment reversed
    case 149: return 3;  // consumer in the footer
    case 5: {            // totals, message, footer
      auto p = f.FieldsGreedy(3);
      return 6 + (p.size() == 3 ? LinhasDeTexto(p[2]) : 0);
    }
    case 18: {
      auto p = f.FieldsGreedy(2);
      return 6 + (p.size() == 2 ? LinhasDeTexto(p[1]) : 0);
    }
    case 7:
    case 31: return 5;  // cancellation receipt
    case 12: return 6;  // managerial report's heading
    case 8:
    case 13: return 8;  // credit/debit voucher or its reversal, heading
    case 9: {           // free text of a report or voucher
      auto p = f.FieldsGreedy(1);
      return p.empty() ? 0 : LinhasDeTexto(p[0]);
    }
    case 10: return 4;  // closing of a report or voucher
    case 14:
    case 15: return 10;  // second copy or reprint of a voucher
    case 23: {           // withdrawal or float with its message
      auto p = f.FieldsGreedy(3);
      return 8 + (p.size() == 3 ? LinhasDeTexto(p[2]) : 0);
    }
    default: return 0;
  }
}

}  // namespace

Outcome PrinterModel::Prints(const Frame& f) {
  const int linhas = Linhas(f);
  if (linhas == 0) return Builtin(f, state_);
  ModelState antes = state_;
  Outcome o = Builtin(f, state_);
  if (o.verdict != Verdict::Ack || o.answer.error) return o;
  if (antes.paperOut) {  // the state's own refusals first, then the paper
    state_ = std::move(antes);
    return Outcome::Nak(kSemPapel);
  }
  long long impressas = linhas;
  if (state_.paperLines >= 0 && linhas > state_.paperLines) {
    impressas = state_.paperLines;
    state_ = std::move(antes);
    state_.paperOut = true;
    state_.paperLines = 0;
    o.answer = Answer::Fail(kSemPapel);
  } else if (state_.paperLines >= 0) {
    state_.paperLines -= linhas;
  }
  o.answer.printMs = static_cast<int>(static_cast<double>(impressas) * state_.msPerPrintedLine);
  return o;
}

}  // namespace ecfemu
