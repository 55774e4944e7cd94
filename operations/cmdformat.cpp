/*
 * Reads the two Vimb920 document kinds by upper-casing a copy and searching for tags in it while
 * cutting values from the original, so element names match in any case but values keep theirs.
 * LeDocumento picks the kind and removes CR and LF. For commands, LeComandos walks the Comando
 * elements and, on request, Compila packs them into back-to-back records. For a message,
 * Decodifica turns the Mensagem text into bytes. LeCompilado is the reverse step: it rebuilds
 * records from compiled bytes using only the size list and Digest made alongside, and refuses a
 * file that fails either.
 */
#include "operations/cmdformat.h"

#include <cstdio>

namespace cmdfmt {

using vcl::AnsiString;

const char* const kCabecalhoCmd = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n\r\n<Vimb920>\r\n";
const char* const kRodapeCmd = "</Vimb920>";
const char* const kCabecalhoMsg =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n\r\n<Vimb920>\r\n<Mensagem>";
const char* const kRodapeMsg = "</Mensagem>\r\n</Vimb920>";

namespace {

// Upper-cases only a..z, byte for byte, so every position in the copy matches the same position in
// the original, which Elemento relies on when it cuts values from s.
AnsiString Maiusculas(const AnsiString& s) {
  AnsiString u = s;
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return u;
}

// A byte value written as decimal digits only (any number of them).
bool Byte255(const AnsiString& s, int& v) {
  // An empty text is refused before v is touched. The 255 check runs after each digit, so
  // "99999999999999999999" fails at "999" before int can overflow, while leading zeros pass:
  // "000000255" is 255.
  if (s.empty()) return false;
  v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
    if (v > 255) return false;
  }
  return true;
}

// The text between the first open tag at or after from and the first close
// tag after it, searched in the upper-cased copy; next is past the close tag.
bool Elemento(const AnsiString& s, const AnsiString& u, std::size_t from, const char* abre, const char* fecha,
              AnsiString& valor, std::size_t& next) {
  // The close tag is searched from just past the open tag, so an empty element such as <Par></Par>
  // gives an empty valor instead of failing.
  const std::size_t la = std::char_traits<char>::length(abre);
  std::size_t a = u.find(abre, from);
  if (a == AnsiString::npos) return false;
  std::size_t f = u.find(fecha, a + la);
  if (f == AnsiString::npos) return false;
  // Cut from s, not u: both have the same length, so the value keeps its written case.
  valor = s.substr(a + la, f - a - la);
  next = f + std::char_traits<char>::length(fecha);
  return true;
}

// The commands of a command document (CR and LF removed): 0, or 1 for a bad
// structure.
int LeComandos(const AnsiString& s, std::vector<TComandoDoc>& out) {
  const AnsiString u = Maiusculas(s);
  // Commands must end at or before this first root close; a Comando placed after </Vimb920> is
  // never read.
  const std::size_t fim = u.find("</VIMB920>");
  if (fim == AnsiString::npos) return 1;
  std::size_t pos = 0;
  // Text before each Comando is skipped by the search, but anything left between the last command
  // and fim, even one blank, makes the next search fail and gives 1. A document with no Comando
  // fails the same way on the first pass.
  while (pos < fim) {
    AnsiString corpo;
    std::size_t depois;
    if (!Elemento(s, u, pos, "<COMANDO>", "</COMANDO>", corpo, depois)) return 1;
    if (depois > fim) return 1;  // a command that would end past the root
    const AnsiString cu = Maiusculas(corpo);
    TComandoDoc c;
    std::size_t p = 0;
    // The four fields are searched from p in turn, each after the previous close tag, so they must
    // come as Tit, Com, Cmd, Ext; text between them is ignored.
    if (!Elemento(corpo, cu, p, "<TIT>", "</TIT>", c.Tit, p)) return 1;
    if (!Elemento(corpo, cu, p, "<COM>", "</COM>", c.Com, p)) return 1;
    if (!Elemento(corpo, cu, p, "<CMD>", "</CMD>", c.Cmd, p)) return 1;
    if (!Elemento(corpo, cu, p, "<EXT>", "</EXT>", c.Ext, p)) return 1;
    // Every "<PAR>" left after Ext must be closed, or the command is a bad structure (1).
    while (cu.find("<PAR>", p) != AnsiString::npos) {
      AnsiString par;
      if (!Elemento(corpo, cu, p, "<PAR>", "</PAR>", par, p)) return 1;
      c.Pars.push_back(par);
    }
    out.push_back(std::move(c));
    pos = depois;
  }
  return 0;
}

// 0, or 2 when a command does not compile (ConteudoInvalido: a parameter
// that does not decode).
int Compila(TLeitura& r) {
  // Each command adds a title and a record: Cmd and Ext as bytes, then each decoded parameter
  // followed by '|'. For example, Cmd "2", Ext "0" and Pars "[1][2]" and "X" give 2 0 1 2 '|' 'X'
  // '|', size 7.
  TCompilado& k = r.Compilado;
  for (const TComandoDoc& c : r.Comandos) {
    k.Titulos.push_back(c.Tit + " [" + c.Com + "]");
    int cmd, ext;
    // A bad Cmd or Ext (empty, signed, above 255) returns 2 without setting ConteudoInvalido,
    // which marks only parameters.
    if (!Byte255(c.Cmd, cmd) || !Byte255(c.Ext, ext)) return 2;
    const std::size_t inicio = k.Dados.size();
    k.Dados.push_back(static_cast<std::uint8_t>(cmd));
    k.Dados.push_back(static_cast<std::uint8_t>(ext));
    for (const AnsiString& par : c.Pars) {
      Bytes b;
      if (!Decodifica(par, b, kMaxAreaParametros)) {
        r.ConteudoInvalido = true;
        return 2;
      }
      k.Dados.insert(k.Dados.end(), b.begin(), b.end());
      k.Dados.push_back('|');
      // The area counts every '|'. A 65528-byte parameter plus '|' fills exactly 65529 (record
      // size 65531). A 65529-byte one passes Decodifica but reaches 65530 here and is refused.
      if (k.Dados.size() - inicio - 2 > kMaxAreaParametros) {
        r.ConteudoInvalido = true;
        return 2;
      }
    }
    // The size includes the two leading bytes, so a command without parameters is 2.
    k.Tamanhos.push_back(static_cast<int>(k.Dados.size() - inicio));
  }
  return 0;
}

}  // namespace

