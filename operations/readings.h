// The readings and exports pages: the reports menu (page 9), the X reading
// (901), the Z reduction (902), the fiscal-memory reading (903), the binary
// exports of the fiscal memory, the detail-tape memory and the TDM file
// (905) and the export of issued receipts as XML (906). Each Ok checks the
// page's choices and fields in order, says the first fault and sends nothing;
// otherwise it sends the command with the page disabled and, when the printer
// took it, returns to the menu.
#pragma once
#include "mainwin/host.h"
#include "vcl/comctrls.h"

// The name of a file the printer streams back: the serial number (made safe
// for a file name) + kind tag + the PC's date and time as "yyyymmdd_hhnnss"
// + extension.
vcl::AnsiString NomeArquivoRecebido(const vcl::AnsiString& ns, const char* tag, const char* ext,
                                    vcl::TDateTime quando);

class TLeituras : public TPageModule {
public:
  explicit TLeituras(TStationHost& host);

  // menu
  vcl::TBitBtn* btRelLX;
  vcl::TBitBtn* btRelRZ;
  vcl::TBitBtn* btRelLMF;
  vcl::TBitBtn* btRelBin;
  vcl::TBitBtn* btRelXML;
  vcl::TBitBtn* btRelKey;
  // X reading
  vcl::TRadioGroup* rgRelLXout;
  vcl::TBitBtn* btRelLXOk;
  // Z reduction
  vcl::TRadioGroup* rgRelRZtrans;
  vcl::TBitBtn* btRelRZOk;
  // fiscal-memory reading
  vcl::TRadioGroup* rgRelLMFout;
  vcl::TRadioGroup* rgRelLMFtipo;
  vcl::TComboBox* cbRelLMFmod;
  vcl::TEdit* edRelLMFini;
  vcl::TEdit* edRelLMFfim;
  vcl::TDateTimePicker* dtRelLMFini;
  vcl::TDateTimePicker* dtRelLMFfim;
  vcl::TBitBtn* btRelLMFOk;
  // binary exports
  vcl::TRadioButton* rbRelBinMF;
  vcl::TRadioButton* rbRelBinMFD;
  vcl::TRadioButton* rbRelBinTDM;
  vcl::TRadioButton* rbRelBinData;
  vcl::TRadioButton* rbRelBinCRZ;
  vcl::TRadioButton* rbRelBinCOO;
  vcl::TRadioButton* rbRelBinTotal;
  vcl::TDateTimePicker* dtRelBinDataIni;
  vcl::TDateTimePicker* dtRelBinDataFim;
  vcl::TEdit* edRelBinCRZIni;
  vcl::TEdit* edRelBinCRZFim;
  vcl::TEdit* edRelBinCOOIni;
  vcl::TEdit* edRelBinCOOFim;
  vcl::TLabel* lbRelBinMsg;
  vcl::TBitBtn* btRelBinOk;
  // XML export
  vcl::TRadioButton* rbRelXMLData;
  vcl::TRadioButton* rbRelXMLCOO;
  vcl::TRadioButton* rbRelXMLCCF;
  vcl::TRadioButton* rbRelXMLChave;
  vcl::TDateTimePicker* dtRelXMLDatini;
  vcl::TDateTimePicker* dtRelXMLDatfim;
  vcl::TEdit* edRelXMLCOOini;
  vcl::TEdit* edRelXMLCOOfim;
  vcl::TEdit* edRelXMLCCFini;
  vcl::TEdit* edRelXMLCCFfim;
  vcl::TEdit* edRelXMLChave;
  vcl::TLabel* lbRelXMLIni;
  vcl::TLabel* lbRelXMLFim;
  vcl::TLabel* lbRelXMLChave;
  vcl::TLabel* lbRelXMLMsg;
  vcl::TBitBtn* btRelXMLOk;

  void btRelLXOkClick(vcl::TObject* Sender);
  void btRelRZOkClick(vcl::TObject* Sender);
  void cbRelLMFmodChange(vcl::TObject* Sender);
  void btRelLMFOkClick(vcl::TObject* Sender);
  void SetExport(vcl::TObject* Sender);
  void btRelBinOkClick(vcl::TObject* Sender);
  void SetExportXML(vcl::TObject* Sender);
  void btRelXMLOkClick(vcl::TObject* Sender);

private:
  // Sends the command built on the link with the page disabled; on success
  // returns to the menu through Sender's Tag. arquivo: the answer into that
  // received file; empty: the answer discarded.
  void Envia(vcl::TObject* Sender, int tagPagina, const vcl::AnsiString& arquivo);
  void Erro(const char* texto);
  vcl::AnsiString NomeArquivo(const char* tag, const char* ext) const;
};
