/*
 * Builds the shared parts of every configuration group page: the title and column headings, the
 * six standard buttons, and labelled pairs of a read-only field beside an editable one. Control
 * names are made from the suffix or name passed in, so every page's controls follow the same
 * pattern and can be found by name. CriaEstruturaGrupo makes the buttons and binds only Cancel.
 * LigaGrupo must then be given those buttons to bind the rest to the page's methods and to
 * register the group, with callbacks that capture the window, with the window. TemSeparador and
 * MostraRemocao are shared checks and display steps used by the pages' own code.
 */
#include "mainwin/config_page.h"

#include "mainwin/build.h"
#include "mainwin/mainstation.h"

using namespace vcl;
using mainwin::Fonte;
using mainwin::Make;

namespace {
// Background colours given as raw TColor values: one for read-only fields, one for rows marked for
// removal.
constexpr TColor kSomenteLeitura = 14155775;
constexpr TColor kRemovido = 14342874;
}

// Names are built as prefix + suffix + role, so the suffix "RG" yields lbConfigRGTitulo,
// btConfigRGread, btConfigRGOk and so on; pages later find their controls with FindComponent using
// these names.
TBotoesGrupo CriaEstruturaGrupo(TfmMainStation* fm, TGroupBox* pagina, const char* sufixo,
                                const AnsiString& titulo) {
  AnsiString s = sufixo;
  TLabel* t = Make<TLabel>(fm, pagina, ("lbConfig" + s + "Titulo").c_str(), 20, 24, 680, 18, titulo);
  Fonte(t, "Tahoma", 14, clNavy, fsBold);
  Make<TLabel>(fm, pagina, ("lbConfig" + s + "Atual").c_str(), 150, 50, 100, 14, "Atual");
  Make<TLabel>(fm, pagina, ("lbConfig" + s + "Alterar").c_str(), 430, 50, 100, 14, "Alterar");
  TBotoesGrupo b;
  b.Read = Make<TBitBtn>(fm, pagina, ("btConfig" + s + "read").c_str(), 20, 370, 100, 34, "Ler ECF");
  b.Copy = Make<TBitBtn>(fm, pagina, ("btConfig" + s + "copy").c_str(), 330, 370, 50, 34, ">>");
  b.Copy->SetHint("Copiar Todos");
  b.Copy->SetShowHint(true);
  b.Clear = Make<TBitBtn>(fm, pagina, ("btConfig" + s + "clear").c_str(), 390, 370, 90, 34, "Limpar");
  b.Ok = Make<TBitBtn>(fm, pagina, ("btConfig" + s + "Ok").c_str(), 500, 370, 90, 34, "Ok");
  b.Cancel = Make<TBitBtn>(fm, pagina, ("btConfig" + s + "Cancel").c_str(), 600, 370, 100, 34, "Cancelar");
  // Back takes exactly Cancel's bounds and starts hidden, so only one of the two shows in that
  // place at a time.
  b.Back = Make<TBitBtn>(fm, pagina, ("btConfig" + s + "Back").c_str(), 600, 370, 100, 34, "Voltar");
  b.Ok->SetTag(401);
  b.Cancel->SetTag(401);
  b.Back->SetTag(452);
  b.Back->SetVisible(false);
  // Cancel is the only button bound here; Read, Copy, Clear and Ok get their handlers later in
  // LigaGrupo.
  b.Cancel->OnClick = fm->On(&TfmMainStation::Navega);
  return b;
}

// The read-only field is a drag source on the left (x 130) and the editable field a drop target on
// the right (x 410), on the same row; the label sits 3 pixels lower so its text lines up with the
// fields.
TParCampos CriaParCampos(TfmMainStation* fm, TGroupBox* pagina, const char* nome,
                         const AnsiString& rotulo, int maxLength, bool maiusculas, int top) {
  AnsiString n = nome;
  Make<TLabel>(fm, pagina, ("lb" + n).c_str(), 20, top + 3, 100, 14, rotulo);
  TParCampos c;
  // The read-only side is filled by the page's read and can only be dragged from, never typed
  // into.
  c.RO = Make<TEdit>(fm, pagina, ("edRO" + n).c_str(), 130, top, 260, 21);
  c.RO->SetReadOnly(true);
  c.RO->SetColor(kSomenteLeitura);
  c.RO->SetDragMode(TDragMode::dmAutomatic);
  c.RO->OnChange = Bind(fm, &TfmMainStation::SetHint);
  c.RO->OnDragOver = Bind(fm, &TfmMainStation::DeDragOver);
  c.Ed = Make<TEdit>(fm, pagina, ("ed" + n).c_str(), 410, top, 260, 21);
  // maxLength limits what can be typed; maiusculas makes the edit upper-case what is typed.
  c.Ed->SetMaxLength(maxLength);
  if (maiusculas) c.Ed->SetCharCase(TEditCharCase::ecUpperCase);
  c.Ed->OnChange = Bind(fm, &TfmMainStation::SetHint);
  c.Ed->OnDragOver = Bind(fm, &TfmMainStation::ParaDragOver);
  c.Ed->OnDragDrop = Bind(fm, &TfmMainStation::ParaDragDrop);
  return c;
}

// Returns true when '|' or a zero byte appears anywhere, for example "A|B"; an empty text has
// neither and returns false.
bool TemSeparador(const AnsiString& texto) {
  return texto.find('|') != AnsiString::npos || texto.find('\0') != AnsiString::npos;
}

void LigaGrupo(TfmMainStation* fm, const TBotoesGrupo& b, const char* nome, const AnsiString& titulo,
               TGroupBox* pagina, const TMetodosGrupo& m) {
  b.Read->OnClick = fm->On(m.Read);
  // The page's Copy method takes no sender, so the click is wrapped in a lambda that drops it.
  b.Copy->OnClick = fm->On([copy = m.Copy](TfmMainStation* f) { (f->*copy)(); });
  b.Clear->OnClick = fm->On(m.ClearClick);
  b.Ok->OnClick = fm->On(m.OkClick);
  TGrupoConfig g;
  g.Nome = nome;
  g.Titulo = titulo;
  g.Pagina = pagina;
  // Each lambda captures fm together with the member pointer, so the configuration flow can call a
  // page's methods through g without knowing which page it is.
  g.Read = [fm, f = m.Read](TObject* s) { (fm->*f)(s); };
  g.Copy = [fm, f = m.Copy] { (fm->*f)(); };
  g.Validate = [fm, f = m.Validate](bool show) { return (fm->*f)(show); };
  g.Load = [fm, f = m.Load] { return (fm->*f)(); };
  g.Clear = [fm, f = m.Clear] { (fm->*f)(); };
  g.Ok = b.Ok;
  g.Cancel = b.Cancel;
  g.Back = b.Back;
  fm->RegistraGrupo(g);
}

// Disables the edit and gives it the removed colour while marked; lb is optional and only touched
// when given; the picture is copied from the window's imRemSim or imRemNao template image.
void MostraRemocao(TfmMainStation* fm, bool marcada, TEdit* ed, TImage* im, TLabel* lb) {
  ed->SetEnabled(!marcada);
  ed->SetColor(marcada ? kRemovido : clWindow);
  if (lb) lb->SetEnabled(!marcada);
  im->Picture()->Assign((marcada ? fm->imRemSim : fm->imRemNao)->Picture());
}
