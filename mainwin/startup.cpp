/*
 * Connects the device link's hooks to the window layer and builds the program in a fixed order:
 * first the main window, its page modules and the store owner, then the other forms.
 * ExecutaEstacao wraps initialisation, form creation and the message loop in one try block. An
 * exception from any of them is therefore shown, and the forms are still destroyed before it
 * returns 0.
 */
#include "mainwin/startup.h"

#include "configuration/cfe.h"
#include "configuration/cliche.h"
#include "configuration/fieldgroups.h"
#include "configuration/fin.h"
#include "configuration/flow.h"
#include "configuration/logo.h"
#include "configuration/nonfiscal.h"
#include "configuration/paymeans.h"
#include "configuration/printerid.h"
#include "configuration/printopts.h"
#include "configuration/reports.h"
#include "configuration/rtfeditor.h"
#include "configuration/server.h"
#include "configuration/taxpayer.h"
#include "configuration/taxrates.h"
#include "configuration/tree.h"
#include "devlink/helpers.h"
#include "devlink/trace.h"
#include "mainwin/mainstation.h"
#include "mainwin/msgdialogs.h"
#include "operations/clockdialog.h"
#include "operations/cmdeditor.h"
#include "operations/commands.h"
#include "operations/documents.h"
#include "operations/firmware.h"
#include "operations/intervention.h"
#include "operations/keyviewer.h"
#include "operations/management.h"
#include "operations/nonfiscal.h"
#include "operations/options.h"
#include "operations/readings.h"
#include "reftables/tabelas.h"
#include "users/consultausr.h"
#include "users/gravausr.h"
#include "users/onlinepage.h"
#include "users/onlinewindow.h"
#include "users/senhaonline.h"
#include "users/storeowner.h"

using namespace vcl;

void LigaCamadaJanelas() {
  // Pumping drains pending window messages. Both hooks are set after Initialize and before any
  // form exists.
  SetPumpMessagesHook([] { vcl::PumpMessages(); });
  SetPlainMessageHook([](const AnsiString& text) {
    // With no Application object the text is dropped. Otherwise the box is titled with the
    // application's title and offers only OK.
    if (Application) Application->MessageBox(text, Application->Title(), MB_OK);
  });
}

namespace {
// The page modules of the main window, each on the pages its feature owns.
// The configuration groups register with the flow in this order.
void CriaModulos(TfmMainStation& fm) {
  // The flow comes first because each configuration group and the tree take it. Adiciona returns
  // the new module.
  TFluxoConfig& fluxo = fm.Adiciona<TFluxoConfig>();
  fm.Adiciona<TConfigNS>(fluxo);
  fm.Adiciona<TConfigMoeda>(fluxo);
  fm.Adiciona<TConfigLoja>(fluxo);
  fm.Adiciona<TConfigOperador>(fluxo);
  fm.Adiciona<TConfigPAF>(fluxo);
  fm.Adiciona<TConfigAliq>(fluxo);
  fm.Adiciona<TConfigRG>(fluxo);
  fm.Adiciona<TConfigMPag>(fluxo);
  fm.Adiciona<TConfigTotNF>(fluxo);
  fm.Adiciona<TConfigFIN>(fluxo);
  fm.Adiciona<TConfigCliche>(fluxo);
  fm.Adiciona<TConfigUser>(fluxo);
  fm.Adiciona<TConfigServer>(fluxo);
  fm.Adiciona<TConfigOpt>(fluxo);
  fm.Adiciona<TConfigCFe>(fluxo);
  fm.Adiciona<TConfigLogo>(fluxo);
  fm.Adiciona<TArvoreConfig>(fluxo);
  // These modules take no flow.
  fm.Adiciona<TDocumentos>();
  fm.Adiciona<TNaoFiscal>();
  fm.Adiciona<TGerencia>();
  fm.Adiciona<TLeituras>();
  fm.Adiciona<TChaves>();
  fm.Adiciona<TFirmware>();
  fm.Adiciona<TIntervencao>();
  fm.Adiciona<TComandos>();
  fm.Adiciona<TOpcoes>();
  fm.Adiciona<TOnline>();
}

// The store owner lives as long as the main window, which frees it.
void CriaDonoDoArmazem() {
  CriaFmAutCad();
  // If either pointer is null, fmAutCad is left without the main window as its owner.
  if (fmAutCad && fmMainStation) fmMainStation->InsertComponent(fmAutCad);
}
}  // namespace

void CriaFormularios() {
  // CriaModulos dereferences fmMainStation, so this creation must come before it.
  Application->CreateForm(fmMainStation);
  CriaModulos(*fmMainStation);
  CriaDonoDoArmazem();
  Application->CreateForm(fmVelOnlineConfig);
  Application->CreateForm(fmSenhaOnline);
  Application->CreateForm(fmSenhaConfirma);
  Application->CreateForm(fmConsultaUsr);
  Application->CreateForm(fmGravaUsr);
  Application->CreateForm(fmMsg);
  Application->CreateForm(fmMsg2);
  Application->CreateForm(fmPath);
  Application->CreateForm(fmRTC);
  Application->CreateForm(fmRTFeditor);
  Application->CreateForm(fmTabelas);
  Application->CreateForm(fmCommandStation);
  Application->CreateForm(fmKeyEditor);
}

int ExecutaEstacao() {
  try {
    Application->Initialize();
    LigaCamadaJanelas();
    Application->SetTitle("Velqor Vimb QRV");
    CriaFormularios();
    Application->Run();
  } catch (const Exception& e) {
    Application->ShowException(e);
  } catch (...) {
    Application->ShowException(Exception("Core Error"));
  }
  // Reached after a normal end and after either catch, so the forms are destroyed in both cases
  // and the result is 0 either way.
  Application->DestroyForms();
  return 0;
}
