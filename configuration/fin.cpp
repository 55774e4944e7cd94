// Configuration group: the twelve F/I/N special registers (2 and 3 of each
// situation F, I, N, FS, IS, NS), switched on and off.
#include "configuration/fin.h"

using namespace vcl;

// Indexed by row number 1 to 12, with index 0 left empty so a row maps straight to its code; the
// constructor's row 2*s+1+r for situation FS (s=3) and register 3 (r=1) is 8, which gives "FS3".
const char* const CodigosFIN[13] = {"",    "F2",  "F3",  "I2",  "I3",  "N2", "N3",
                                    "FS2", "FS3", "IS2", "IS3", "NS2", "NS3"};

namespace {
const char* const kTituloFIN = "Programação de Totalizadores";
const char* const kSituacoes[6] = {"F", "I", "N", "FS", "IS", "NS"};

// Shared look for the state panels and the toggle buttons: the caption is the code plus the state,
// purple and bold when enabled, gray and regular when not.
void Aparencia(TControl* c, bool habilitado, const AnsiString& codigo) {
  c->SetCaption(codigo + (habilitado ? " Habilitado" : " Desabilitado"));
  c->Font()->SetColor(habilitado ? clPurple : clGray);
  c->Font()->SetStyle(habilitado ? TFontStyles(fsBold) : TFontStyles(0));
}
}  // namespace

TConfigFIN::TConfigFIN(TStationHost& host, TFluxoConfig& fluxo) : TGrupoModulo(host, fluxo) {
  TGroupBox* gbConfigFIN = Pagina(413);
  TBotoesGrupo b = CriaEstruturaGrupo(gbConfigFIN, "FIN", kTituloFIN);
  for (int s = 0; s < 6; ++s) {
    // Each situation takes a 40-pixel line starting at y=80; its label, its two panels (x 60 and
    // 210) and its two buttons (x 370 and 520) sit on that line.
    int y = 80 + s * 40;
    Cria<TLabel>(gbConfigFIN, (AnsiString("lbConfigFIN") + kSituacoes[s]).c_str(), 20, y + 6, 30, 14,
                 AnsiString(kSituacoes[s]) + ":");
    for (int r = 0; r < 2; ++r) {
      // r=0 is register 2 and r=1 is register 3, so the rows run F2, F3, I2 ... NS3, matching
      // CodigosFIN.
      int linha = 2 * s + 1 + r;
      AnsiString codigo = CodigosFIN[linha];
      TLinhaFIN& l = TabFIN[linha];
      l.RO = Cria<TPanel>(gbConfigFIN, ("pnROConfigFIN" + codigo).c_str(), 60 + r * 150, y, 140, 28);
      l.Bt = Cria<TSpeedButton>(gbConfigFIN, ("btConfigFIN" + codigo).c_str(), 370 + r * 150, y, 140, 28);
      // The Tag carries the row so ConfigBtFIN can find the code. A GroupIndex of its own with
      // AllowAllUp makes each button a lone toggle that can be released again.
      l.Bt->SetTag(linha);
      l.Bt->SetGroupIndex(100 + linha);
      l.Bt->SetAllowAllUp(true);
      l.Bt->OnClick = Bind(this, &TConfigFIN::ConfigBtFIN);
      // Gives each button its caption and look before any click.
      ConfigBtFIN(l.Bt);
    }
  }
  // The panels start in the disabled look, with Tag 0, until a read fills them.
  ConfigFINClear();
  LigaGrupo(b, "FIN", kTituloFIN, gbConfigFIN,
            {Op(&TConfigFIN::ConfigFINRead), Op(&TConfigFIN::ConfigFINCopy),
             Op(&TConfigFIN::ConfigFINValidate), Op(&TConfigFIN::ConfigFINLoad),
             Op(&TConfigFIN::ConfigFINClear), Op(&TConfigFIN::btConfigFINclearClick)});
}

