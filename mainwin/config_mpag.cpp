// Configuration group: the 20 payment means and their CCD marks (position 1,
// "Dinheiro", is fixed).
#include "devlink/trace.h"
#include "mainwin/build.h"
#include "mainwin/config_page.h"
#include "mainwin/mainstation.h"
#include "mainwin/msgdialogs.h"

using namespace vcl;
using mainwin::Make;
using mainwin::Two;

namespace {
const char* const kTituloMPag = "Programação de Meios de Pagamento";
constexpr TColor kRemovido = 14342874;

void PoeCCD(TLabel* l, const AnsiString& texto) {
  l->SetCaption(texto);
  l->Font()->SetColor(texto == "Sim" ? clGreen : texto == "Não" ? clRed : clGray);
}

int LinhaDe(TObject* o) {
  auto* c = dynamic_cast<TComponent*>(o);
  return c ? c->Tag() : 0;
}
}  // namespace

void TfmMainStation::CriaPaginaMPag() {
  TBotoesGrupo b = CriaEstruturaGrupo(this, gbConfigMPag, "MPag", "Meios de Pagamento");
  static_cast<TControl*>(FindComponent("lbConfigMPagAtual"))->SetBounds(50, 52, 90, 14);
  static_cast<TControl*>(FindComponent("lbConfigMPagAlterar"))->SetBounds(200, 52, 90, 14);
  for (int i = 1; i <= 20; ++i) {
    int col = (i - 1) / 10, lin = (i - 1) % 10;
    int x = 14 + col * 352, y = 70 + lin * 28;
    Make<TLabel>(this, gbConfigMPag, ("lbConfigMPagN" + Two(i)).c_str(), x, y + 2, 22, 14, IntToStr(i) + ":");
    TLinhaMPag& l = TabMPag[i];
    l.RO = Make<TEdit>(this, gbConfigMPag, ("edROConfigMPag" + Two(i)).c_str(), x + 22, y, 110, 19);
    l.RO->SetTag(i);
    l.RO->SetReadOnly(true);
    l.RO->SetColor(14155775);
    l.RO->SetDragMode(TDragMode::dmAutomatic);
    l.RO->OnChange = Bind(this, &TfmMainStation::SetHint);
    l.RO->OnDragOver = Bind(this, &TfmMainStation::DeDragOver);
    l.LbRO = Make<TLabel>(this, gbConfigMPag, ("lbROConfigMPag" + Two(i)).c_str(), x + 136, y + 2, 28, 14, "");
    l.Ed = Make<TEdit>(this, gbConfigMPag, ("edConfigMPag" + Two(i)).c_str(), x + 170, y, 110, 19);
    l.Ed->SetTag(i);
    l.Ed->SetMaxLength(15);
    l.Ed->OnDragOver = Bind(this, &TfmMainStation::ParaDragOver);
    l.Lb = Make<TLabel>(this, gbConfigMPag, ("lbConfigMPag" + Two(i)).c_str(), x + 284, y + 2, 28, 14, "");
    l.Lb->SetTag(i);
    l.Lb->SetColor(clWindow);
    l.Lb->SetAutoSize(false);  // clickable even while it shows nothing
    l.Lb->SetBounds(x + 284, y + 2, 28, 14);
    l.Ck = Make<TCheckBox>(this, gbConfigMPag, ("ckConfigMPag" + Two(i)).c_str(), x + 314, y, 16, 16);
    l.Ck->SetVisible(false);
    l.Ck->SetTag(i);
    l.Im = Make<TImage>(this, gbConfigMPag, ("imConfigMPag" + Two(i)).c_str(), x + 318, y + 1, 16, 16);
    l.Im->SetTag(i);
    l.Im->Picture()->Assign(imRemNao->Picture());
    if (i == 1) continue;
    l.Ed->OnChange = Bind(this, &TfmMainStation::MPagChange);
    l.Ed->OnDragDrop = Bind(this, &TfmMainStation::ParaMPagDragDrop);
    l.Lb->SetVisible(false);
    l.Lb->OnClick = On(&TfmMainStation::MPagClick);
    l.Ck->OnClick = Bind(this, &TfmMainStation::ckConfigMPagRemClick);
    l.Im->OnClick = On(&TfmMainStation::imConfigMPagRemClick);
  }
  // Position 1 is fixed.
  TabMPag[1].Ed->SetText("Dinheiro");
  TabMPag[1].Ed->SetReadOnly(true);
  PoeCCD(TabMPag[1].Lb, "Não");

  b.Read->OnClick = On(&TfmMainStation::ConfigMPagRead);
  b.Copy->OnClick = On([](TfmMainStation* f) { f->ConfigMPagCopy(); });
  b.Clear->OnClick = On(&TfmMainStation::btConfigMPagclearClick);
  b.Ok->OnClick = On(&TfmMainStation::btConfigMPagOkClick);
  btConfigMPagOk = b.Ok;
  TGrupoConfig g;
  g.Nome = "MPag";
  g.Titulo = kTituloMPag;
  g.Pagina = gbConfigMPag;
  g.Read = [this](TObject* s) { ConfigMPagRead(s); };
  g.Copy = [this] { ConfigMPagCopy(); };
  g.Validate = [this](bool show) { return ConfigMPagValidate(show); };
  g.Load = [this] { return ConfigMPagLoad(); };
  g.Clear = [this] { ConfigMPagClear(); };
  g.Ok = b.Ok;
  g.Cancel = b.Cancel;
  g.Back = b.Back;
  RegistraGrupo(g);
}

