// Configuration group: the 30 non-fiscal totalizers and their direction
// (positions 1, "Fundo de Troco", and 2, "Sangria", are fixed).
#include "devlink/trace.h"
#include "mainwin/build.h"
#include "mainwin/config_page.h"
#include "mainwin/mainstation.h"
#include "mainwin/msgdialogs.h"

using namespace vcl;
using mainwin::Make;
using mainwin::Two;

namespace {
const char* const kTituloTotNF = "Registradores de Operações Não-Fiscais";
constexpr TColor kRemovido = 14342874;

void PoeDirecao(TLabel* l, const AnsiString& texto) {
  l->SetCaption(texto);
  l->Font()->SetColor(texto == "Entrada" ? clPurple : texto == "Saída" ? clBlue : clGray);
}

int LinhaDe(TObject* o) {
  auto* c = dynamic_cast<TComponent*>(o);
  return c ? c->Tag() : 0;
}

AnsiString Primeira(const AnsiString& s) { return s.substr(0, 1); }
}  // namespace

void TfmMainStation::CriaPaginaTotNF() {
  TBotoesGrupo b = CriaEstruturaGrupo(this, gbConfigTotNF, "TotNF", kTituloTotNF);
  static_cast<TControl*>(FindComponent("lbConfigTotNFAtual"))->SetBounds(50, 52, 90, 14);
  static_cast<TControl*>(FindComponent("lbConfigTotNFAlterar"))->SetBounds(200, 52, 90, 14);
  for (int i = 1; i <= 30; ++i) {
    int col = (i - 1) / 15, lin = (i - 1) % 15;
    int x = 14 + col * 352, y = 70 + lin * 20;
    Make<TLabel>(this, gbConfigTotNF, ("lbConfigTotNFN" + Two(i)).c_str(), x, y + 2, 22, 14, IntToStr(i) + ":");
    TLinhaMPag& l = TabTotNF[i];
    l.RO = Make<TEdit>(this, gbConfigTotNF, ("edROConfigTotNF" + Two(i)).c_str(), x + 22, y, 100, 19);
    l.RO->SetTag(i);
    l.RO->SetReadOnly(true);
    l.RO->SetColor(14155775);
    l.RO->SetDragMode(TDragMode::dmAutomatic);
    l.RO->OnChange = Bind(this, &TfmMainStation::SetHint);
    l.RO->OnDragOver = Bind(this, &TfmMainStation::DeDragOver);
    l.LbRO = Make<TLabel>(this, gbConfigTotNF, ("lbROConfigTotNF" + Two(i)).c_str(), x + 126, y + 2, 40, 14, "");
    l.Ed = Make<TEdit>(this, gbConfigTotNF, ("edConfigTotNF" + Two(i)).c_str(), x + 170, y, 100, 19);
    l.Ed->SetTag(i);
    l.Ed->SetMaxLength(15);
    l.Ed->OnDragOver = Bind(this, &TfmMainStation::ParaDragOver);
    l.Lb = Make<TLabel>(this, gbConfigTotNF, ("lbConfigTotNF" + Two(i)).c_str(), x + 274, y + 2, 40, 14, "");
    l.Lb->SetTag(i);
    l.Lb->SetColor(clWindow);
    l.Lb->SetAutoSize(false);  // clickable even while it shows nothing
    l.Lb->SetBounds(x + 274, y + 2, 40, 14);
    l.Ck = Make<TCheckBox>(this, gbConfigTotNF, ("ckConfigTotNF" + Two(i)).c_str(), x + 316, y, 16, 16);
    l.Ck->SetVisible(false);
    l.Ck->SetTag(i);
    l.Im = Make<TImage>(this, gbConfigTotNF, ("imConfigTotNF" + Two(i)).c_str(), x + 318, y + 1, 16, 16);
    l.Im->SetTag(i);
    l.Im->Picture()->Assign(imRemNao->Picture());
    if (i <= 2) continue;
    l.Ed->OnChange = Bind(this, &TfmMainStation::TotNFChange);
    l.Ed->OnDragDrop = Bind(this, &TfmMainStation::ParaTotNFDragDrop);
    l.Lb->SetVisible(false);
    l.Lb->OnClick = On(&TfmMainStation::TotNFClick);
    l.Ck->OnClick = Bind(this, &TfmMainStation::ckConfigTotNFRemClick);
    l.Im->OnClick = On(&TfmMainStation::imConfigTotNFRemClick);
  }
  // Positions 1 and 2 are fixed.
  TabTotNF[1].Ed->SetText("Fundo de Troco");
  TabTotNF[2].Ed->SetText("Sangria");
  TabTotNF[1].Ed->SetReadOnly(true);
  TabTotNF[2].Ed->SetReadOnly(true);
  PoeDirecao(TabTotNF[1].Lb, "Entrada");
  PoeDirecao(TabTotNF[2].Lb, "Saída");

  b.Read->OnClick = On(&TfmMainStation::ConfigTotNFRead);
  b.Copy->OnClick = On([](TfmMainStation* f) { f->ConfigTotNFCopy(); });
  b.Clear->OnClick = On(&TfmMainStation::btConfigTotNFclearClick);
  b.Ok->OnClick = On(&TfmMainStation::btConfigTotNFOkClick);
  btConfigTotNFOk = b.Ok;
  TGrupoConfig g;
  g.Nome = "TotNF";
  g.Titulo = kTituloTotNF;
  g.Pagina = gbConfigTotNF;
  g.Read = [this](TObject* s) { ConfigTotNFRead(s); };
  g.Copy = [this] { ConfigTotNFCopy(); };
  g.Validate = [this](bool show) { return ConfigTotNFValidate(show); };
  g.Load = [this] { return ConfigTotNFLoad(); };
  g.Clear = [this] { ConfigTotNFClear(); };
  g.Ok = b.Ok;
  g.Cancel = b.Cancel;
  g.Back = b.Back;
  RegistraGrupo(g);
}

