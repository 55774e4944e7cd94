/*
 * Replaces the printer-access library's C functions with recorders. Each one writes any scripted
 * answer into the caller's buffer, and takes its result from a per-function queue, then a standing
 * result, else 1. It then runs any action set by OnCall and appends the call to a log. All scripts
 * and the log live in one process-wide Script, so state carries over from test to test until
 * Reset. Results are keyed by function name, answers by query key ("81", "78", "57", "Z").
 */
#include "setuptest/fake/fake_velqorfw.h"

#include <cstring>
#include <deque>
#include <map>

#include "velqorfw/VelqorFramework.h"

namespace fakevf {
namespace {

// Scripted state: the one-shot queues are used up before the standing result or answer of the same
// name.
struct Script {
  std::map<std::string, int> result;
  std::map<std::string, std::deque<int>> queued;
  std::map<std::string, std::optional<std::string>> answer;
  std::map<std::string, std::deque<std::optional<std::string>>> queuedAnswer;
  std::map<std::string, std::function<void()>> during;
  std::vector<Call> calls;
};

// A function-local static, built on first use and shared by every caller in the process.
Script& S() {
  static Script s;
  return s;
}

// A null pointer is logged as "<NULL>" so it stays distinct from empty text.
std::string arg(const char* s) { return s ? std::string(s) : std::string("<NULL>"); }

// Example: QueueResults("f", {0}) with SetResult("f", 2) makes the first call return 0 and every
// later one 2; with no script at all it returns 1.
int finish(const std::string& fn, std::vector<std::string> args) {
  auto& s = S();
  int r = 1;
  auto q = s.queued.find(fn);
  if (q != s.queued.end() && !q->second.empty()) {
    r = q->second.front();
    q->second.pop_front();
  } else if (auto d = s.result.find(fn); d != s.result.end()) {
    r = d->second;
  }
  // The action is copied before it runs because it may replace its own map entry through OnCall,
  // which would otherwise destroy the function while it executes.
  if (auto cb = s.during.find(fn); cb != s.during.end() && cb->second) {
    auto action = cb->second;  // may script further calls
    action();
  }
  // The call is logged after its action, so calls made inside the action appear before it in the
  // log.
  s.calls.push_back({fn, std::move(args), r});
  return r;
}

// Copies at most width bytes and never writes a terminator, so the rest of the buffer stays as the
// caller left it; e.g. width 1 with "10" writes only "1". A nullopt answer or a null buffer writes
// nothing.
void answer(const std::string& key, char* buf, std::size_t width) {
  auto& s = S();
  std::optional<std::string> a;
  auto q = s.queuedAnswer.find(key);
  if (q != s.queuedAnswer.end() && !q->second.empty()) {
    a = q->second.front();
    q->second.pop_front();
  } else if (auto d = s.answer.find(key); d != s.answer.end()) {
    a = d->second;
  }
  if (!a || !buf) return;
  std::memcpy(buf, a->data(), a->size() < width ? a->size() : width);
}

}  // namespace

// Replacing the whole Script drops queues, results, answers, actions and the log at once.
void Reset() { S() = Script{}; }
void SetResult(const std::string& fn, int result) { S().result[fn] = result; }
void QueueResults(const std::string& fn, std::vector<int> results) {
  // Appends after any results still queued for the same function.
  for (int r : results) S().queued[fn].push_back(r);
}
void SetAnswer(const std::string& key, std::optional<std::string> bytes) {
  S().answer[key] = std::move(bytes);
}
void QueueAnswers(const std::string& key, std::vector<std::optional<std::string>> bytes) {
  for (auto& b : bytes) S().queuedAnswer[key].push_back(std::move(b));
}
// A later OnCall replaces the earlier action; an empty function turns it off, since finish skips
// it.
void OnCall(const std::string& fn, std::function<void()> action) { S().during[fn] = std::move(action); }
// Returns a copy, so later calls do not change what the caller holds.
std::vector<Call> Calls() { return S().calls; }
std::vector<std::string> Names() {
  std::vector<std::string> n;
  for (const auto& c : S().calls) n.push_back(c.fn);
  return n;
}
std::vector<Call> CallsOf(const std::string& fn) {
  std::vector<Call> out;
  for (const auto& c : S().calls)
    if (c.fn == fn) out.push_back(c);
  return out;
}
void ClearCalls() { S().calls.clear(); }

}  // namespace fakevf

using fakevf::answer;
using fakevf::arg;
using fakevf::finish;

extern "C" {

int eDefinirProduto_Velqor(const char* p) { return finish("eDefinirProduto_Velqor", {arg(p)}); }
int regAlterarValor_Velqor(const char* k, const char* v) {
  return finish("regAlterarValor_Velqor", {arg(k), arg(v)});
}
int eBuscarPortaVelocidade_ECF_Velqor(void) { return finish("eBuscarPortaVelocidade_ECF_Velqor", {}); }
int rRetornarInformacao_ECF_Velqor(const char* indice, char* retorno) {
  std::string key = arg(indice);
  // Key "57" gets a one-byte limit and every other key twenty, matching the window's one- and
  // twenty-character buffers.
  answer(key, retorno, key == "57" ? 1 : 20);
  return finish("rRetornarInformacao_ECF_Velqor", {key});
}
int rVerificarReducaoZ_ECF_Velqor(char* retorno) {
  // The Z-pending answer is keyed "Z" and limited to one byte.
  answer("Z", retorno, 1);
  return finish("rVerificarReducaoZ_ECF_Velqor", {});
}
int iLeituraX_ECF_Velqor(void) { return finish("iLeituraX_ECF_Velqor", {}); }
int iCFAbrirPadrao_ECF_Velqor(void) { return finish("iCFAbrirPadrao_ECF_Velqor", {}); }
int iCFVenderResumido_ECF_Velqor(const char* a, const char* b, const char* c, const char* d) {
  return finish("iCFVenderResumido_ECF_Velqor", {arg(a), arg(b), arg(c), arg(d)});
}
int iCFTotalizarCupomPadrao_ECF_Velqor(void) { return finish("iCFTotalizarCupomPadrao_ECF_Velqor", {}); }
int iCFEfetuarPagamentoPadrao_ECF_Velqor(void) { return finish("iCFEfetuarPagamentoPadrao_ECF_Velqor", {}); }
int iCFEncerrarPadrao_ECF_Velqor(void) { return finish("iCFEncerrarPadrao_ECF_Velqor", {}); }
int iCFCancelar_ECF_Velqor(void) { return finish("iCFCancelar_ECF_Velqor", {}); }
int iReducaoZ_ECF_Velqor(const char* d, const char* h) {
  return finish("iReducaoZ_ECF_Velqor", {arg(d), arg(h)});
}
int eBuscarPortaVelocidade_ZENT_VelqorFramework(void) {
  return finish("eBuscarPortaVelocidade_ZENT_VelqorFramework", {});
}
int iImprimirTexto_ZENT_VelqorFramework(const char* t, int modo) {
  // The mode is logged as decimal text after the printed text.
  return finish("iImprimirTexto_ZENT_VelqorFramework", {arg(t), std::to_string(modo)});
}

}  // extern "C"
