// The station's two small document kinds and the compiled command file.
//
// Documents are single-byte text with the root element Vimb920: a message
// (one Mensagem element: printable text mixed with escapes of raw bytes) or a
// command file (Comando elements of Tit, Com, Cmd, Ext and zero or more Par).
// They are read with a plain text search, not an XML parser: element names
// match without regard to case, every CR and LF is removed before the search,
// and text between the elements is ignored.
//
// Escapes, in parameters and messages: "[CRLF]" (capitals) is 13 10; "[n]"
// with n decimal digits only, 0 to 255, is that byte; every other character is
// its own byte.
//
// The compiled command file holds the commands' records back to back with no
// header: command byte, extension byte, then each parameter's bytes followed
// by "|". Record boundaries come only from the list of sizes the compile
// returns, which travels with the file's digest so that a file changed or
// cut since is refused.
#pragma once
#include <cstdint>
#include <vector>

#include "vcl/sysutils.h"

namespace cmdfmt {

using Bytes = std::vector<std::uint8_t>;

// Opening and closing texts of the two kinds, as the editor writes them.
extern const char* const kCabecalhoCmd;
extern const char* const kRodapeCmd;
extern const char* const kCabecalhoMsg;
extern const char* const kRodapeMsg;

constexpr std::size_t kMaxMensagem = 2048;  // decoded bytes of a message (the pages' buffers)
// A record's parameter area (its bytes after the command and extension, sent
// as they are) must fit the link's parameter buffer.
constexpr std::size_t kMaxAreaParametros = 65529;
constexpr std::size_t kMaxDocumento = 4u << 20;  // a document file is read whole only up to this

enum TModo { kModoComando = 0, kModoMensagem = 1 };

// Decodes the escapes of a text into bytes. False for a "[" without "]", a
// text between brackets that is not decimal digits or lies outside 0..255, a
// "|" (the separator a parameter or message may not carry), or more than max
// bytes; out is then unspecified.
bool Decodifica(const vcl::AnsiString& texto, Bytes& out, std::size_t max);

// Bytes as message text: 32..126 as themselves, every other value "[nnn]".
vcl::AnsiString EscapaBytes(const std::uint8_t* p, std::size_t n);

vcl::AnsiString RemoveCRLF(const vcl::AnsiString& s);

// One command of a command document, its texts as written.
struct TComandoDoc {
  vcl::AnsiString Tit, Com, Cmd, Ext;
  std::vector<vcl::AnsiString> Pars;
};

// A compiled command file and its index.
struct TCompilado {
  Bytes Dados;
  std::vector<vcl::AnsiString> Titulos;  // Tit + " [" + Com + "]"
  std::vector<int> Tamanhos;             // each record's size in bytes
};

// The outcome of checking (and, for a command document, compiling) a text.
struct TLeitura {
  int Resultado = 1;              // 0 valid, 1 bad structure, 2 wrong kind or bad content
  bool ConteudoInvalido = false;  // a parameter or the message did not decode
  bool MensagemLonga = false;     // the message did not decode only for being over kMaxMensagem bytes
  // message documents
  vcl::AnsiString Texto;  // the text inside Mensagem, CR and LF removed, escapes as written
  Bytes Mensagem;
  // command documents
  std::vector<TComandoDoc> Comandos;
  TCompilado Compilado;  // filled when compiling
};

// Checks a document of the kind modo asks for; with compila (command
// documents only) checks Cmd, Ext and the parameters too and builds the
// compiled file. A message document is always decoded.
TLeitura LeDocumento(const vcl::AnsiString& texto, TModo modo, bool compila);

// A stable digest of a compiled file (64-bit FNV-1a).
std::uint64_t Digest(const Bytes& b);

// One record of a compiled file, ready to send.
struct TRegistro {
  std::uint8_t Cmd = 0, Ext = 0;
  Bytes Parametros;  // the record's bytes after Cmd and Ext (each parameter and its "|")
};

// Splits a compiled file by its sizes. False (nothing in out) when the file
// is not the one described: a size that is not decimal digits or below 2, a
// parameter area too long to send, sizes that do not add up to the file's
// length, a digest that differs, or a record whose parameters do not end
// with "|".
bool LeCompilado(const Bytes& arquivo, const std::vector<vcl::AnsiString>& tamanhos, std::uint64_t digest,
                 std::vector<TRegistro>& out);

}  // namespace cmdfmt