void TfmMainStation::TotNFChange(TObject* Sender) {
  int i = LinhaDe(Sender);
  if (i < 3 || i > 30) return;
  TabTotNF[i].Ed->SetHint(TabTotNF[i].Ed->Text());
  TabTotNF[i].Lb->SetVisible(!Trim(TabTotNF[i].Ed->Text()).empty());
}

void TfmMainStation::TotNFClick(TObject* Sender) {
  int i = LinhaDe(Sender);
  if (i < 3 || i > 30 || TabTotNF[i].Ed->Text().empty()) return;
  PoeDirecao(TabTotNF[i].Lb, TabTotNF[i].Lb->Caption() == "Entrada" ? "Saída" : "Entrada");
}

void TfmMainStation::ParaTotNFDragDrop(TObject* Sender, TObject* Source, int, int) {
  int i = LinhaDe(Sender);
  auto* origem = dynamic_cast<TControl*>(Source);
  if (i < 3 || i > 30 || !origem || origem->Text() == "Indisponível") return;
  TabTotNF[i].Ed->SetText(TabTotNF[i].RO->Text());
  PoeDirecao(TabTotNF[i].Lb, TabTotNF[i].LbRO->Caption());
}

void TfmMainStation::imConfigTotNFRemClick(TObject* Sender) {
  int i = LinhaDe(Sender);
  if (i < 3 || i > 30) return;
  TabTotNF[i].Ck->SetChecked(!TabTotNF[i].Ck->Checked());
}

void TfmMainStation::ckConfigTotNFRemClick(TObject* Sender) {
  int i = LinhaDe(Sender);
  if (i < 3 || i > 30) return;
  bool marcada = TabTotNF[i].Ck->Checked();
  TabTotNF[i].Ed->SetEnabled(!marcada);
  TabTotNF[i].Ed->SetColor(marcada ? kRemovido : clWindow);
  TabTotNF[i].Lb->SetEnabled(!marcada);
  TabTotNF[i].Im->Picture()->Assign((marcada ? imRemSim : imRemNao)->Picture());
}