// situacao is 1-based here (1=F ... 6=NS). Bit 2 of flags is register 2 and bit 4 is register 3:
// flags 6 enables both, and flags 4 enables only register 3. The panel Tag (1 or 0) is the enabled
// state that Copy, Validate and Load later compare against.
void TConfigFIN::SetConfigFIN(int situacao, int flags) {
  if (situacao < 1 || situacao > 6) return;
  for (int r = 0; r < 2; ++r) {
    // For example, situacao 2 (I) gives rows 3 and 4, which are I2 and I3.
    int linha = 2 * situacao - 1 + r;
    bool habilitado = (flags & (r == 0 ? 2 : 4)) != 0;
    TPanel* p = TabFIN[linha].RO;
    p->SetTag(habilitado ? 1 : 0);
    p->SetBevelInner(habilitado ? TBevelCut::bvNone : TBevelCut::bvRaised);
    p->SetBevelOuter(habilitado ? TBevelCut::bvNone : TBevelCut::bvRaised);
    p->SetBorderStyle(habilitado ? TBorderStyle::bsSingle : TBorderStyle::bsNone);
    Aparencia(p, habilitado, CodigosFIN[linha]);
  }
}

void TConfigFIN::ConfigBtFIN(TObject* Sender) {
  auto* b = dynamic_cast<TSpeedButton*>(Sender);
  // Senders that are not speed buttons, or whose Tag lies outside rows 1 to 12, are ignored.
  if (!b || b->Tag() < 1 || b->Tag() > 12) return;
  Aparencia(b, b->Down(), CodigosFIN[b->Tag()]);
}

// A failed read is no state of the registers: the panels keep what they
// showed, and the read says it failed as every group does.
void TConfigFIN::ConfigFINRead(TObject*) {
  if (!RecarregaTabela(TTabelaEcf::FIN, "F / I / N / FS / IS / NS")) return;
  // HabilitaFIN holds one mask per situation, indexed from 0, while SetConfigFIN counts situations
  // from 1.
  for (int i = 1; i <= 6; ++i) SetConfigFIN(i, HabilitaFIN[i - 1]);
}

void TConfigFIN::ConfigFINCopy() {
  for (int i = 1; i <= 12; ++i) {
    // The button is pressed exactly where the panel shows the register enabled.
    TabFIN[i].Bt->SetDown(TabFIN[i].RO->Tag() == 1);
    ConfigBtFIN(TabFIN[i].Bt);
  }
}

int TConfigFIN::ConfigFINValidate(bool show) {
  if (!host_.ValidaECF()) return kValidaErro;
  for (int i = 1; i <= 12; ++i)
    if (TabFIN[i].Bt->Down() != (TabFIN[i].RO->Tag() == 1)) return kValidaOk;
  if (show) host_.ConfigMsg(kTituloFIN, "Nenhum valor alterado", 1);
  return kValidaSemMudanca;
}

bool TConfigFIN::ConfigFINLoad() {
  struct {
    uint8_t comando;
    int registro;  // 2 or 3
    bool habilitar;
  } passos[] = {{82, 2, true}, {82, 3, true}, {83, 2, false}, {83, 3, false}};
  for (auto& p : passos) {
    AnsiString params[6];
    bool algum = false;
    for (int s = 0; s < 6; ++s) {
      // Register 2 is row 2s+1 and register 3 is row 2s+2 for the 0-based situation s.
      TLinhaFIN& l = TabFIN[2 * s + (p.registro == 2 ? 1 : 2)];
      bool habilitado = l.RO->Tag() == 1;
      // A situation joins a step only when its button asks for the step's state and the panel
      // shows the other one.
      if (l.Bt->Down() == p.habilitar && habilitado != p.habilitar) {
        // Parameters are positional, one per situation, with the others left empty. Enabling I2
        // alone puts "2" at position 1, which the test sees as "82:|2|||||".
        params[s] = IntToStr(p.registro);
        algum = true;
      }
    }
    if (!algum) continue;
    Ecf()->SetCmd(p.comando, 0);
    for (const AnsiString& t : params) Ecf()->AddParam(t);
    // The first refused command ends the load with false, and the remaining steps are not sent.
    if (Troca().ExecCmd() != kTrocaOk) return false;
  }
  return true;
}

void TConfigFIN::ConfigFINClear() {
  // A mask of 0 puts all twelve panels in the disabled state.
  for (int i = 1; i <= 6; ++i) SetConfigFIN(i, 0);
}

void TConfigFIN::btConfigFINclearClick(TObject*) {
  // Releases every button and leaves the panels as read.
  for (int i = 1; i <= 12; ++i) {
    TabFIN[i].Bt->SetDown(false);
    ConfigBtFIN(TabFIN[i].Bt);
  }
}
