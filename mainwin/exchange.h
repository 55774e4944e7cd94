// The exchange layer of the main window: every page talks to the printer
// through these operations. They open and close the port as the port regime
// asks, send the command (again while the printer is busy), collect the answer
// blocks, repaint the status lamps, show the exchange state and report every
// failure of the exchange to the user themselves.
//
// The layer is a member object of the main window; what it needs of the window
// (pictures, status line, boxes, lamps) and of the link object is the
// TExchangeWindow it is given, so it can also run against a scripted link and
// a bare window in tests, and against the printer link with no window in the
// benchmark of its loops.
//
// Two rules hold over the whole layer:
// - No exchange runs inside another. While one is under way (the layer pumps
//   window messages between its steps), or while the link is reserved for an
//   operation made of several exchanges (Reserva), an operation started by
//   another handler is refused: nothing is sent and the operation reports
//   failure.
// - A failure is never a value: RetS and RetResp say whether they succeeded.
#pragma once
#include <cstdint>
#include <memory>

#include "devlink/cmd920.h"
#include "vcl/classes.h"
#include "vcl/files.h"

// What the exchange layer uses of the link object (the printer link in the
// program, a scripted link in tests). Results as the link object defines them.
class TExchangeLink {
public:
  virtual ~TExchangeLink() = default;
  virtual bool Start() = 0;           // open the port for an exchange (PortControl rules)
  virtual void End() = 0;             // close it again (PortControl rules)
  virtual int OpenError() const = 0;  // error number of the last failed open
  virtual void SetPortControl(bool on) = 0;
  // One of the link object's SendCmdResult values: kSendAck, kSendBusy,
  // kSendRefused, kSendNoAnswer, kSendInvalid or kSendWriteFailed.
  virtual int SendCmd() = 0;
  // One answer block into destination (at most capacity bytes): its length
  // (>= 0), or one of the link object's GetRespResult values: kRespEnd,
  // kRespError, kRespTimeout, kRespBusy, kRespIncomplete, kRespWriteFailed
  // or kRespSlice.
  virtual int GetResp(uint8_t* destination, int capacity) = 0;
  virtual vcl::AnsiString GetError() = 0;
  // GetError names a reason of the printer's (or the link's own): false when
  // nothing went wrong or the printer's busy reply gave no reason.
  virtual bool HasReason() = 0;
};

// The printer link object as the exchange layer sees it.
class TCmd920Link : public TExchangeLink {
public:
  explicit TCmd920Link(TCmd920* c) : c_(c) {}
  bool Start() override;
  void End() override;
  int OpenError() const override;
  void SetPortControl(bool on) override;
  int SendCmd() override;
  int GetResp(uint8_t* destination, int capacity) override;
  vcl::AnsiString GetError() override;
  bool HasReason() override;

private:
  TCmd920* c_;
};

// The slice the window gives the link's waits (TCmd920::WaitSliceMs): long
// enough that a loaded machine does not spin on it, short enough for a click
// on "Cancelar" to be seen at once.
constexpr int kFatiaDeEsperaMs = 200;

constexpr int ExchangeBufSize = 65536;
extern uint8_t BufResp[ExchangeBufSize];  // every answer block lands here first
extern uint8_t BufRet[ExchangeBufSize];   // the whole answer of RetBuf, closed by a zero byte

// A text answer and whether the exchange succeeded (Text is empty on failure).
struct TResp {
  bool Ok = false;
  vcl::AnsiString Text;
};

// What the exchange layer needs of its window: the link, the message pump,
// the exchange-state pictures and transfer status, the boxes and the lamps.
class TExchangeWindow {
public:
  virtual TExchangeLink* ExchangeLink() = 0;  // null while disconnected
  virtual void ExchangeTrace(const char* text);
  virtual void ExchangePump();
  virtual void ExchangePause(unsigned ms);  // the layer's pauses (vcl::Sleep)
  virtual void ShowCmdPictures(int tx, int rx) = 0;  // indexes into FigurasCmd
  virtual void ShowCmdVisible(bool visible) = 0;
  virtual void ShowCancelLabel(bool visible) = 0;
  virtual void RepaintCmdPictures() = 0;
  virtual int FileFrameWidth() const = 0;
  // barWidth < 0 leaves the bar as it is.
  virtual void ShowFileStatus(const vcl::AnsiString& text, bool frameVisible, int barWidth) = 0;
  virtual void PlainBox(const vcl::AnsiString& text) = 0;
  virtual void ProgramBox(const vcl::AnsiString& title, const vcl::AnsiString& text) = 0;
  virtual void AtualizaStatus() = 0;

protected:
  ~TExchangeWindow() = default;
};

