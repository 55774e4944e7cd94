#include "mainwin/exchange.h"

#include <cstdio>
#include <cstring>

#include "devlink/errors.h"
#include "devlink/helpers.h"
#include "devlink/trace.h"
#include "vcl/files.h"

using vcl::AnsiString;

uint8_t BufResp[ExchangeBufSize];
uint8_t BufRet[ExchangeBufSize];

namespace {
const char* const kPastaArquivos = "./arquivos";
// A file being received carries this suffix until its last block is in, so a
// transfer that stops halfway never leaves a file that looks complete.
const char* const kSufixoParcial = ".parcial";
constexpr int kTextoMax = 4096;  // answers read as text: 4,095 bytes and the zero
constexpr size_t kPathMax = 259;

AnsiString Caminho(const AnsiString& name) { return AnsiString(kPastaArquivos) + "/" + name; }
AnsiString Parcial(const AnsiString& name) { return Caminho(name) + kSufixoParcial; }

// A received file is named by the caller; the name is a plain file name:
// no folder of its own may come with it.
bool NomeValido(const AnsiString& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == AnsiString::npos &&
         Parcial(name).size() <= kPathMax;
}

// The partial file of a transfer: its name is predictable, so it is made
// anew and never through what holds the name, in the folder opened once for
// it and the final name alike. The permissions are those of any new file of
// the station. Another local process may rename its own file or a link over
// the partial name, or take the name away, while a transfer runs: what is
// found there then is not the station's and is neither renamed nor removed
// (CreateScratch).
int CriaParcial(const AnsiString& name, vcl::TNewFile& f) {
  return vcl::CreateScratch(Parcial(name), Caminho(name), 0666, f);
}

}  // namespace

// ---------------------------------------------------------------- the printer link

bool TCmd920Link::Start() { return c_->Start(); }
void TCmd920Link::End() { c_->End(); }
int TCmd920Link::OpenError() const { return c_->OpenError(); }
void TCmd920Link::SetPortControl(bool on) { c_->PortControl = on; }
int TCmd920Link::SendCmd() { return c_->SendCmd(); }
int TCmd920Link::GetResp(uint8_t* destination, int capacity) { return c_->GetResp(destination, capacity); }
AnsiString TCmd920Link::GetError() { return c_->GetError(); }
bool TCmd920Link::HasReason() { return ErrorHasReason(c_->ErrClass, static_cast<unsigned>(c_->ErrCode)); }

// ---------------------------------------------------------------- hooks

void TExchangeWindow::ExchangeTrace(const char* text) { AppLog(text); }
void TExchangeWindow::ExchangePump() { PumpMessages(); }
void TExchangeWindow::ExchangePause(unsigned ms) { vcl::Sleep(ms); }

// ---------------------------------------------------------------- nesting

bool TExchange::Livre(const char* quem) {
  if (depth_ == 0 && (reservas_ == 0 || vez_)) return true;
  Trace((AnsiString(quem) + " recusado: troca em andamento").c_str());
  return false;
}

bool TExchange::Enter(const char* quem) {
  if (!Livre(quem)) return false;
  ++depth_;
  return true;
}

TExchange::Uso::Uso(TExchange& ex, const char* quem) : ex_(ex), ok_(ex.Enter(quem)) {}
TExchange::Uso::~Uso() {
  if (ok_) ex_.Leave();
}

TExchange::Reserva::Reserva(TExchange& ex, const char* quem)
    : ex_(ex), ok_(ex.Livre(quem)), vezAntes_(ex.vez_) {
  if (!ok_) return;
  ++ex_.reservas_;
  ex_.vez_ = false;
}
TExchange::Reserva::~Reserva() {
  if (!ok_) return;
  --ex_.reservas_;
  ex_.vez_ = vezAntes_;
}
TExchange::Reserva::Vez::Vez(Reserva& r) : ex_(r.ex_), antes_(r.ex_.vez_) { ex_.vez_ = r.ok_; }
TExchange::Reserva::Vez::~Vez() { ex_.vez_ = antes_; }

#define EXCHANGE_OP(name, refused) \
  Uso uso_(*this, name);           \
  if (!uso_.Ok()) return refused

