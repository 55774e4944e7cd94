/*
 * Builds the shared parts of a configuration group page: title, column headers, the
 * Read/Copy/Clear/Ok/Cancel/Back buttons, read-only and editable field pairs, and removal marks. A
 * group module creates the structure with CriaEstruturaGrupo, places its fields, then calls
 * LigaGrupo, which wires the buttons and registers the group's operations with the flow under its
 * name. Read-only fields are drag sources and editable ones are drop targets, so single values can
 * be copied across. LeItem, EnviaTexto and RecarregaTabela each wrap one exchange with the printer
 * and report failure as false.
 */
#include "configuration/group.h"

using namespace vcl;
using mainwin::Fonte;

namespace {
// Background colours for read-only fields and for fields marked for removal.
constexpr TColor kSomenteLeitura = 14155775;
constexpr TColor kRemovido = 14342874;
}  // namespace

// True when the text holds a '|' or a NUL anywhere; empty text gives false.
bool TemSeparador(const AnsiString& texto) {
  return texto.find('|') != AnsiString::npos || texto.find('\0') != AnsiString::npos;
}

TBotoesGrupo TGrupoModulo::CriaEstruturaGrupo(TGroupBox* pagina, const char* sufixo,
                                              const AnsiString& titulo) {
  AnsiString s = sufixo;
  TLabel* t = Cria<TLabel>(pagina, ("lbConfig" + s + "Titulo").c_str(), 20, 24, 680, 18, titulo);
  Fonte(t, "Tahoma", 14, clNavy, fsBold);
  Cria<TLabel>(pagina, ("lbConfig" + s + "Atual").c_str(), 150, 50, 100, 14, "Atual");
  Cria<TLabel>(pagina, ("lbConfig" + s + "Alterar").c_str(), 430, 50, 100, 14, "Alterar");
  TBotoesGrupo b;
  b.Read = Cria<TBitBtn>(pagina, ("btConfig" + s + "read").c_str(), 20, 370, 100, 34, "Ler ECF");
  b.Copy = Cria<TBitBtn>(pagina, ("btConfig" + s + "copy").c_str(), 330, 370, 50, 34, ">>");
  b.Copy->SetHint("Copiar Todos");
  b.Copy->SetShowHint(true);
  b.Clear = Cria<TBitBtn>(pagina, ("btConfig" + s + "clear").c_str(), 390, 370, 90, 34, "Limpar");
  b.Ok = Cria<TBitBtn>(pagina, ("btConfig" + s + "Ok").c_str(), 500, 370, 90, 34, "Ok");
  b.Cancel = Cria<TBitBtn>(pagina, ("btConfig" + s + "Cancel").c_str(), 600, 370, 100, 34, "Cancelar");
  // Back sits where Cancel does and starts hidden; NavConfig swaps them for tree mode. Ok and
  // Cancel lead to the group menu (401) and Back leads to page 452.
  b.Back = Cria<TBitBtn>(pagina, ("btConfig" + s + "Back").c_str(), 600, 370, 100, 34, "Voltar");
  b.Ok->SetTag(401);
  b.Cancel->SetTag(401);
  b.Back->SetTag(452);
  b.Back->SetVisible(false);
  // Only Cancel is wired here; Read, Copy, Clear and Ok are wired in LigaGrupo.
  b.Cancel->OnClick = OnNavega();
  return b;
}

void TGrupoModulo::CriaCabecalhos(TGroupBox* pagina, const char* sufixo, int x0, int passo, int xAtual,
                                  int xAlterar, std::initializer_list<TCabecalhoColuna> colunas) {
  AnsiString s = sufixo;
  // Draws two header sets side by side, the second shifted by passo with "2" added to its label
  // names.
  for (int metade = 0; metade < 2; ++metade) {
    int x = x0 + metade * passo;
    AnsiString fim = metade ? "2" : "";
    auto Titulo = [&](const char* nome, int xt) {
      AnsiString n = "lbConfig" + s + nome;
      // The first half reuses the "Atual" and "Alterar" labels that CriaEstruturaGrupo made under
      // the same names (for example "lbConfigFINAtual") by moving them; the second half always
      // creates new ones.
      auto* lb = metade ? nullptr : dynamic_cast<TLabel*>(Dono()->FindComponent(n));
      if (lb)
        lb->SetBounds(x + xt, kTopoCabecalho, 60, 14);
      else
        Cria<TLabel>(pagina, (n + fim).c_str(), x + xt, kTopoCabecalho, 60, 14, nome);
    };
    Titulo("Atual", xAtual);
    Titulo("Alterar", xAlterar);
    for (const TCabecalhoColuna& c : colunas)
      Cria<TLabel>(pagina, (AnsiString(c.Lido ? "lbROConfig" : "lbConfig") + s + c.Nome + fim).c_str(),
                   x + c.X, kTopoColunas, c.Largura, 14, c.Texto);
  }
}

TEdit* TGrupoModulo::CriaLido(TGroupBox* pagina, const AnsiString& nome, int x, int y, int w, int h) {
  TEdit* e = Cria<TEdit>(pagina, nome.c_str(), x, y, w, h);
  e->SetReadOnly(true);
  e->SetColor(kSomenteLeitura);
  // Automatic drag makes each read-only field a source for ParaDragDrop on its editable twin.
  e->SetDragMode(TDragMode::dmAutomatic);
  e->OnChange = Bind(&host_, &TStationHost::SetHint);
  e->OnDragOver = Bind(&fluxo_, &TFluxoConfig::DeDragOver);
  return e;
}