// Results of ExecCmd, FileCmd and RecebeBuffer/RecebeArquivo (the numbers
// the pages test).
enum TExchangeResult : int {
  kTrocaOk = 0,
  kTrocaErro = 1,            // not acknowledged, printer error, answer too long, file not created
  kTrocaCancelada = 2,       // cancelled while reading (FileCmd: also a printer error)
  kTrocaTempoEsgotado = 3,   // time-out
  kTrocaPortaFechada = 4,    // the port did not open (RetBuf: any failure)
  kTrocaPedidoFalhou = 5,    // a block request was not written (FileCmd: also the folder)
  kTrocaGravacaoFalhou = 6,  // FileCmd: the file could not be written
};

class TExchange {
public:
  explicit TExchange(TExchangeWindow& window) : w_(window) {}
  TExchange(const TExchange&) = delete;
  TExchange& operator=(const TExchange&) = delete;

  bool Cancela = false;      // "Cancelar" pressed during the exchange
  bool SerialClose = false;  // "-SERIALCLOSE": the port stays open for the connection

  // Mode 0 starts a batch (the port stays open), any other value ends it.
  void SetOpenClose(uint8_t mode);
  bool StartCmd();
  void EndCmd();
  bool SendCmd();
  // Collects the answer into destination (may be null), at most capacity bytes
  // including the closing zero: kTrocaOk, kTrocaErro (printer error or answer
  // too long), kTrocaCancelada, kTrocaTempoEsgotado or kTrocaPedidoFalhou.
  int RecebeBuffer(void* destination, int capacity);
  // Stores the answer in "./arquivos/" + name: as FileCmd. The blocks go to
  // name + ".parcial"; once the whole answer is in, that file is flushed to
  // disk, renamed to name, and the folder flushed. Only a whole answer
  // changes name: until it is in, a file of that name from before stays as
  // it was, and a transfer that fails or is cancelled leaves it so; a whole
  // answer of no bytes leaves no file of that name. What
  // a failed transfer received stays under the partial name. When the
  // partial name no longer holds the station's own file (an entry renamed
  // over it, or the name taken away), nothing is renamed or removed and the
  // transfer fails as a write failure.
  int RecebeArquivo(const char* nome);
  // The "|"-terminated fields of a text; a last piece without "|" is dropped.
  std::unique_ptr<vcl::TStringList> LeParam(const vcl::AnsiString& text);

  // kTrocaOk; kTrocaErro not acknowledged or printer error; kTrocaCancelada
  // while reading; kTrocaTempoEsgotado; kTrocaPortaFechada; kTrocaPedidoFalhou.
  int ExecCmd();
  // As ExecCmd; kTrocaErro also when the file could not be created,
  // kTrocaCancelada also a printer error, kTrocaPedidoFalhou also when the
  // folder could not be created, kTrocaGravacaoFalhou a write failure. The
  // folder and the partial file are made before the command goes out: when
  // either fails nothing is sent.
  int FileCmd(const char* nome);
  int RetBuf();  // kTrocaOk or kTrocaPortaFechada; the answer in BufRet (RetBufLen bytes)
  TResp RetS();  // the whole answer text
  // Field index (0-based) of the answer. A missing field raises
  // EStringListError("List index out of bounds (index)") with the port closed.
  TResp RetResp(int index);
  std::unique_ptr<vcl::TStringList> RetParam();  // null on failure