// ---------------------------------------------------------------- port

void TExchange::SetOpenClose(uint8_t mode) {
  if (SerialClose) return;
  Uso uso(*this, "SetOpenClose");
  if (!uso.Ok()) return;
  TExchangeLink* link = w_.ExchangeLink();
  if (!link) return;
  if (mode == 0) {
    xStartCmd();
    link->SetPortControl(false);
  } else {
    link->SetPortControl(true);
    xEndCmd();
  }
}

bool TExchange::StartCmd() {
  EXCHANGE_OP("StartCmd", false);
  return xStartCmd();
}

void TExchange::EndCmd() {
  EXCHANGE_OP("EndCmd", );
  xEndCmd();
}

bool TExchange::SendCmd() {
  EXCHANGE_OP("SendCmd", false);
  return xSendCmd();
}

int TExchange::RecebeBuffer(void* destination, int capacity) {
  EXCHANGE_OP("RecebeBuffer", kTrocaErro);
  return xRecebeBuffer(destination, capacity);
}

int TExchange::RecebeArquivo(const char* nome) {
  EXCHANGE_OP("RecebeArquivo", kTrocaErro);
  vcl::TNewFile parcial;
  const int r = xCriaArquivo(nome, parcial);
  return r == kTrocaOk ? xRecebeArquivo(nome, parcial) : r;
}

bool TExchange::xStartCmd() {
  TExchangeLink* link = w_.ExchangeLink();
  if (!link) return false;
  if (link->Start()) return true;
  w_.ProgramBox("Erro", "Erro ao abrir Porta Serial! (" + vcl::IntToStr(link->OpenError()) + ")");
  return false;
}

void TExchange::xEndCmd() {
  TExchangeLink* link = w_.ExchangeLink();
  if (!link) return;
  link->End();
  w_.AtualizaStatus();
}

// ---------------------------------------------------------------- sending

bool TExchange::xSendCmd() {
  TExchangeLink* link = w_.ExchangeLink();
  Trace("SendCmd ini");
  Cancela = false;
  if (!link) return false;
  while (!Cancela) {
    ShowCmd(1u);
    switch (link->SendCmd()) {
      case kSendAck:
        Trace("SendCmd ACK");
        ShowCmd(0u);
        return true;
      case kSendBusy:
        Trace("SendCmd WAK");
        ShowCmd(4, true);
        break;
      case kSendWriteFailed:
        Trace("SendCmd WRI");
        ShowCmd(0u);
        w_.PlainBox("Erro no envio do Comando");
        return false;
      default:  // refused, no answer, invalid answer
        Trace("SendCmd LNE");
        ShowCmd(0u);
        w_.PlainBox(link->GetError());
        return false;
    }
  }
  Trace("SendCmd Cancel");
  ShowCmd(0u);
  MostraCancelada(link);
  return false;
}

// ---------------------------------------------------------------- receiving

// While answer blocks are read "Cancelar" stays offered: an answer that
// never ends (empty blocks none of which is the last, a line that keeps
// sending) is ended by the technician. The link returns between its waits,
// so Cancela is seen on every pass.
TExchange::Lendo::Lendo(TExchange& ex) : ex_(ex) { ex_.lendo_ = true; }
TExchange::Lendo::~Lendo() {
  ex_.lendo_ = false;
  ex_.w_.ShowCancelLabel(false);
}

