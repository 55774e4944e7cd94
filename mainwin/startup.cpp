#include "mainwin/startup.h"

#include "devlink/helpers.h"
#include "devlink/trace.h"
#include "mainwin/formregistry.h"
#include "mainwin/mainstation.h"
#include "mainwin/msgdialogs.h"
#include "mainwin/rtfeditor.h"
#include "mainwin/shells.h"

using namespace vcl;

void LigaCamadaJanelas() {
  SetPumpMessagesHook([] { vcl::PumpMessages(); });
  SetPlainMessageHook([](const AnsiString& text) {
    if (Application) Application->MessageBox(text, Application->Title(), MB_OK);
  });
}

namespace {
struct TFormaInicial {
  const char* nome;
  void (*propria)();  // the form built here; null when another part registers it
};
const TFormaInicial kOrdem[] = {
    {"fmAutCad", nullptr},
    {"fmVelOnlineConfig", [] { Application->CreateForm(fmVelOnlineConfig); }},
    {"fmSenhaOnline", nullptr},
    {"fmSenhaConfirma", nullptr},
    {"fmConsultaUsr", nullptr},
    {"fmGravaUsr", nullptr},
    {"fmMsg", [] { Application->CreateForm(fmMsg); }},
    {"fmMsg2", [] { Application->CreateForm(fmMsg2); }},
    {"fmPath", [] { Application->CreateForm(fmPath); }},
    {"fmRTC", [] { Application->CreateForm(fmRTC); }},
    {"fmRTFeditor", [] { Application->CreateForm(fmRTFeditor); }},
    {"fmTabelas", nullptr},
    {"fmCommandStation", [] { Application->CreateForm(fmCommandStation); }},
    {"fmKeyEditor", [] { Application->CreateForm(fmKeyEditor); }},
};
}  // namespace

void CriaFormularios() {
  Application->CreateForm(fmMainStation);
  for (const TFormaInicial& f : kOrdem) {
    if (mainwin::CreateRegisteredForm(f.nome)) continue;
    if (f.propria)
      f.propria();
    else
      AppLog(AnsiString("Janela ausente: ") + f.nome);
  }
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
  Application->DestroyForms();
  return 0;
}

int MostraMsgEstacao(TForm* owner, const AnsiString& titulo, const AnsiString& texto, int flags) {
  if (fmMsg) return fmMsg->Mostra(owner, titulo, texto, flags);
  return Application->MessageBox(texto, titulo, flags == 0 ? MB_OK : flags);
}
