// Command recording of the link object: every command written to the printer
// becomes one block of a command file that the command editor reads.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>

#include "devlink/cmd920.h"
#include "devlink/helpers.h"
#include "vcl/files.h"

namespace {

struct Title {
  int number;
  const char* text;
};

const Title kTitles[] = {
    {1, "Abertura de CF"},
    {2, "Registro de Item em CF"},
    {3, "Cancelamento de Item Fiscal ou Não-Fiscal"},
    {4, "Pagamento CF ou CNF"},
    {5, "Encerramento de CF"},
    {6, "Abertura de Gaveta"},
    {7, "Cancelamento de CF ou CNF já emitido"},
    {8, "Abertura de CCD"},
    {9, "Texto Livre para CCD e Rel. Gerencial"},
    {10, "Fechamento de CCD ou Rel. Gerencial"},
    {11, "Aciona Guilhotina"},
    {12, "Abertura de Rel. Gerencial"},
    {13, "Abertura de Estorno de CCD"},
    {14, "Emissão de Segunda Via de CCD"},
    {15, "Re-impressão de CCD"},
    {16, "Abertura de CNF"},
    {17, "Registro de Item em CNF"},
    {18, "Encerramento de CNF"},
    {19, "Estorno de Meio de Pagamento"},
    {20, "Leitura X"},
    {21, "Redução Z"},
    {22, "Leitura da MF por Data/CRZ"},
    {23, "Sangria/Fundo de Troco"},
    {24, "Msg Complementar - Ident. do Aplicativo"},
    {25, "Interrompe Leituras"},
    {26, "Captura Eletrônica de Dados"},
    {27, "Desconto ou Acréscimo em Item"},
    {28, "Cancela Desconto ou Acréscimo em Item"},
    {29, "Desconto ou Acréscimo em Subtotal"},
    {30, "Cancela Desconto ou Acréscimo em Subtotal"},
    {31, "Cancelamento de CF ou CNF em emissão"},
    {33, "Abertura de CF – Bilhete de Passagem"},
    {34, "Registro de Item em CF – Bilhete de Passagem"},
    {35, "Imprime RTD na Redução Z"},
    {70, "Entrada em MIL"},
    {71, "Saída de MIL"},
    {72, "Saída de MIT"},
    {80, "Entrada/Saída de H. Verão"},
    {81, "Inserir Alíquota ICMS ou ISSQN"},
    {82, "Habilitar I,F,N,IS,FS,NS"},
    {83, "Desabilitar I,F,N,IS,FS,NS"},
    {84, "Inserir Reg. Meios de Pagamento"},
    {85, "Inserir Reg. Operações Não-Fiscais"},
    {86, "Inserir Rel. Gerencial"},
    {89, "Programar Chave Pública do Fisco"},
    {90, "Programar Endereço para Trans. Eletrônica"},
    {91, "Programar Loja"},
    {92, "Programar Número de Ordem Seqüêncial do ECF"},
    {93, "Programar Informações do Usuário"},
    {94, "Programar Quantidade de Docs Autorizados"},
    {95, "Programar CNPJ, IE e IM do Usuário"},
    {96, "Programar CNPJ, IE e IM de Prest. de Serviço de Transp."},
    {97, "Habilita ou Desabilita Prest. de Serviço de Transp."},
    {98, "Programar Símbolo da Moeda"},
    {100, "Re-impressão de MFD"},
    {101, "Ajustar Relógio"},
    {102, "Exportar Arquivo Binário do SB"},
    {103, "Exportar Arquivo Binário da MF"},
    {104, "Exportar Arquivo Binário da MFD"},
    {105, "Exportar Arquivo Binário TDM"},
    {147, "Ver. da Espec. de Comandos"},
    {149, "Id. do Consumidor no Rodapé"},
    {150, "Leitura das informações do CF XML assinado"},
    {151, "Cancelamento Parcial de Item"},
    {154, "Programar Operador"},
    {156, "Prog. de parâmetros default para preenchimento do CF-e"},
    {157, "Registro Detalhado de Item em CF"},
    {255, "Fabricante"},
};

// A recorded text keeps the editor's escape form for what would otherwise
// read back differently: "[" starts an escape, "<" would end the element,
// and bytes outside the printable range are written as escapes.
vcl::AnsiString RecEscape(const std::uint8_t* p, int n, bool allBytes) {
  vcl::AnsiString out;
  char buf[8];
  for (int i = 0; i < n; ++i) {
    std::uint8_t b = p[i];
    if (allBytes || b < 32 || b > 126 || b == '[' || b == '<') {
      std::snprintf(buf, sizeof buf, "[%03d]", b);
      out += buf;
    } else {
      out += static_cast<char>(b);
    }
  }
  return out;
}

// The box of a record file that cannot be had.
bool NaoCriou(const vcl::AnsiString& path, vcl::TFileKind held, int err) {
  ShowPlainMessage(ErroDeArquivo("Erro ao criar arquivo!", path, held, err));
  return false;
}

}  // namespace