int TExchange::xRecebeBuffer(void* destination, int capacity, int* recebidos) {
  TExchangeLink* link = w_.ExchangeLink();
  Trace("RecebeBuffer");
  Cancela = false;
  if (!link) return kTrocaErro;
  Lendo lendo(*this);
  auto* dest = static_cast<uint8_t*>(destination);
  int received = 0;
  bool tooLong = false;
  for (;;) {
    if (Cancela) {
      Trace("RecebeBuffer Cancel");
      ShowCmd(0u);
      MostraCancelada(link);
      return kTrocaCancelada;
    }
    ShowCmd(2u);
    int r = link->GetResp(BufResp, ExchangeBufSize);
    if (r >= 0) {
      Trace("RecebeBuffer RECEIVE");
      ShowCmd(3u);
      if (dest) {
        // The destination keeps room for the closing zero; a longer answer
        // is read to its end (so the link stays in step) and then refused.
        if (!tooLong && received + r < capacity)
          std::memcpy(dest + received, BufResp, size_t(r));
        else
          tooLong = true;
      }
      received += r;
      continue;
    }
    switch (r) {
      case kRespSlice:  // the link's wait goes on: the window's turn, then at once again
        continue;
      case kRespIncomplete:
        Trace("RecebeBuffer MOR");
        ShowCmd(6u);
        continue;
      case kRespBusy:
        Trace("RecebeBuffer WAK");
        ShowCmd(4, true);
        continue;
      case kRespEnd:
        Trace("RecebeBuffer FIM");
        ShowCmd(0u);
        if (tooLong) {
          Trace("RecebeBuffer OVF");
          w_.PlainBox(ErrorText(255, 1));
          if (dest && capacity > 0) dest[0] = 0;
          return kTrocaErro;
        }
        if (dest) dest[received] = 0;
        if (recebidos) *recebidos = received;
        return kTrocaOk;
      case kRespError:
        Trace("RecebeBuffer ERR");
        ShowCmd(0u);
        w_.PlainBox(link->GetError());
        return kTrocaErro;
      case kRespWriteFailed:
        Trace("RecebeBuffer WRI");
        ShowCmd(0u);
        w_.PlainBox("Erro ao solicitar Resposta");
        return kTrocaPedidoFalhou;
      default:  // kRespTimeout and anything the link should not give
        Trace("RecebeBuffer LEN");
        ShowCmd(0u);
        w_.PlainBox(link->GetError());
        return kTrocaTempoEsgotado;
    }
  }
}

// "Cancelar" ends an exchange with the reason the printer gave for its last
// busy reply; when it gave none, the box says what happened.
void TExchange::MostraCancelada(TExchangeLink* link) {
  w_.PlainBox(link->HasReason() ? link->GetError() : AnsiString("Operação Cancelada!"));
}

int TExchange::xCriaArquivo(const char* nome, vcl::TNewFile& f) {
  f.Drop();
  const AnsiString name = nome ? nome : "";
  if (NomeValido(name)) {
    if (!EnsureDir(kPastaArquivos)) {
      w_.ProgramBox("Erro", "Erro ao criar diretório!");
      return kTrocaPedidoFalhou;
    }
    CriaParcial(name, f);
  }
  if (f.Fd() < 0) {
    w_.ProgramBox("Erro", "Erro ao criar arquivo!");
    return kTrocaErro;
  }
  return kTrocaOk;
}

