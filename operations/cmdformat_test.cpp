// The document kinds and the compiled command file, as pure text and bytes.
#include "operations/cmdformat.h"

#include <gtest/gtest.h>

using namespace cmdfmt;
using vcl::AnsiString;

namespace {

// Wraps commands in the same header and footer the editor writes, which contain CR LF, so the
// tests exercise their removal.
AnsiString DocCmd(const AnsiString& comandos) { return AnsiString(kCabecalhoCmd) + comandos + kRodapeCmd; }
AnsiString DocMsg(const AnsiString& texto) { return AnsiString(kCabecalhoMsg) + texto + kRodapeMsg; }
// Builds one Comando with CR LF and indentation between elements. Tit and Com are fixed as "T" and
// "c", and pars is inserted raw after Ext.
AnsiString Comando(const AnsiString& cmd, const AnsiString& pars = "", const AnsiString& ext = "0") {
  return "    <Comando>\r\n        <Tit>T</Tit>\r\n        <Com>c</Com>\r\n        <Cmd>" + cmd +
         "</Cmd>\r\n        <Ext>" + ext + "</Ext>\r\n" + pars + "    </Comando>\r\n";
}

// Each case gives a text, whether it decodes at kMaxMensagem, and the bytes expected. Bytes are
// compared only for accepted texts, since out is unspecified after a failure.
TEST(Escapes, DecodeAsTheFormatSays) {
  struct Caso {
    AnsiString texto;
    bool ok;
    Bytes bytes;
  } casos[] = {
      {"AB[CRLF][007]C", true, {65, 66, 13, 10, 7, 67}},
      {"[5][0065]", true, {5, 65}},
      {"[000000255]", true, {255}},
      {"", true, {}},
      {"a]b", true, {'a', ']', 'b'}},
      {"[256]", false, {}},
      {"[-1]", false, {}},
      {"[]", false, {}},
      {"[crlf]", false, {}},
      {"abc[12", false, {}},
      {"[+65]", false, {}},
      {"[ 65]", false, {}},
      {"[$41]", false, {}},
      {"[99999999999999999999]", false, {}},
      {"a|b", false, {}},
      {"[124]", false, {}},
  };
  for (const Caso& c : casos) {
    Bytes b;
    EXPECT_EQ(Decodifica(c.texto, b, kMaxMensagem), c.ok) << c.texto;
    if (c.ok) {
      EXPECT_EQ(b, c.bytes) << c.texto;
    }
  }
  Bytes b;
  // The limit counts decoded bytes, not text: 2048 plain bytes fit, while 2047 plus "[CRLF]"
  // decodes to 2049 and is refused.
  EXPECT_TRUE(Decodifica(AnsiString(2048, 'x'), b, kMaxMensagem));
  EXPECT_FALSE(Decodifica(AnsiString(2047, 'x') + "[CRLF]", b, kMaxMensagem));
}

TEST(Escapes, BytesOutsideThePrintableRangeAreWrittenAsThreeDigits) {
  // 0 and 200 lie outside 32..126 and become three-digit escapes; 126 and 32 are the range's ends
  // and stay as themselves.
  const std::uint8_t b[] = {0, 65, 200, 126, 32};
  EXPECT_EQ(EscapaBytes(b, 5), "[000]A[200]~ ");
}

// Each case is read twice. semCompilar is the Resultado of the structure check alone, compilando
// that of check plus compile. Cases with a bad Cmd, Ext or parameter pass the structure check (0)
// and fail only when compiled (2).
TEST(Documento, CommandDocumentsCheckAndCompile) {
  struct Caso {
    const char* nome;
    AnsiString texto;
    int semCompilar, compilando;
    Bytes dados;
    std::vector<int> tamanhos;
  } casos[] = {
      {"two parameters",
       DocCmd(Comando("2", "<Par>[1][2]</Par><Par>X</Par>")),
       0,
       0,
       {2, 0, 1, 2, '|', 'X', '|'},
       {7}},
      {"no parameter", DocCmd(Comando("6")), 0, 0, {6, 0}, {2}},
      {"empty parameter", DocCmd(Comando("11", "<Par></Par>")), 0, 0, {11, 0, '|'}, {3}},
      {"two commands", DocCmd(Comando("6") + Comando("11", "", "7")), 0, 0, {6, 0, 11, 7}, {2, 2}},
      {"tags in any case",
       "<vimb920><COMANDO><tit>a</TIT><com></com><cmd>6</cmd><ext>0</ext></comando></VIMB920>",
       0,
       0,
       {6, 0},
       {2}},
      {"blank line before the end", DocCmd(Comando("6") + "\r\n\r\n"), 0, 0, {6, 0}, {2}},
      {"no commands", DocCmd(""), 1, 1, {}, {}},
      {"a blank before the end", DocCmd(Comando("6") + " "), 1, 1, {}, {}},
      {"Cmd 300", DocCmd(Comando("300")), 0, 2, {}, {}},
      {"Ext 256", DocCmd(Comando("1", "", "256")), 0, 2, {}, {}},
      {"Cmd with a sign", DocCmd(Comando("+6")), 0, 2, {}, {}},
      {"Cmd empty", DocCmd(Comando("")), 0, 2, {}, {}},
      {"bad escape", DocCmd(Comando("6", "<Par>[abc]</Par>")), 0, 2, {}, {}},
      {"separator in a parameter", DocCmd(Comando("6", "<Par>A|B</Par>")), 0, 2, {}, {}},
      {"separator escaped", DocCmd(Comando("6", "<Par>[124]</Par>")), 0, 2, {}, {}},
      {"parameter too long", DocCmd(Comando("6", "<Par>" + AnsiString(65529, 'A') + "</Par>")), 0, 2, {}, {}},
      {"longest parameter",
       DocCmd(Comando("6", "<Par>" + AnsiString(65528, 'A') + "</Par>")),
       0,
       0,
       {},
       {65531}},
      {"Par not closed", DocCmd(Comando("6", "<Par>A")), 1, 1, {}, {}},
      {"Tit missing", DocCmd("<Comando><Com></Com><Cmd>6</Cmd><Ext>0</Ext></Comando>"), 1, 1, {}, {}},
      {"Ext not closed", DocCmd("<Comando><Tit></Tit><Com></Com><Cmd>6</Cmd><Ext>0</Comando>"), 1, 1, {}, {}},
      {"Comando not closed", DocCmd("<Comando><Tit></Tit><Com></Com><Cmd>6</Cmd><Ext>0</Ext>"), 1, 1, {}, {}},
      {"no root end", "<Vimb920><Comando></Comando>", 1, 1, {}, {}},
      {"no root", "<Comando></Comando></Vimb920>", 1, 1, {}, {}},
      {"both kinds", DocCmd(Comando("6") + "<Mensagem>x</Mensagem>"), 1, 1, {}, {}},
      {"a message", DocMsg("abc"), 2, 2, {}, {}},
      {"a command after the root is not read", DocCmd(Comando("6")) + Comando("11"), 0, 0, {6, 0}, {2}},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(LeDocumento(c.texto, kModoComando, false).Resultado, c.semCompilar) << c.nome;
    TLeitura r = LeDocumento(c.texto, kModoComando, true);
    EXPECT_EQ(r.Resultado, c.compilando) << c.nome;
    // Only fully compiled cases are compared further. Bytes are checked when the case lists them;
    // "longest parameter" checks only its size, 2 + 65528 + 1 = 65531.
    if (c.compilando != 0) continue;
    if (!c.dados.empty()) {
      EXPECT_EQ(r.Compilado.Dados, c.dados) << c.nome;
    }
    EXPECT_EQ(r.Compilado.Tamanhos, c.tamanhos) << c.nome;
  }
}

TEST(Documento, TitlesAndParametersKeepTheirText) {
  // Titles join Tit and Com as "Tit [Com]" in their written case, and parameter texts stay as
  // written, not decoded.
  TLeitura r = LeDocumento(
      DocCmd(
          "<Comando><Tit>Leitura X</Tit><Com>um Teste</Com><Cmd>20</Cmd><Ext>0</Ext><Par>1</Par></Comando>"),
      kModoComando, true);
  ASSERT_EQ(r.Resultado, 0);
  ASSERT_EQ(r.Compilado.Titulos.size(), 1u);
  EXPECT_EQ(r.Compilado.Titulos[0], "Leitura X [um Teste]");
  EXPECT_EQ(r.Comandos[0].Pars, std::vector<AnsiString>{"1"});
}

TEST(Documento, MessageDocuments) {
  struct Caso {
    const char* nome;
    AnsiString texto;
    int resultado;
    AnsiString textoLido;
    Bytes bytes;
    // Set only where length alone is the reason. A text that is too long and also has a bad escape
    // stays false, because the second decode at the text's own length still fails.
    bool longa = false;  // refused for its length alone
  } casos[] = {
      {"escapes", DocMsg("AB[CRLF][007]C"), 0, "AB[CRLF][007]C", {65, 66, 13, 10, 7, 67}},
      {"line breaks removed", DocMsg("A\r\nB"), 0, "AB", {65, 66}},
      {"no closing tag", "<Vimb920><Mensagem>abc</Vimb920>", 0, "", {}},
      {"bad escape", DocMsg("[256]"), 2, "", {}},
      {"separator", DocMsg("a|b"), 2, "", {}},
      {"longest message", DocMsg(AnsiString(2048, 'z')), 0, AnsiString(2048, 'z'), Bytes(2048, 'z')},
      {"message too long", DocMsg(AnsiString(2049, 'z')), 2, "", {}, true},
      {"too long in bytes", DocMsg(AnsiString(2047, 'z') + "[CRLF]"), 2, "", {}, true},
      {"too long and a bad escape", DocMsg(AnsiString(2049, 'z') + "[256]"), 2, "", {}},
      {"a command document", DocCmd(Comando("6")), 2, "", {}},
      {"no root", "<Mensagem>abc</Mensagem>", 1, "", {}},
  };
  for (const Caso& c : casos) {
    TLeitura r = LeDocumento(c.texto, kModoMensagem, false);
    EXPECT_EQ(r.Resultado, c.resultado) << c.nome;
    EXPECT_EQ(r.MensagemLonga, c.longa) << c.nome;
    // Any refusal must leave Mensagem empty; Texto and the bytes are checked only for accepted
    // messages.
    if (r.Resultado != 0) {
      EXPECT_TRUE(r.Mensagem.empty()) << c.nome;
      continue;
    }
    EXPECT_EQ(r.Texto, c.textoLido) << c.nome;
    EXPECT_EQ(r.Mensagem, c.bytes) << c.nome;
  }
}

TEST(Compilado, RecordsSplitOnlyWhenFileSizesAndDigestAgree) {
  // Three records back to back: 2 0 'A' '|' 'B' '|' (size 6), 6 0 (size 2), and 11 0 '|' (size 3).
  const Bytes arq = {2, 0, 'A', '|', 'B', '|', 6, 0, 11, 0, '|'};
  const std::uint64_t dg = Digest(arq);
  std::vector<TRegistro> regs;
  ASSERT_TRUE(LeCompilado(arq, {"6", "2", "3"}, dg, regs));
  ASSERT_EQ(regs.size(), 3u);
  EXPECT_EQ(regs[0].Cmd, 2);
  EXPECT_EQ(regs[0].Parametros, (Bytes{'A', '|', 'B', '|'}));
  EXPECT_EQ(regs[1].Cmd, 6);
  EXPECT_TRUE(regs[1].Parametros.empty());
  EXPECT_EQ(regs[2].Cmd, 11);
  EXPECT_EQ(regs[2].Parametros, Bytes{'|'});

  Bytes corrompido = arq;
  // One changed byte keeps the sizes right but changes the digest.
  corrompido[4] = 'C';
  // semFim gets its own digest below, so only the first record's missing final '|' makes it fail.
  Bytes semFim = {2, 0, 'A', '|', 'B', 'x', 6, 0, 11, 0, '|'};
  struct Caso {
    const char* nome;
    Bytes arquivo;
    std::vector<AnsiString> tamanhos;
    std::uint64_t digest;
  } casos[] = {
      {"truncated", Bytes(arq.begin(), arq.end() - 1), {"6", "2", "3"}, dg},
      {"longer",
       [&] {
         Bytes b = arq;
         b.push_back(0);
         return b;
       }(),
       {"6", "2", "3"},
       dg},
      {"corrupted", corrompido, {"6", "2", "3"}, dg},
      {"sizes of another compile", arq, {"4", "4", "3"}, dg},
      {"a size below 2", arq, {"6", "1", "4"}, dg},
      {"a size that is no number", arq, {"6", "2x", "3"}, dg},
      {"a negative size", arq, {"6", "-2", "7"}, dg},
      {"a huge size", arq, {"99999999999999999999"}, dg},
      {"parameters without the separator", semFim, {"6", "2", "3"}, Digest(semFim)},
      {"no sizes", arq, {}, dg},
  };
  // The sizes 4, 4, 3 add up to 11 and the digest matches, yet the second record's area ends in 0,
  // not '|'. Every refusal must also leave regs empty, though it still held three records.
  for (const Caso& c : casos) {
    EXPECT_FALSE(LeCompilado(c.arquivo, c.tamanhos, c.digest, regs)) << c.nome;
    EXPECT_TRUE(regs.empty()) << c.nome;
  }
  // An empty file with no sizes is a valid empty compile: sum and digest agree and no record is
  // produced.
  EXPECT_TRUE(LeCompilado({}, {}, Digest({}), regs));
  EXPECT_TRUE(regs.empty());
}

}  // namespace
