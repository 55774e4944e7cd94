// The online page (page 15): consultations and requests to the online
// service for a printer, the release at the tax authority (a conversation the
// service directs, in which the station reads the printer's public key and
// streams an X reading to it), the connection test of the menus, and the
// authorisation requests (GetAD) of the commands that need one.
//
// Every online operation holds the link (TExchange::Reserva) from its start
// to its end: no other exchange, handler, status poll or "Desconectar" runs
// meanwhile, and the port the release opened for its reading stays open
// until the release closes it.
#pragma once
#include <cstdint>

#include "mainwin/host.h"
#include "users/store.h"
#include "vcl/mask.h"

class TOnline : public TPageModule {
public:
  explicit TOnline(TStationHost& host);
  ~TOnline() override;
  void Navegou(bool conectado) override;
  void Conectou() override;
  void IdentidadeMudou() override;
  void FechamentoPedido() override;

  // 0 granted (the text in autorizacao), 1 refused or failed (shown), 2
  // cancelled without a word (the login dialog, or the main window's close).
  int GetAD(uint8_t comando, const uint8_t* dados, vcl::AnsiString& autorizacao);
  int GetRespOnline();

  void bt0AutTestClick(vcl::TObject* Sender);
  void btOnlineGoClick(vcl::TObject* Sender);
  void cbOnlineServicoChange(vcl::TObject* Sender);
  void edROOnlineUsrChange(vcl::TObject* Sender);
  void btOnlineUsrClick(vcl::TObject* Sender);

  uint8_t OnlineReq[4096] = {};
  int OnlineReqLen = 0;
  vcl::AnsiString OnlineResp;  // at most 256 characters
  _stUsr UsrAtual{};

  vcl::TBitBtn* btOnlineGoConsulta;
  vcl::TBitBtn* btOnlineGoSolicita;
  vcl::TLabel* lbOnlineGoSolicita;
  vcl::TMaskEdit* meOnlineECF;
  vcl::TEdit* edROOnlineECF;
  vcl::TComboBox* cbOnlineServico;
  vcl::TLabel* lbOnlineUsr;
  vcl::TEdit* edROOnlineUsr;
  vcl::TBitBtn* btOnlineUsr;
  vcl::TEdit* edROOnlineSt;
  vcl::TEdit* edROOnlineDH;
  vcl::TCheckBox* ckOnlineUsrPsw;
  vcl::TBitBtn* btOnlineBack;

private:
  void MostraResposta(const vcl::AnsiString& texto);  // time and message into the result fields
  void Liberacao(const vcl::AnsiString& ns);
  void AtualizaHabilitacao();
};
