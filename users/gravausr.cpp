/*
 * Builds the taxpayer-record dialog in code: three picture buttons, fifteen entries in the
 * record's field order, Ok and Cancelar. entries_[i] is the entry of record field i, so Limpa,
 * opening a stored record and ValidaUsr all work by index through UsrField and kUsrColumns. Mostra
 * sets Modo before showing, because ValidaUsr reads it to decide which rules apply. Save and Ok
 * both rebuild Usuario through ValidaUsr first; Save hands it to fmAutCad and keeps the dialog
 * open, while Ok closes it with mrOk.
 */
#include "users/gravausr.h"

#include <cstring>

#include "devlink/textcheck.h"
#include "users/consultausr.h"
#include "vcl/imaging.h"

using vcl::AnsiString;
using namespace vcl;

TfmGravaUsr* fmGravaUsr = nullptr;

namespace {

// The 16 x 16 pictures of the New, Open and Save buttons, one character a
// pixel; "." is the see-through colour (the bottom-left pixel's).
const char* const kGlyphNovo[16] = {
    "................", "...########.....", "...#wwwwww##....", "...#wwwwww#w#...",
    "...#wwwwww####..", "...#wwwwwwwww#..", "...#wwwwwwwww#..", "...#wwwwwwwww#..",
    "...#wwwwwwwww#..", "...#wwwwwwwww#..", "...#wwwwwwwww#..", "...#wwwwwwwww#..",
    "...#wwwwwwwww#..", "...#wwwwwwwww#..", "...###########..", "................",
};
const char* const kGlyphAbrir[16] = {
    "................", "................", "................", ".#####..........",
    "#yyyyy#.........", "#yyyyyy#######..", "#yyyyyyyyyyyyy#.", "#yyyyyyyyyyyyy#.",
    "#yyyyyyyyyyyyy#.", "#yyyyyyyyyyyyy#.", "#yyyyyyyyyyyyy#.", "#yyyyyyyyyyyyy#.",
    "#yyyyyyyyyyyyy#.", "###############.", "................", "................",
};
const char* const kGlyphSalvar[16] = {
    "................", ".##############.", ".#bbwwwwwwwwbb#.", ".#bbwwwwwwwwbb#.",
    ".#bbwwwwwwwwbb#.", ".#bbwwwwwwwwbb#.", ".#bbbbbbbbbbbb#.", ".#bbbbbbbbbbbb#.",
    ".#bbbggggggbbb#.", ".#bbbgg##ggbbb#.", ".#bbbgg##ggbbb#.", ".#bbbggggggbbb#.",
    ".#bbbggggggbbb#.", ".##############.", "................", "................",
};

// Each listed character gets its colour; the mapping is the same for all three glyphs.
void DrawGlyph(TPicture& pic, const char* const rows[16]) {
  DrawPixelRows(*pic.Bitmap(), rows, 16, 16,
                {{'#', RGB(64, 64, 64)},
                 {'w', RGB(255, 255, 255)},
                 {'y', RGB(240, 200, 80)},
                 {'b', RGB(40, 90, 170)},
                 {'g', RGB(200, 200, 200)}});
}

}  // namespace