int TExchange::xRecebeArquivo(const char* nome, vcl::TNewFile& f) {
  TExchangeLink* link = w_.ExchangeLink();
  Trace("RecebeArquivo");
  const AnsiString name = nome;
  const AnsiString path = Caminho(name);
  // A file of the same name from before (an export of the same second, a
  // printer clock set back) is replaced only by a whole answer: a transfer
  // that fails or is cancelled leaves it as it was.
  Cancela = false;
  Lendo lendo(*this);
  unsigned total = 0;
  ShowFile(1, 0, 0);
  while (!Cancela && link) {
    ShowCmd(2u);
    int r = link->GetResp(BufResp, ExchangeBufSize);
    if (r >= 0) {
      Trace("RecebeArquivo RECEIVE");
      ShowCmd(3u);
      total += unsigned(r);
      if (vcl::WriteAll(f.Fd(), BufResp, size_t(r)) != 0) {
        f.Drop();
        ShowCmd(0u);
        w_.ProgramBox("Erro", "Erro ao escrever arquivo!");
        return kTrocaGravacaoFalhou;
      }
      ShowFile(3, int(total), 0);
      continue;
    }
    switch (r) {
      case kRespSlice:  // the link's wait goes on: the window's turn, then at once again
        continue;
      case kRespIncomplete:
        Trace("RecebeArquivo MOR");
        ShowCmd(6u);
        continue;
      case kRespBusy:
        Trace("RecebeArquivo WAK");
        ShowCmd(4, true);
        continue;
      case kRespEnd:
        Trace("RecebeArquivo FIM");
        if (total == 0) {
          // A whole answer with no bytes: it leaves no file of its name.
          f.Drop();
          vcl::DeleteFile(path);
        } else if (vcl::CommitFile(f) != 0) {
          // The file taken to disk and renamed, and the folder flushed; or,
          // failing, the station's own file removed and a file of the final
          // name from before left as it was.
          ShowCmd(0u);
          w_.ProgramBox("Erro", "Erro ao escrever arquivo!");
          return kTrocaGravacaoFalhou;
        }
        ShowCmd(0u);
        if (total > 0)
          w_.ProgramBox("Velqor Vimb QRV", "Recebeu\r\n'" + name + "'\r\nTamanho: " + RetLen(int(total)));
        else
          w_.ProgramBox("Velqor Vimb QRV", "Recebeu arquivo vazio!");
        ShowFile(0, 0, 0);
        return kTrocaOk;
      case kRespWriteFailed:
        Trace("RecebeArquivo WRI");
        f.Keep();
        ShowCmd(0u);
        w_.PlainBox("Erro ao solicitar Resposta");
        return kTrocaPedidoFalhou;
      case kRespError:
        Trace("RecebeArquivo ERR");
        f.Keep();
        ShowCmd(0u);
        w_.PlainBox(link->GetError());
        ShowFile(0, 0, 0);
        return kTrocaCancelada;
      default:  // kRespTimeout
        Trace("RecebeArquivo LEN");
        f.Keep();
        ShowCmd(0u);
        w_.PlainBox(link->GetError());
        ShowFile(0, 0, 0);
        return kTrocaTempoEsgotado;
    }
  }
  Trace("RecebeArquivo Cancel");
  f.Keep();
  ShowCmd(0u);
  ShowFile(0, 0, 0);
  if (link) MostraCancelada(link);
  return kTrocaCancelada;
}