void TfmMainStation::ConfigTotNFRead(TObject*) {
  if (!CarregaTotNF()) {
    fmMsg->Mostra(this, "Erro ao ler Configuração", "Não leu 'Totalizadores Não-Fiscais'!", 0);
    return;
  }
  ConfigTotNFClear();
  for (int k = 0; k < ListaTotNF.Indice.Count(); ++k) {
    int pos = 0;
    if (!IsStrictInt(ListaTotNF.Indice.Get(k)) || !TryStrToInt(ListaTotNF.Indice.Get(k), pos) || pos < 1 ||
        pos > 30) {
      AppLog("ConfigTotNFRead posicao fora da tabela: " + ListaTotNF.Indice.Get(k));
      continue;
    }
    TabTotNF[pos].RO->SetText(ListaTotNF.Nome.Get(k));
    PoeDirecao(TabTotNF[pos].LbRO, ListaTotNF.Marca.Get(k) == "0" ? "Entrada" : "Saída");
  }
}

void TfmMainStation::ConfigTotNFCopy() {
  for (int i = 3; i <= 30; ++i) {
    TabTotNF[i].Ed->SetText(TabTotNF[i].RO->Text());
    PoeDirecao(TabTotNF[i].Lb, TabTotNF[i].LbRO->Caption());
  }
}

int TfmMainStation::ConfigTotNFValidate(bool show) {
  if (!ValidaECF()) return kValidaErro;
  AnsiString brancos, semDirecao, erros;
  bool mudou = false;
  for (int i = 3; i <= 30; ++i) {
    TLinhaMPag& l = TabTotNF[i];
    bool marcada = l.Ck->Checked();
    AnsiString nome = marcada ? AnsiString(" ") : Trim(l.Ed->Text());
    AnsiString direcao = marcada ? AnsiString(" ") : l.Lb->Caption();
    AnsiString linha = "Registrador Não-Fiscal " + IntToStr(i) + "\r\n";
    if (nome.empty()) {
      brancos += linha;
      continue;
    }
    if (TemSeparador(nome)) {
      erros += linha;
      continue;
    }
    if (nome != Trim(l.RO->Text()) || direcao != l.LbRO->Caption()) {
      mudou = true;
      if (direcao.empty()) semDirecao += linha;
    }
  }
  if (!erros.empty()) {
    if (show) ConfigMsg(kTituloTotNF, "Nome do Registrador Não-Fiscal inválido:\r\n\r\n" + erros, 2);
    return kValidaErro;
  }
  if (!semDirecao.empty()) {
    if (show) ConfigMsg(kTituloTotNF, "Tipo Entrada/Saída não informado:\r\n\r\n" + semDirecao, 2);
    return kValidaErro;
  }
  if (!mudou) {
    if (show) ConfigMsg(kTituloTotNF, "Nenhum valor alterado", 1);
    return kValidaSemMudanca;
  }
  if (!brancos.empty()) {
    if (show) ConfigMsg(kTituloTotNF, "Nome do Registrador Não-Fiscal em branco:\r\n\r\n" + brancos, 1);
    return kValidaAvisos;
  }
  return kValidaOk;
}

bool TfmMainStation::ConfigTotNFLoad() {
  for (int i = 3; i <= 30; ++i) {
    TLinhaMPag& l = TabTotNF[i];
    bool marcada = l.Ck->Checked();
    AnsiString nome = marcada ? AnsiString(" ") : Trim(l.Ed->Text());
    AnsiString letra = marcada ? AnsiString("E") : Primeira(l.Lb->Caption());
    if (nome.empty() || (nome == Trim(l.RO->Text()) && letra == Primeira(l.LbRO->Caption()))) continue;
    ECFCmd->SetCmd(85, 0);
    ECFCmd->AddParam(IntToStr(i));
    ECFCmd->AddParam(nome);
    ECFCmd->AddParam(letra);
    if (ExecCmd() != 0) return false;
  }
  return true;
}

void TfmMainStation::ConfigTotNFClear() {
  for (int i = 1; i <= 30; ++i) {
    TabTotNF[i].RO->SetText("");
    PoeDirecao(TabTotNF[i].LbRO, "");
  }
}

void TfmMainStation::btConfigTotNFclearClick(TObject*) {
  for (int i = 3; i <= 30; ++i) {
    TabTotNF[i].Ed->SetText("");
    PoeDirecao(TabTotNF[i].Lb, "");
    TabTotNF[i].Ck->SetChecked(false);
  }
}

void TfmMainStation::btConfigTotNFOkClick(TObject* Sender) { ConfigOk("TotNF", Sender); }