TEdit* TGrupoModulo::CriaEditavel(TGroupBox* pagina, const AnsiString& nome, int x, int y, int w, int h) {
  TEdit* e = Cria<TEdit>(pagina, nome.c_str(), x, y, w, h);
  e->OnChange = Bind(&host_, &TStationHost::SetHint);
  e->OnDragOver = Bind(&fluxo_, &TFluxoConfig::ParaDragOver);
  e->OnDragDrop = Bind(&fluxo_, &TFluxoConfig::ParaDragDrop);
  return e;
}

TParCampos TGrupoModulo::CriaParCampos(TGroupBox* pagina, const char* nome, const AnsiString& rotulo,
                                       int maxLength, bool maiusculas, int top) {
  AnsiString n = nome;
  Cria<TLabel>(pagina, ("lb" + n).c_str(), 20, top + 3, 100, 14, rotulo);
  TParCampos c;
  // The names "edRO"+n and "ed"+n are what Gemeos pairs, so a value dragged from this read-only
  // field is accepted only by its own editable field.
  c.RO = CriaLido(pagina, "edRO" + n, 130, top, 260);
  c.RO->SetHeight(21);
  c.Ed = CriaEditavel(pagina, "ed" + n, 410, top, 260);
  c.Ed->SetHeight(21);
  c.Ed->SetMaxLength(maxLength);
  if (maiusculas) c.Ed->SetCharCase(TEditCharCase::ecUpperCase);
  return c;
}

void TGrupoModulo::LigaGrupo(const TBotoesGrupo& b, const char* nome, const AnsiString& titulo,
                             TGroupBox* pagina, TOperacoes op) {
  b.Read->OnClick = host_.On(op.Read);
  // Copy takes no sender, so it is wrapped to fit a click handler.
  b.Copy->OnClick = host_.On([copy = op.Copy](TObject*) { copy(); });
  b.Clear->OnClick = host_.On(op.ClearClick);
  AnsiString n = nome;
  TFluxoConfig* fluxo = &fluxo_;
  // Ok goes through ConfigOk by name, so the entry registered under that name when the click
  // happens is the one that runs.
  b.Ok->OnClick = host_.On([fluxo, n](TObject* s) { fluxo->ConfigOk(n, s); });
  TGrupoConfig g;
  g.Nome = nome;
  g.Titulo = titulo;
  g.Pagina = pagina;
  g.Read = std::move(op.Read);
  g.Copy = std::move(op.Copy);
  g.Validate = std::move(op.Validate);
  g.Load = std::move(op.Load);
  g.Clear = std::move(op.Clear);
  g.Ok = b.Ok;
  g.Cancel = b.Cancel;
  g.Back = b.Back;
  fluxo_.RegistraGrupo(std::move(g));
}

void TGrupoModulo::MostraRemocao(bool marcada, TEdit* ed, TImage* im, TLabel* lb) {
  // A marked field is disabled and tinted, and its image copies the shared marked or unmarked
  // picture.
  ed->SetEnabled(!marcada);
  ed->SetColor(marcada ? kRemovido : clWindow);
  if (lb) lb->SetEnabled(!marcada);
  im->Picture()->Assign((marcada ? fluxo_.imRemSim : fluxo_.imRemNao)->Picture());
}

void TGrupoModulo::CriaRemocao(TGroupBox* pagina, const AnsiString& sufixo, int i, int xCk, int xIm, int y,
                               TCheckBox*& ck, TImage*& im) {
  ck = Cria<TCheckBox>(pagina, ("ckConfig" + sufixo).c_str(), xCk, y, 16, 16);
  // The check box stays hidden and holds the state; the shared Tag i ties the check box and the
  // image to item i.
  ck->SetVisible(false);
  ck->SetTag(i);
  im = Cria<TImage>(pagina, ("imConfig" + sufixo).c_str(), xIm, y + 1, 16, 16);
  im->SetTag(i);
  im->Picture()->Assign(fluxo_.imRemNao->Picture());
}

// One read of group 26/0; a failed exchange or a missing field is a failure,
// never a value.
bool TGrupoModulo::LeItem(int grupo, int item, bool textoTodo, AnsiString& texto) {
  Ecf()->SetCmd(26, 0);
  Ecf()->AddParam(grupo);
  Ecf()->AddParam(item);
  try {
    // textoTodo takes the whole answer text, and otherwise only field 0.
    TResp r = textoTodo ? Troca().RetS() : Troca().RetResp(0);
    if (!r.Ok) return false;
    texto = r.Text;
    return true;
  } catch (const EStringListError&) {
    return false;
  }
}

bool TGrupoModulo::EnviaTexto(int comando, const AnsiString& texto) {
  Ecf()->SetCmd(uint8_t(comando), 0);
  Ecf()->AddParam(texto);
  // True only when the exchange returns kTrocaOk.
  return Troca().ExecCmd() == kTrocaOk;
}

void TGrupoModulo::MostraFalhas(const AnsiString& titulo, const AnsiString& falhas) {
  // Nothing is shown when there are no failures to report.
  if (!falhas.empty()) host_.Mostra(titulo, falhas, 0);
}

bool TGrupoModulo::RecarregaTabela(TTabelaEcf tabela, const AnsiString& nome) {
  if (host_.Carrega(tabela)) return true;
  // For example, the FIN group reports "Não leu 'F / I / N / FS / IS / NS'!".
  host_.Mostra("Erro ao ler Configuração", "Não leu '" + nome + "'!", 0);
  return false;
}