std::unique_ptr<vcl::TStringList> TExchange::LeParam(const AnsiString& text) {
  Trace("LeParam");
  auto list = std::make_unique<vcl::TStringList>();
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '|') {
      list->Add(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return list;
}

// ---------------------------------------------------------------- compound operations

int TExchange::ExecCmd() {
  EXCHANGE_OP("ExecCmd", kTrocaErro);
  Trace("ExecCmd");
  if (!xStartCmd()) return kTrocaPortaFechada;
  int r = xSendCmd() ? xRecebeBuffer(nullptr, 0) : kTrocaErro;
  xEndCmd();
  Trace("ExecCmd Fim");
  return r;
}

int TExchange::FileCmd(const char* nome) {
  EXCHANGE_OP("FileCmd", kTrocaErro);
  Trace("FileCmd");
  // The answer's file is made before the command goes out: a command whose
  // answer could not be stored is never sent (an X reading into a file is
  // recorded by the printer all the same).
  // Until the printer takes the command the file belongs to no transfer,
  // and goes away (TNewFile).
  vcl::TNewFile parcial;
  int r = xCriaArquivo(nome, parcial);
  if (r != kTrocaOk) return r;
  if (!xStartCmd()) return kTrocaPortaFechada;
  r = xSendCmd() ? xRecebeArquivo(nome, parcial) : kTrocaErro;
  xEndCmd();
  Trace("FileCmd Fim");
  return r;
}

int TExchange::RetBuf() {
  EXCHANGE_OP("RetBuf", kTrocaPortaFechada);
  Trace("RetBuf");
  RetBufLen = 0;
  BufRet[0] = 0;
  if (!xStartCmd()) return kTrocaPortaFechada;
  if (xSendCmd() && xRecebeBuffer(BufRet, ExchangeBufSize, &RetBufLen) == kTrocaOk) {
    xEndCmd();
    Trace("RetBuf Fim");
    return kTrocaOk;
  }
  xEndCmd();
  return kTrocaPortaFechada;
}

bool TExchange::xRecebeTexto(char* buf, int capacity) {
  buf[0] = 0;
  return xSendCmd() && xRecebeBuffer(buf, capacity) == kTrocaOk;
}

TResp TExchange::RetS() {
  EXCHANGE_OP("RetS", TResp{});
  Trace("RetS");
  TResp res;
  if (!xStartCmd()) return res;
  char buf[kTextoMax];
  if (xRecebeTexto(buf, kTextoMax)) {
    res.Ok = true;
    res.Text = buf;
    xEndCmd();
    Trace("RetS Fim");
  } else {
    xEndCmd();
  }
  return res;
}

TResp TExchange::RetResp(int index) {
  EXCHANGE_OP("RetResp", TResp{});
  Trace("RetResp");
  TResp res;
  if (!xStartCmd()) return res;
  char buf[kTextoMax];
  if (xRecebeTexto(buf, kTextoMax)) {
    std::unique_ptr<vcl::TStringList> list = LeParam(buf);
    if (index < 0 || index >= list->Count()) {
      xEndCmd();
      throw vcl::EStringListError("List index out of bounds (" + vcl::IntToStr(index) + ")");
    }
    res.Ok = true;
    res.Text = list->Get(index);
  }
  xEndCmd();
  return res;
}

std::unique_ptr<vcl::TStringList> TExchange::RetParam() {
  EXCHANGE_OP("RetParam", nullptr);
  Trace("RetParam");
  if (!xStartCmd()) return nullptr;
  char buf[kTextoMax];
  if (!xRecebeTexto(buf, kTextoMax)) {
    xEndCmd();
    return nullptr;
  }
  std::unique_ptr<vcl::TStringList> list = LeParam(buf);
  xEndCmd();
  Trace("RetParam Fim");
  return list;
}

// ---------------------------------------------------------------- status bar

void TExchange::ShowCmd(unsigned state) {
  static const int kTx[] = {0, 1, 2, 0, 0, 5, 0};
  static const int kRx[] = {0, 0, 0, 3, 4, 0, 3};
  int tx = state < 7 ? kTx[state] : 0;
  int rx = state < 7 ? kRx[state] : 0;
  bool visible = state != 0;
  w_.ShowCmdPictures(tx, rx);
  if (visible != picturesVisible_) {
    picturesVisible_ = visible;
    w_.ShowCmdVisible(visible);
  }
  w_.ShowCancelLabel(lendo_ && state != 0);
  w_.RepaintCmdPictures();
  w_.ExchangePump();
  if (rx == 3) w_.ExchangePause(kPausaRecebidoMs);
}

void TExchange::ShowCmd(int state, bool showCancel) {
  ShowCmd(unsigned(state));
  w_.ShowCancelLabel(showCancel);
  for (int i = 0; i < 5; ++i) {
    w_.ExchangePump();
    w_.ExchangePause(100);
  }
}

void TExchange::ShowFile(int kind, int bytes, int perMille) {
  AnsiString text;
  switch (kind) {
    case 0: break;
    case 1: text = "Pesquisando Eventos..."; break;
    case 3: text = "Recebidos: " + RetLen(bytes); break;
    default: text = "Enviados: " + RetLen(bytes); break;
  }
  int bar = -1;
  if (kind != 0 && kind != 1) bar = perMille * (w_.FileFrameWidth() - 2) / 1000;
  w_.ShowFileStatus(text, kind == 2, bar);
  w_.ExchangePump();
}

AnsiString TExchange::RetLen(int bytes) {
  unsigned n = unsigned(bytes);
  char num[64];
  if (n >= 1073741824u)
    std::snprintf(num, sizeof num, "%.2f GB", n / 1073741824.0);
  else if (n >= 1048576u)
    std::snprintf(num, sizeof num, "%.2f MB", n / 1048576.0);
  else if (n >= 1024u)
    std::snprintf(num, sizeof num, "%.2f KB", n / 1024.0);
  else
    std::snprintf(num, sizeof num, "%u bytes", n);
  AnsiString s = vcl::Format("%12s", num);
  size_t dot = s.find('.');
  if (dot != AnsiString::npos) s[dot] = ',';
  return s;
}

void TExchange::lbStCancelClick(vcl::TObject*) {
  Cancela = true;
  ShowCmd(5u);
}