vcl::AnsiString CmdTitle(std::uint8_t command) {
  for (const Title& t : kTitles)
    if (t.number == command) return t.text;
  return "Comando " + std::to_string(command);
}

// The record file is had only as a regular file, never through a link at its
// name and never waiting on a pipe: whatever else holds the name is refused
// at once with one box. The path is walked once by the file layer, which
// follows no other user's link in a shared folder, and everything after is
// made in the folder it leads to, so nothing put into the path meanwhile
// redirects it. A new name is made at once. An earlier file is replaced
// through a new file beside it that takes the name only when the recording
// ends whole (RecClose), so a failed recording leaves the earlier one as it
// was. One the user may not write is refused, as its truncation would be.
// Where no file can be made beside it, or a new one would not keep what it
// is (its owner, its other names, its access list, its attributes), the
// earlier file is written in place, as a plain truncation would.
bool TCmd920::RecOpen(const vcl::AnsiString& fileName) {
  if (const int e = vcl::CreateBeside(fileName, 0644, recNew_,
                                      {.inPlace = true, .followLink = false, .newInPlace = true}))
    return NaoCriou(fileName, vcl::FileKindAt(fileName), e);
  if (recNew_.InPlace() && ::ftruncate(recNew_.Fd(), 0) != 0) {
    const int err = errno;
    RecClose(false);
    return NaoCriou(fileName, vcl::TFileKind::None, err);
  }
  recFd_ = recNew_.Fd();
  return true;
}

bool TCmd920::RecCmdStart(const vcl::AnsiString& fileName) {
  if (recFd_ >= 0) RecCmdStop();
  if (!RecOpen(fileName)) return false;
  if (int err = RecWrite("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n\r\n<Vimb920>\r\n")) {
    RecFailed(err);
    return false;
  }
  recording_ = true;
  recBlockOpen_ = false;  // the command being built started before the recording
  return true;
}

void TCmd920::RecCmdPause() {
  if (recFd_ >= 0) recording_ = !recording_;
}

void TCmd920::RecCmdStop() {
  if (recFd_ < 0) return;
  int err = RecWrite("</Vimb920>");
  if (err == 0) err = RecClose(true);
  if (err) RecFailed(err);
}

// Ends the record file. A recording made beside an earlier file takes its
// name when whole, and goes away when not; one made in place is flushed
// when whole, and stays as far as it went when not. 0, or the errno of the
// step that failed.
int TCmd920::RecClose(bool whole) {
  int err = 0;
  if (whole)
    err = vcl::CommitFile(recNew_);
  else
    recNew_.Drop();
  recFd_ = -1;
  recording_ = false;
  recBlockOpen_ = false;
  return err;
}

// A device that refused one write refuses the next ones too: the recording
// ends at the first failure, with one box, and nothing more is tried. Whoever
// shows the recording hears of its end (stopped) before the box says why.
void TCmd920::RecFailed(int err, const std::function<void()>& stopped) {
  RecClose(false);
  if (stopped) stopped();
  ShowPlainMessage("Erro ao gravar comando! (" + std::to_string(err) + ")");
}

void TCmd920::RecCmdEnd() {
  vcl::AnsiString block = "    <Comando>\r\n        <Tit>" + CmdTitle(cmdByte_) +
                          "</Tit>\r\n        <Com></Com>\r\n        <Cmd>" + std::to_string(cmdByte_) +
                          "</Cmd>\r\n        <Ext>" + std::to_string(extByte_) + "</Ext>\r\n";
  auto secrets = SecretSpans();
  for (const Span& s : spans_) {
    std::vector<std::uint8_t> bytes(parBuf_.begin() + s.start, parBuf_.begin() + s.start + s.length);
    for (auto [start, length] : secrets)
      if (start == s.start) std::fill(bytes.begin(), bytes.end(), '*');
    // A "|" inside bytes reaches the printer as a separator: it is recorded
    // as one, so the recording compiles back to the frame that was sent.
    std::size_t from = 0;
    for (std::size_t i = 0; i <= bytes.size(); ++i) {
      if (i < bytes.size() && bytes[i] != '|') continue;
      block += "        <Par>" + RecEscape(bytes.data() + from, static_cast<int>(i - from), s.bytes) +
               "</Par>\r\n";
      from = i + 1;
    }
  }
  if (int err = RecWrite(block + "    </Comando>\r\n")) RecFailed(err, OnRecCmdFailed);
}

int TCmd920::RecWrite(const vcl::AnsiString& text) { return vcl::WriteAll(recFd_, text); }