bool Decodifica(const AnsiString& t, Bytes& out, std::size_t max) {
  out.clear();
  for (std::size_t i = 0; i < t.size();) {
    if (t[i] != '[') {
      // '|' is refused both literally and as the escape [124], because it separates parameters in
      // compiled records.
      if (t[i] == '|') return false;
      out.push_back(static_cast<std::uint8_t>(t[i]));
      ++i;
    } else if (t.compare(i, 6, "[CRLF]") == 0) {
      out.push_back(13);
      out.push_back(10);
      i += 6;
    } else {
      std::size_t f = t.find(']', i + 1);
      int v;
      // The bracket text must pass Byte255: "[]", "[+65]", "[ 65]" and "[256]" fail, while
      // "[0065]" is 65.
      if (f == AnsiString::npos || !Byte255(t.substr(i + 1, f - i - 1), v) || v == '|') return false;
      out.push_back(static_cast<std::uint8_t>(v));
      i = f + 1;
    }
    // Checked after each step, so decoding stops as soon as max is passed. "[CRLF]" adds two
    // bytes: 2047 'x' plus "[CRLF]" is 2049 and fails at max 2048.
    if (out.size() > max) return false;
  }
  return true;
}

AnsiString EscapaBytes(const std::uint8_t* p, std::size_t n) {
  AnsiString s;
  char buf[8];
  for (std::size_t i = 0; i < n; ++i) {
    if (p[i] >= 32 && p[i] <= 126) {
      s += static_cast<char>(p[i]);
    } else {
      // Always three digits, "[000]" to "[255]", which with the terminator fit buf.
      std::snprintf(buf, sizeof buf, "[%03d]", p[i]);
      s += buf;
    }
  }
  return s;
}

AnsiString RemoveCRLF(const AnsiString& s) {
  AnsiString r;
  r.reserve(s.size());
  for (char c : s)
    if (c != '\r' && c != '\n') r += c;
  return r;
}