void TfmMainStation::MPagChange(TObject* Sender) {
  int i = LinhaDe(Sender);
  if (i < 2 || i > 20) return;
  TabMPag[i].Ed->SetHint(TabMPag[i].Ed->Text());
  TabMPag[i].Lb->SetVisible(!Trim(TabMPag[i].Ed->Text()).empty());
}

void TfmMainStation::MPagClick(TObject* Sender) {
  int i = LinhaDe(Sender);
  if (i < 2 || i > 20 || TabMPag[i].Ed->Text().empty()) return;
  PoeCCD(TabMPag[i].Lb, TabMPag[i].Lb->Caption() == "Não" ? "Sim" : "Não");
}

void TfmMainStation::ParaMPagDragDrop(TObject* Sender, TObject* Source, int, int) {
  int i = LinhaDe(Sender);
  auto* origem = dynamic_cast<TControl*>(Source);
  if (i < 2 || i > 20 || !origem || origem->Text() == "Indisponível") return;
  TabMPag[i].Ed->SetText(TabMPag[i].RO->Text());
  PoeCCD(TabMPag[i].Lb, TabMPag[i].LbRO->Caption());
}

void TfmMainStation::imConfigMPagRemClick(TObject* Sender) {
  int i = LinhaDe(Sender);
  if (i < 2 || i > 20) return;
  TabMPag[i].Ck->SetChecked(!TabMPag[i].Ck->Checked());
}

void TfmMainStation::ckConfigMPagRemClick(TObject* Sender) {
  int i = LinhaDe(Sender);
  if (i < 2 || i > 20) return;
  bool marcada = TabMPag[i].Ck->Checked();
  TabMPag[i].Ed->SetEnabled(!marcada);
  TabMPag[i].Ed->SetColor(marcada ? kRemovido : clWindow);
  TabMPag[i].Lb->SetEnabled(!marcada);
  TabMPag[i].Im->Picture()->Assign((marcada ? imRemSim : imRemNao)->Picture());
}

void TfmMainStation::ConfigMPagRead(TObject*) {
  if (!CarregaMPag()) {
    fmMsg->Mostra(this, "Erro ao ler Configuração", "Não leu 'Meios de Pagamento'!", 0);
    return;
  }
  ConfigMPagClear();
  struct {
    TListaMPagGrupo* g;
    const char* ccd;
  } grupos[] = {{&ListaMPag.NaoVinculado, "Não"}, {&ListaMPag.Vinculado, "Sim"}};
  for (auto& x : grupos) {
    for (int k = 0; k < x.g->Indice.Count(); ++k) {
      int pos = 0;
      if (!IsStrictInt(x.g->Indice.Get(k)) || !TryStrToInt(x.g->Indice.Get(k), pos) || pos < 1 || pos > 20) {
        AppLog("ConfigMPagRead posicao fora da tabela: " + x.g->Indice.Get(k));
        continue;
      }
      TabMPag[pos].RO->SetText(x.g->Nome.Get(k));
      PoeCCD(TabMPag[pos].LbRO, x.ccd);
    }
  }
}

