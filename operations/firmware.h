// The firmware and technical pages: the firmware menu (page 10), the load of
// a firmware image ("Software Básico", 1001), the memory dump and the
// default programming (1002), the sensors (1003), the remaining detail-tape
// memory (1004), the command-set version (11) and the restart (12). Every
// operation that makes the printer restart ends in the host's RebootVimb.
#pragma once
#include <cstdint>

#include "mainwin/host.h"
#include "vcl/dialogs.h"

// "MFD restante: " and the share with two decimals and a point.
vcl::AnsiString TextoMFDrest(double porcento);

class TFirmware : public TPageModule {
public:
  explicit TFirmware(TStationHost& host);

  static constexpr std::int64_t kTamanhoImagem = 8388608;  // 8 MiB
  static constexpr int kBloco = 8192;
  // The size a firmware image must have (a smaller one only in tests).
  std::int64_t TamanhoImagem = kTamanhoImagem;

  // menu
  vcl::TBitBtn* btFWSB;
  vcl::TBitBtn* btFWSen;
  vcl::TBitBtn* btFWMFDrest;
  // firmware load
  vcl::TLabel* lbSBfile;
  vcl::TEdit* edSBfile;
  vcl::TBitBtn* btSBload;
  vcl::TOpenDialog* odSB;
  // memory
  vcl::TBitBtn* btMFDexpo;
  vcl::TBitBtn* btMFDclear;
  // sensors and remaining detail-tape memory
  vcl::TLabel* lbSen;
  vcl::TLabel* lbMFDrest;
  // command-set version
  vcl::TEdit* edVerCmdVer;
  vcl::TEdit* edVerCmdFab;
  vcl::TBitBtn* btVerCmdConsultar;
  // restart
  vcl::TBitBtn* btRebootOk;

  void lbSBfileClick(vcl::TObject* Sender);
  void btSBloadSDKClick(vcl::TObject* Sender);
  void btFWMFDrestClick(vcl::TObject* Sender);
  void btFWSenClick(vcl::TObject* Sender);
  void btSenClick(vcl::TObject* Sender);
  void btMFDexpoClick(vcl::TObject* Sender);
  void btMFDclearClick(vcl::TObject* Sender);
  void btRebootOkClick(vcl::TObject* Sender);
  void btVerCmdConsultarClick(vcl::TObject* Sender);

private:
  // The load itself, with the port held open: null on success, else the
  // text of the step that failed.
  const char* SBloadN(const vcl::AnsiString& caminho, vcl::AnsiString& erro);
  // Runs one exchange of the load in the load's turn on the reserved link.
  template <class F>
  auto Vez(F f) {
    TExchange::Reserva::Vez vez(*reserva_);
    return f();
  }
  TExchange::Reserva* reserva_ = nullptr;
};