TLeitura LeDocumento(const AnsiString& texto, TModo modo, bool compila) {
  TLeitura r;
  const AnsiString u = Maiusculas(texto);
  // Without both root tags the default Resultado 1 is returned.
  if (u.find("<VIMB920>") == AnsiString::npos || u.find("</VIMB920>") == AnsiString::npos) return r;
  const bool temCmd = u.find("<COMANDO>") != AnsiString::npos;
  const bool temMsg = u.find("<MENSAGEM>") != AnsiString::npos;
  // Neither kind or both kinds present is a bad structure (1).
  if (temCmd == temMsg) return r;
  // A well-formed document of the other kind gives 2, so callers can tell a wrong kind from a
  // broken document.
  if (temCmd != (modo == kModoComando)) {
    r.Resultado = 2;
    return r;
  }
  const AnsiString s = RemoveCRLF(texto);
  if (modo == kModoComando) {
    r.Resultado = LeComandos(s, r.Comandos);
    if (r.Resultado == 0 && compila) r.Resultado = Compila(r);
    return r;
  }
  const AnsiString su = Maiusculas(s);
  const std::size_t a = su.find("<MENSAGEM>");
  // a is known to exist; 10 is the length of "<MENSAGEM>". A missing close leaves Texto empty,
  // which decodes to no bytes and gives 0.
  const std::size_t f = su.find("</MENSAGEM>", a + 10);
  r.Texto = f == AnsiString::npos ? AnsiString() : s.substr(a + 10, f - a - 10);
  if (!Decodifica(r.Texto, r.Mensagem, kMaxMensagem)) {
    r.ConteudoInvalido = true;
    Bytes inteira;  // a text never decodes to more bytes than it has
    // A second decode with a limit of the text's own length separates a message refused only for
    // length, which then decodes, from a bad escape, which fails either way.
    r.MensagemLonga = Decodifica(r.Texto, inteira, r.Texto.size());
    // Cleared so a refused message never leaves partial bytes.
    r.Mensagem.clear();
    r.Resultado = 2;
    return r;
  }
  r.Resultado = 0;
  return r;
}

std::uint64_t Digest(const Bytes& b) {
  // Starts from the FNV offset basis; each byte is XORed in, then the state is multiplied by the
  // FNV prime. An empty file digests to the basis itself.
  std::uint64_t h = 14695981039346656037ull;
  for (std::uint8_t x : b) {
    h ^= x;
    h *= 1099511628211ull;
  }
  return h;
}

bool LeCompilado(const Bytes& arquivo, const std::vector<AnsiString>& tamanhos, std::uint64_t digest,
                 std::vector<TRegistro>& out) {
  out.clear();
  std::vector<std::size_t> t;
  std::size_t soma = 0;
  for (const AnsiString& s : tamanhos) {
    // At most six digits keep each n below a million, so the sum cannot overflow. A sign or a
    // blank fails the digit check.
    if (s.empty() || s.size() > 6) return false;
    std::size_t n = 0;
    for (char c : s) {
      if (c < '0' || c > '9') return false;
      n = n * 10 + static_cast<std::size_t>(c - '0');
    }
    // n - 2 is only evaluated once n >= 2 is known, so it cannot wrap.
    if (n < 2 || n - 2 > kMaxAreaParametros) return false;
    soma += n;
    t.push_back(n);
  }
  // Sizes and digest are checked before any byte is read, which keeps every arquivo[off] and off +
  // n below inside the file.
  if (soma != arquivo.size() || Digest(arquivo) != digest) return false;
  std::vector<TRegistro> v;
  std::size_t off = 0;
  for (std::size_t n : t) {
    TRegistro r;
    r.Cmd = arquivo[off];
    r.Ext = arquivo[off + 1];
    r.Parametros.assign(arquivo.begin() + static_cast<long>(off + 2),
                        arquivo.begin() + static_cast<long>(off + n));
    // An empty area is accepted; otherwise its last byte must be '|'.
    if (!r.Parametros.empty() && r.Parametros.back() != '|') return false;
    v.push_back(std::move(r));
    off += n;
  }
  // out was cleared at the start and gets v only here, so every refusal leaves it empty.
  out = std::move(v);
  return true;
}

}  // namespace cmdfmt
