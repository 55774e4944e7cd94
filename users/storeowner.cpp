/*
 * Connects the user module to the main program through two replaceable hooks, the message box and
 * the online connection test, and builds fmAutCad at start-up. ConTest needs UsersConTestOnline
 * set first. CriaFmAutCad gathers the settings errors and the identity-import refusals into one
 * warning box.
 */
#include "users/storeowner.h"

#include "users/settings.h"
#include "vcl/forms.h"

using vcl::AnsiString;
using vcl::Application;

TMostraMsgFn UsersMostraMsg = [](vcl::TForm*, const AnsiString& titulo, const AnsiString& msg, int flags) {
  // Flags of 0 are shown as a plain OK box.
  return Application->MessageBox(msg, titulo, flags == 0 ? vcl::MB_OK : flags);
};

std::function<AnsiString(vcl::TForm*)> UsersConTestOnline;

void TfmAutCad::ConTest(vcl::TForm* owner) {
  if (!UsersConTestOnline) throw vcl::Exception("Falha!");
  const AnsiString t = UsersConTestOnline(owner);
  UsersMostraMsg(owner, "Teste de Conexão", t, 0);
}

void CriaFmAutCad() {
  fmAutCad = new TfmAutCad(Application, [](const AnsiString& msg) {
    Application->MessageBox(msg, Application->Title(), vcl::MB_OK);
    Application->Terminate();
  });
  // An unloaded form has already been reported through the callback above, so nothing is imported.
  if (!fmAutCad->Loaded()) return;
  // Settings errors come first, then the import's refusals; each line ends in CRLF in the box
  // text.
  std::vector<AnsiString> lines = EcfSettings().Errors;
  for (const auto& e : ImportIdentity(*fmAutCad, EcfSettings())) lines.push_back(e);
  if (lines.empty()) return;
  AnsiString text;
  for (const auto& l : lines) text += l + "\r\n";
  Application->MessageBox(text, Application->Title(), vcl::MB_OK | vcl::MB_ICONWARNING);
}
