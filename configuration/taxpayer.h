// Configuration group: the taxpayer's data (CNPJ / IE / IM) (page 407): the
// printer's user, its registrations, state, municipality and which
// documents the printer may print. Its fields are not typed: they come from
// the printer (">>" or dragging) or from a taxpayer record of the local
// store ("..."). The group always programs everything, and only with an
// online authorisation.
#pragma once
#include <cstdint>

#include "configuration/group.h"
#include "vcl/mask.h"

// The 128 bytes of the authorisation data of command 95: the serial number
// in bytes 1-20, the day after the printer's date as "DDMMYYYY" in 21-28,
// the parameters, each followed by "|", from byte 29 (what fits).
void DadosAutorizacaoUsuario(const vcl::AnsiString& ns, vcl::TDateTime dataEcf,
                             std::initializer_list<vcl::AnsiString> params, uint8_t (&dados)[128]);

class TConfigUser : public TGrupoModulo {
public:
  TConfigUser(TStationHost& host, TFluxoConfig& fluxo);

  vcl::TEdit* edROConfigUserCNPJ;
  vcl::TMaskEdit* meConfigUserCNPJ;
  vcl::TBitBtn* btConfigUserLoad;
  vcl::TEdit *edROConfigUserIE, *edConfigUserIE, *edROConfigUserIM, *edConfigUserIM;
  vcl::TEdit *edROConfigUserUF, *edConfigUserUF, *edROConfigUserMun, *edConfigUserMun;
  vcl::TPanel* pnROConfigUserPrint;
  vcl::TLabel* lbROConfigUserPrint[3];
  vcl::TShape* shROConfigUserPrint;
  vcl::TRadioGroup* rgConfigUserPrint;

  void ConfigUserRead(vcl::TObject* Sender);
  void ConfigUserCopy();
  int ConfigUserValidate(bool show);
  bool ConfigUserLoad();
  void ConfigUserClear();
  void btConfigUserclearClick(vcl::TObject* Sender);
  void btConfigUserLoadClick(vcl::TObject* Sender);

private:
  void MostraImpressao(int item);  // -1: none read
  void ConfigUserCopyCnpj();
};
