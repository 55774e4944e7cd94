// The intervention pages: the printer's operating state with its seven
// lamps (page 3), entering MIL and leaving MIT with an online authorisation,
// leaving MIL (confirmation, 304), and the printer's clock (301) with summer
// time in and out (confirmations 302 and 303).
#pragma once
#include <cstdint>

#include "mainwin/host.h"
#include "vcl/extctrls.h"

// The authorisation data of entering MIL (command 70): the serial number in
// bytes 1-20, the printer's clock plus 5 minutes as "DDMMYYYYhhmmss" in
// 21-34, the bytes 89, 90, 150, 151, 152 in 36-40.
void DadosAutorizacaoMIL(const vcl::AnsiString& ns, vcl::TDateTime relogio, uint8_t (&dados)[128]);
// ... of leaving MIT (72): the chosen date "DDMMYYYY", "|", the serial
// number, "|", the CRO without leading zeros and "|".
void DadosAutorizacaoMIT(const vcl::AnsiString& data, const vcl::AnsiString& ns, const vcl::AnsiString& cro,
                         uint8_t (&dados)[128]);
// The whole text as a number of decimal digits; raises EConvertError otherwise.
int RetInt(const vcl::AnsiString& texto);

class TIntervencao : public TPageModule {
public:
  explicit TIntervencao(TStationHost& host);

  static constexpr int kEstados = 7;
  vcl::TShape* shIntervencaoSt[kEstados];
  vcl::TLabel* lbIntervencaoSt[kEstados];
  vcl::TLabel* lbIntervencaoGrupo[3];  // "Operacional:", "Intervenção:", "Bloqueio:"
  vcl::TBitBtn* btIntervencaoConsultar;
  vcl::TBitBtn* btIntervencaoMILIn;
  vcl::TBitBtn* btIntervencaoMILout;
  vcl::TBitBtn* btIntervencaoRTC;
  vcl::TBitBtn* btIntervencaoMITout;
  vcl::TBitBtn* btIntervencaoMILoutOk;
  vcl::TBitBtn* btIntervencaoRTCGet;
  vcl::TBitBtn* btIntervencaoRTCSet;
  vcl::TBitBtn* btIntervencaoHVEnt;
  vcl::TBitBtn* btIntervencaoHVSai;
  vcl::TBitBtn* btIntervencaoHVEntOk;
  vcl::TBitBtn* btIntervencaoHVSaiOk;

  void btNavIntervencaoClick(vcl::TObject* Sender);
  void btIntervencaoConsultarClick(vcl::TObject* Sender);
  void btIntervencaoMILInClick(vcl::TObject* Sender);
  void btIntervencaoMILoutOkClick(vcl::TObject* Sender);
  void btIntervencaoMIToutClick(vcl::TObject* Sender);
  void btIntervencaoRTCGetClick(vcl::TObject* Sender);
  void btIntervencaoRTCSetClick(vcl::TObject* Sender);
  void btIntervencaoHVEntOkClick(vcl::TObject* Sender);
  void btIntervencaoHVSaiOkClick(vcl::TObject* Sender);

private:
  bool LeRelogio(_stRelogio& rel);
  bool Relogio(const char* titulo, _stRelogio& rel);
  void ExecutaNaPagina();
  void ApagaLampadas();
  void HabilitaAcoes(bool on);
  void Verao(const char* valor, vcl::TGroupBox* confirmacao);
};