TfmGravaUsr::TfmGravaUsr(TComponent* AOwner) : TForm(AOwner) {
  SetName("fmGravaUsr");
  SetCaption("Velqor Vimb QRV");
  SetBorderStyle(TBorderStyle::bsSingle);
  SetBorderIcons(0);
  SetPosition(TPosition::poScreenCenter);
  SetClientWidth(470);
  SetClientHeight(470);

  lbTitulo = new TLabel(this, this);
  lbTitulo->SetName("lbTitulo");
  lbTitulo->SetCaption("Informações do Usuário");
  lbTitulo->Font()->SetStyle(fsBold);
  lbTitulo->SetBounds(12, 10, 250, 16);

  // Flat buttons with a picture only; the hint names the action.
  auto speed = [this](const char* name, const char* hint, const char* const glyph[16], int i) {
    // The picture is owned by glyphs_[i] for the form's lifetime, and the button is given only a
    // pointer to it; i also places the button, at x = 12, 40 and 68.
    auto* b = new TSpeedButton(this, this);
    b->SetName(name);
    b->SetFlat(true);
    b->SetHint(hint);
    b->SetShowHint(true);
    glyphs_[i] = std::make_unique<TPicture>();
    DrawGlyph(*glyphs_[i], glyph);
    b->SetGlyph(glyphs_[i].get());
    b->SetBounds(12 + i * 28, 32, 26, 26);
    return b;
  };
  btGravaUsrNew = speed("btGravaUsrNew", "Novo", kGlyphNovo, 0);
  btGravaUsrOpen = speed("btGravaUsrOpen", "Abrir", kGlyphAbrir, 1);
  btGravaUsrSave = speed("btGravaUsrSave", "Salvar", kGlyphSalvar, 2);
  btGravaUsrNew->OnClick = Bind(this, &TfmGravaUsr::btGravaUsrNewClick);
  btGravaUsrOpen->OnClick = Bind(this, &TfmGravaUsr::btGravaUsrOpenClick);
  btGravaUsrSave->OnClick = Bind(this, &TfmGravaUsr::btGravaUsrSaveClick);

  // One row per entry, in the order of the record's fields.
  struct Row {
    const char* label;
    const char* name;
    const char* mask;  // null: a plain entry
    int maxLength;
    int width;
  };
  // The row order must match the field order that UsrField and kUsrColumns use. maxLength applies
  // only to plain entries; masked rows leave it 0.
  static const Row rows[15] = {
      {"CNPJ:", "meGravaUsrCNPJ", "99.999.999/9999-99;0;_", 0, 140},
      {"IE:", "edGravaUsrIE", nullptr, 20, 160},
      {"IM:", "edGravaUsrIM", nullptr, 20, 160},
      {"Razão Social:", "edGravaUsrRazaoSocial", nullptr, 40, 318},
      {"Nome Fantasia:", "edGravaUsrNomeFantasia", nullptr, 40, 318},
      {"Endereço:", "edGravaUsrEndereco", nullptr, 120, 318},
      {"No./Complemento:", "edGravaUsrComp", nullptr, 20, 160},
      {"Município:", "edGravaUsrCidade", nullptr, 40, 318},
      {"Cód.:", "edGravaUsrCodMun", nullptr, 3, 50},
      {"CEP:", "meGravaUsrCEP", "00000-000;0;_", 0, 90},
      {"UF:", "meGravaUsrUF", "LL;1;_", 0, 40},
      {"Telefone:", "meGravaUsrTel", "(00)#########;0; ", 0, 120},
      {"e-mail:", "edGravaUsrEmail", nullptr, 40, 318},
      {"Responsável - Nome:", "edGravaUsrRes", nullptr, 20, 160},
      {"Responsável - CPF:", "edGravaUsrResCPF", nullptr, 20, 160},
  };
  // Fifteen rows of 24 pixels from 68 end with top at 428, so the Ok and Cancelar buttons sit at
  // 436 to 464, inside the client height of 470.
  int top = 68;
  for (int i = 0; i < 15; ++i, top += 24) {
    auto* lb = new TLabel(this, this);
    lb->SetCaption(rows[i].label);
    lb->SetBounds(12, top + 3, 128, 16);
    TCustomEdit* e;
    if (rows[i].mask) {
      auto* me = new TMaskEdit(this, this);
      me->SetEditMask(rows[i].mask);
      e = me;
    } else {
      auto* ed = new TEdit(this, this);
      ed->SetMaxLength(rows[i].maxLength);
      e = ed;
    }
    e->SetName(rows[i].name);
    e->SetBounds(140, top, rows[i].width, 21);
    entries_[i] = e;
  }
  // These casts hold only because rows 0, 9, 10 and 11 have a mask and so were created as
  // TMaskEdit; changing a row's mask needs the matching cast changed too.
  meGravaUsrCNPJ = static_cast<TMaskEdit*>(entries_[0]);
  edGravaUsrIE = static_cast<TEdit*>(entries_[1]);
  edGravaUsrIM = static_cast<TEdit*>(entries_[2]);
  edGravaUsrRazaoSocial = static_cast<TEdit*>(entries_[3]);
  edGravaUsrNomeFantasia = static_cast<TEdit*>(entries_[4]);
  edGravaUsrEndereco = static_cast<TEdit*>(entries_[5]);
  edGravaUsrComp = static_cast<TEdit*>(entries_[6]);
  edGravaUsrCidade = static_cast<TEdit*>(entries_[7]);
  edGravaUsrCodMun = static_cast<TEdit*>(entries_[8]);
  meGravaUsrCEP = static_cast<TMaskEdit*>(entries_[9]);
  meGravaUsrUF = static_cast<TMaskEdit*>(entries_[10]);
  meGravaUsrTel = static_cast<TMaskEdit*>(entries_[11]);
  edGravaUsrEmail = static_cast<TEdit*>(entries_[12]);
  edGravaUsrRes = static_cast<TEdit*>(entries_[13]);
  edGravaUsrResCPF = static_cast<TEdit*>(entries_[14]);
  // The UF entry forces upper case, so a typed "sp" is stored as "SP".
  meGravaUsrUF->SetCharCase(TEditCharCase::ecUpperCase);

  btGravaUsrOk = new TButton(this, this);
  btGravaUsrOk->SetName("btGravaUsrOk");
  btGravaUsrOk->SetCaption("Ok");
  btGravaUsrOk->SetDefault(true);
  btGravaUsrOk->SetBounds(282, top + 8, 84, 28);
  // Ok has no modal result of its own; its handler sets mrOk only when the record passes, so a
  // refused record keeps the dialog open.
  btGravaUsrOk->OnClick = Bind(this, &TfmGravaUsr::btGravaUsrOkClick);
  btGravaUsrCancel = new TButton(this, this);
  btGravaUsrCancel->SetName("btGravaUsrCancel");
  btGravaUsrCancel->SetCaption("Cancelar");
  btGravaUsrCancel->SetCancel(true);
  btGravaUsrCancel->SetModalResult(mrCancel);
  btGravaUsrCancel->SetBounds(374, top + 8, 84, 28);

  OnShow = Bind(this, &TfmGravaUsr::FormShow);
}

