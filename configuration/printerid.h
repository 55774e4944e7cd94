// Configuration groups of the printer itself: identification (maker, model,
// type, serial numbers; page 402) and the authorised documents (403).
#pragma once
#include "configuration/group.h"
#include "vcl/comctrls.h"

class TConfigNS : public TGrupoModulo {
public:
  TConfigNS(TStationHost& host, TFluxoConfig& fluxo);

  // Each value has two edits: the edRO one shows what the printer answered on a read, and the
  // other holds the value the user may program.
  vcl::TEdit *edROConfigNSMarca, *edConfigNSMarca, *edROConfigNSModelo, *edConfigNSModelo;
  vcl::TEdit *edROConfigNSTipoECF, *edConfigNSTipoECF, *edROConfigNSMF, *edConfigNSMF;
  vcl::TEdit *edROConfigNSMFD, *edConfigNSMFD;
  vcl::TEdit *edROConfigDocCOO, *edConfigDocCOO, *edROConfigDocDatIni, *edROConfigDocHorIni;
  vcl::TEdit *edROConfigDocDatFim, *edROConfigDocHorFim;
  // The pickers take the dates and times of the authorised-documents window. The read leaves their
  // edRO fields showing "Indisponível".
  vcl::TDateTimePicker *dtConfigDocDatIni, *dtConfigDocHorIni, *dtConfigDocDatFim, *dtConfigDocHorFim;

  void ConfigNSRead(vcl::TObject* Sender);
  void ConfigNSCopy();
  // Returns one of the kValida codes. With show true, a refusal is also reported in a message box.
  int ConfigNSValidate(bool show);
  bool ConfigNSLoad();
  void ConfigNSClear();
  void btConfigNSclearClick(vcl::TObject* Sender);
  void ConfigDocRead(vcl::TObject* Sender);
  void ConfigDocCopy(vcl::TObject* Sender);
  // With show true this also reads the printer's clock. A refused clock read makes it return
  // kValidaErro.
  int ConfigDocValidate(bool show);
  void btConfigDocclearClick(vcl::TObject* Sender);
};