  // The pause after each picture of bytes received (a block, or part of one).
  // The end of the link's wait slice is neither: the layer only dispatches
  // the window's messages, looks at "Cancelar" and calls again at once, so
  // the slice costs the answer no time.
  static constexpr unsigned kPausaRecebidoMs = 50;
  void ShowCmd(unsigned state);
  void ShowCmd(int state, bool showCancel);
  void ShowFile(int kind, int bytes, int perMille);
  static vcl::AnsiString RetLen(int bytes);
  void lbStCancelClick(vcl::TObject* Sender);

  int RetBufLen = 0;  // bytes of the last answer kept in BufRet (0 after a failure)

  // An exchange is under way (the window is pumping messages inside it), or
  // the link is reserved (see Reserva).
  bool LinkBusy() const { return depth_ > 0 || reservas_ > 0; }

  // Holds the link for a sequence of direct calls (serial-number check, status
  // poll) so no other exchange starts meanwhile. Test Ok() before going on;
  // then use the steps xStartCmd / xEndCmd.
  class Uso {
  public:
    Uso(TExchange& ex, const char* quem);
    ~Uso();
    bool Ok() const { return ok_; }
    Uso(const Uso&) = delete;
    Uso& operator=(const Uso&) = delete;

  private:
    TExchange& ex_;
    bool ok_;
  };
  bool xStartCmd();
  void xEndCmd();

  // Holds the link through an operation made of several exchanges and of
  // waits between them that dispatch window messages (an online operation
  // that drives the printer): while a Reserva lives, LinkBusy() holds (so the
  // handler gate, the status poll, "Desconectar" and closing wait) and every
  // operation is refused but those its holder runs inside a Vez. The port
  // stays as the holder leaves it. Test Ok() before going on: a reservation
  // is refused while an exchange or another reservation is under way, but
  // one made in a holder's turn (an online operation run as a step of a
  // reserved operation) nests: the turn is suspended while it lives, so no
  // other handler finds the link free during its waits either.
  class Reserva {
  public:
    Reserva(TExchange& ex, const char* quem);
    ~Reserva();
    bool Ok() const { return ok_; }
    Reserva(const Reserva&) = delete;
    Reserva& operator=(const Reserva&) = delete;

    // The holder's turn: while it lives the holder's own operations run (one
    // at a time, as always). Keep it around the calls alone, so no other
    // handler finds the link free while the holder waits.
    class Vez {
    public:
      explicit Vez(Reserva& r);
      ~Vez();
      Vez(const Vez&) = delete;
      Vez& operator=(const Vez&) = delete;

    private:
      TExchange& ex_;
      bool antes_;
    };

  private:
    TExchange& ex_;
    bool ok_;
    bool vezAntes_ = false;
  };

private:
  // No exchange runs and no reservation holds the link outside its holder's
  // turn; otherwise the refusal of quem is traced.
  bool Livre(const char* quem);
  bool Enter(const char* quem);
  void Leave() { --depth_; }
  bool xSendCmd();
  // recebidos, when given, takes the answer's length after a whole read.
  int xRecebeBuffer(void* destination, int capacity, int* recebidos = nullptr);
  // Makes the folder and creates the partial file of nome in f: kTrocaOk,
  // or the failure shown and its result.
  int xCriaArquivo(const char* nome, vcl::TNewFile& f);
  // Receives into f, the partial file of nome, and gives it the final name
  // when the answer is whole; f is empty afterwards.
  int xRecebeArquivo(const char* nome, vcl::TNewFile& f);
  void MostraCancelada(TExchangeLink* link);
  bool xRecebeTexto(char* buf, int capacity);
  void Trace(const char* t) { w_.ExchangeTrace(t); }

  // Marks the reading of answer blocks, when "Cancelar" is offered.
  class Lendo {
  public:
    explicit Lendo(TExchange& ex);
    ~Lendo();
    Lendo(const Lendo&) = delete;
    Lendo& operator=(const Lendo&) = delete;

  private:
    TExchange& ex_;
  };

  TExchangeWindow& w_;
  int depth_ = 0;
  int reservas_ = 0;  // a Reserva lives
  bool vez_ = false;  // its holder's turn
  bool lendo_ = false;
  bool picturesVisible_ = false;
};