// Modo is set before ShowModal, which returns mrOk after a valid Ok and mrCancel after Cancelar.
int TfmGravaUsr::Mostra(int modo) {
  Modo = modo;
  return ShowModal();
}

void TfmGravaUsr::Limpa() {
  for (auto* e : entries_) e->SetText("");
}

// memset clears every byte of Usuario, padding included, not just its fields.
void TfmGravaUsr::ZeraUsuario() { std::memset(&Usuario, 0, sizeof Usuario); }

// Showing only moves the focus; the entries keep what they held until Limpa or New empties them.
void TfmGravaUsr::FormShow(TObject*) { meGravaUsrCNPJ->SetFocus(); }

void TfmGravaUsr::btGravaUsrNewClick(TObject*) {
  Limpa();
  meGravaUsrCNPJ->SetFocus();
}

void TfmGravaUsr::btGravaUsrOpenClick(TObject*) {
  // A cancelled search leaves every entry as it was; otherwise all fifteen fields of the found
  // record replace the entries, each read within its column width.
  if (fmConsultaUsr->ShowModal() == mrCancel) return;
  const _stUsr& u = fmConsultaUsr->Usuario;
  for (int i = 0; i < 15; ++i) entries_[i]->SetText(FixedText(UsrField(u, i), kUsrColumns[i].width));
  meGravaUsrCNPJ->SetFocus();
}

void TfmGravaUsr::btGravaUsrSaveClick(TObject*) {
  // ValidaUsr both rebuilds Usuario from the entries and shows its own message box when a rule
  // fails, so only a record that passed reaches the store.
  if (!ValidaUsr()) return;
  // The store says when it did not take the record: a save that failed
  // must not look like one that worked.
  if (!fmAutCad || !fmAutCad->SetUsr(Usuario))
    Application->MessageBox("Não foi possível gravar o usuário em VXQRV.dat.", "Erro", MB_OK | MB_ICONERROR);
}

void TfmGravaUsr::btGravaUsrOkClick(TObject*) {
  if (ValidaUsr()) SetModalResult(mrOk);
}

bool TfmGravaUsr::ValidaUsr() {
  AnsiString erros;
  Usuario = _stUsr{};
  // Modo 0 checks the whole record; any other mode checks only the CNPJ and the UF.
  const bool todo = Modo == 0;
  // Field i of the record takes its entry's text (masked text of the CNPJ
  // untrimmed, every other trimmed), whatever the outcome of its rule.
  AnsiString t[15];
  for (int i = 0; i < 15; ++i) {
    t[i] = i == 0 ? entries_[i]->Text() : Trim(entries_[i]->Text());
    SetFixedText(UsrField(Usuario, i), kUsrColumns[i].width, t[i]);
  }
  // The CEP passes only as exactly eight digits, so a partly typed CEP also gets the "não
  // informado" message.
  auto cepOk = [](const AnsiString& s) { return s.size() == 8 && OnlyDigits(s) == s; };
  // Messages are gathered in field order and shown together in one box; IM, Nome Fantasia,
  // complement, city code, phone and e-mail are never required.
  if (!ValidaCNPJCPF(t[0], true)) erros += "CNPJ inválido\r\n";
  if (todo && t[1].empty()) erros += "IE não informada\r\n";
  if (todo && t[3].empty()) erros += "Razão Social não informada\r\n";
  if (todo && t[5].empty()) erros += "Endereço não informado\r\n";
  if (todo && t[7].empty()) erros += "Município não informado\r\n";
  if (todo && !cepOk(t[9])) erros += "CEP não informado\r\n";
  if (t[10].empty()) erros += "UF não informado\r\n";
  if (todo && t[13].empty()) erros += "Responsável não informado\r\n";
  // The responsible person's CPF is checked on its digits while the record keeps the trimmed text
  // with its punctuation.
  if (todo && !ValidaCNPJCPF(OnlyDigits(t[14]), false)) erros += "CPF do Responsável inválido\r\n";
  if (erros.empty()) return true;
  Application->MessageBox(erros, "Velqor Vimb QRV", MB_OK | MB_ICONERROR);
  return false;
}