void TfmMainStation::ConfigMPagCopy() {
  for (int i = 2; i <= 20; ++i) {
    TabMPag[i].Ed->SetText(TabMPag[i].RO->Text());
    PoeCCD(TabMPag[i].Lb, TabMPag[i].LbRO->Caption());
  }
}

int TfmMainStation::ConfigMPagValidate(bool show) {
  if (!ValidaECF()) return kValidaErro;
  AnsiString brancos, semCCD, erros;
  bool mudou = false;
  for (int i = 2; i <= 20; ++i) {
    TLinhaMPag& l = TabMPag[i];
    bool marcada = l.Ck->Checked();
    AnsiString nome = marcada ? AnsiString(" ") : Trim(l.Ed->Text());
    AnsiString ccd = marcada ? AnsiString(" ") : l.Lb->Caption();
    AnsiString linha = "Meio de Pagamento " + IntToStr(i) + "\r\n";
    if (nome.empty()) {
      brancos += linha;
      continue;
    }
    if (TemSeparador(nome)) {
      erros += linha;
      continue;
    }
    if (nome != Trim(l.RO->Text()) || ccd != l.LbRO->Caption()) {
      mudou = true;
      if (ccd.empty()) semCCD += linha;
    }
  }
  if (!erros.empty()) {
    if (show) ConfigMsg(kTituloMPag, "Nome do Meio de Pagamento inválido:\r\n\r\n" + erros, 2);
    return kValidaErro;
  }
  if (!semCCD.empty()) {
    if (show) ConfigMsg(kTituloMPag, "Vínculo CCD não informado:\r\n\r\n" + semCCD, 2);
    return kValidaErro;
  }
  if (!mudou) {
    if (show) ConfigMsg(kTituloMPag, "Nenhum valor alterado", 1);
    return kValidaSemMudanca;
  }
  if (!brancos.empty()) {
    if (show) ConfigMsg(kTituloMPag, "Nome do Meio de Pagamento em branco:\r\n\r\n" + brancos, 1);
    return kValidaAvisos;
  }
  return kValidaOk;
}

bool TfmMainStation::ConfigMPagLoad() {
  for (int i = 2; i <= 20; ++i) {
    TLinhaMPag& l = TabMPag[i];
    bool marcada = l.Ck->Checked();
    AnsiString nome = marcada ? AnsiString(" ") : Trim(l.Ed->Text());
    AnsiString ccd = marcada ? AnsiString(" ") : l.Lb->Caption();
    if (nome.empty() || (nome == Trim(l.RO->Text()) && ccd == l.LbRO->Caption())) continue;
    ECFCmd->SetCmd(84, 0);
    ECFCmd->AddParam(IntToStr(i));
    ECFCmd->AddParam(nome);
    ECFCmd->AddParam(ccd == "Sim" ? "1" : "0");
    if (ExecCmd() != 0) return false;
  }
  return true;
}

void TfmMainStation::ConfigMPagClear() {
  for (int i = 1; i <= 20; ++i) {
    TabMPag[i].RO->SetText("");
    PoeCCD(TabMPag[i].LbRO, "");
  }
}

void TfmMainStation::btConfigMPagclearClick(TObject*) {
  for (int i = 2; i <= 20; ++i) {
    TabMPag[i].Ed->SetText("");
    PoeCCD(TabMPag[i].Lb, "");
    TabMPag[i].Ck->SetChecked(false);
  }
}

void TfmMainStation::btConfigMPagOkClick(TObject* Sender) { ConfigOk("MPag", Sender); }
