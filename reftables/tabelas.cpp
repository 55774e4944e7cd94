/*
 * Builds the reference search dialog in code and runs its requests. The constructor lays out the
 * controls, binds the handlers and fills listaTab_ with every list once. Mostra then points
 * listaAtual_ at the requested list through Carrega, empties the search box and refilters before
 * going modal. Each change of the search text rebuilds the list box from listaAtual_, and Ok,
 * Enter or a double click cuts the selected line into Codigo and Descricao and closes with mrOk.
 * FormDestroy drops the current list before freeing the set, and the destructor makes sure this
 * happens while the lists still exist.
 */
#include "reftables/tabelas.h"

#include "vcl/imaging.h"

using namespace vcl;

// The single dialog the program uses; the destructor resets it to null when this object is the one
// it points to.
TfmTabelas* fmTabelas = nullptr;

namespace {

// Colour of the section labels and of the button captions; the tests check it on lbFound.
const TColor kAzul = RGB(14, 140, 204);

void Fonte(TControl* c, const char* nome, int altura, TColor cor, TFontStyles estilo = 0) {
  c->Font()->SetName(nome);
  // A negative height asks Windows for a character height of altura pixels with the leading
  // excluded, so 11 gives an 11-pixel font.
  c->Font()->SetHeight(-altura);
  c->Font()->SetColor(cor);
  c->Font()->SetStyle(estilo);
}

// The 16 x 16 pictures of Ok (a tick) and Cancelar (a cross), one character a
// pixel; "." is the see-through colour (the bottom-left pixel's).
const char* const kGlyphOk[16] = {
    "................", "................", "................", "............##..",
    "...........###..", "..........###...", ".........###....", "..##....###.....",
    "..###..###......", "...#####........", "....###.........", ".....#..........",
    "................", "................", "................", "................",
};
const char* const kGlyphCancelar[16] = {
    "................", "................", "...##......##...", "...###....###...",
    "....###..###....", ".....######.....", "......####......", "......####......",
    ".....######.....", "....###..###....", "...###....###...", "...##......##...",
    "................", "................", "................", "................",
};

// Only '#' gets a colour from the map, so each caller picks its own ink: green for the tick, red
// for the cross.
void DesenhaGlyph(TPicture& pic, const char* const linhas[16], TColor cor) {
  DrawPixelRows(*pic.Bitmap(), linhas, 16, 16, {{'#', cor}});
}

}  // namespace

TfmTabelas::TfmTabelas(TComponent* AOwner) : TForm(AOwner) {
  SetName("fmTabelas");
  SetCaption("Velqor Vimb QRV");
  SetBorderStyle(TBorderStyle::bsSingle);
  // No title-bar buttons, so the user leaves through Ok, a double click, Cancelar or Escape.
  SetBorderIcons(0);
  SetPosition(TPosition::poDesigned);
  SetLeft(575);
  SetTop(304);
  SetClientWidth(746);
  SetClientHeight(459);
  Fonte(this, "MS Sans Serif", 11, clWindowText);

  lbTit = new TLabel(this, this);
  lbTit->SetName("lbTit");
  lbTit->SetAutoSize(false);
  lbTit->SetAlignment(TAlignment::taCenter);
  lbTit->SetBounds(12, 4, 722, 19);
  Fonte(lbTit, "Tahoma", 16, clBlack, fsBold);
  lbTit->SetCaption("");

  GroupBox1 = new TGroupBox(this, this);
  GroupBox1->SetName("GroupBox1");
  GroupBox1->SetCaption("");
  GroupBox1->SetBounds(12, 28, 722, 365);
  // Tab orders are counted per parent: the box's children (search 0, list 1) come before Ok (1)
  // and Cancelar (2) on the form, giving search box, list, Ok, Cancelar.
  GroupBox1->SetTabOrder(0);

  // The second argument makes GroupBox1 the parent, which is why the tab order above is counted
  // inside it.
  Label3 = new TLabel(this, GroupBox1);
  Label3->SetName("Label3");
  Label3->SetAutoSize(false);
  Label3->SetBounds(28, 30, 160, 16);
  Fonte(Label3, "Tahoma", 13, kAzul, fsBold);
  Label3->SetCaption("Pesquisar:");

  edSearch = new TEdit(this, GroupBox1);
  edSearch->SetName("edSearch");
  edSearch->SetBounds(28, 50, 662, 22);
  Fonte(edSearch, "Courier New", 11, clBlack);
  edSearch->SetText("");
  edSearch->SetTabOrder(0);

  lbFound = new TLabel(this, GroupBox1);
  lbFound->SetName("lbFound");
  lbFound->SetAutoSize(false);
  lbFound->SetBounds(28, 100, 160, 16);
  Fonte(lbFound, "Tahoma", 13, kAzul, fsBold);
  lbFound->SetCaption("");

  liResp = new TListBox(this, GroupBox1);
  liResp->SetName("liResp");
  liResp->SetBounds(30, 120, 662, 219);
  liResp->SetItemHeight(14);
  Fonte(liResp, "Courier New", 11, clBlack);
  liResp->Font()->SetPitch(true);
  liResp->SetTabOrder(1);

  btOk = new TBitBtn(this, this);
  btOk->SetName("btOk");
  btOk->SetBounds(173, 417, 109, 36);
  Fonte(btOk, "Tahoma", 13, kAzul, fsBold);
  btOk->SetCaption("Ok");
  // Default makes Enter press Ok even from the search box. Its ModalResult stays 0, so btOkClick
  // alone decides whether the dialog closes.
  btOk->SetDefault(true);
  btOk->SetTabOrder(1);
  DesenhaGlyph(glyphOk_, kGlyphOk, RGB(0, 128, 0));
  btOk->SetGlyph(&glyphOk_);

  btCancel = new TBitBtn(this, this);
  btCancel->SetName("btCancel");
  btCancel->SetBounds(464, 417, 109, 36);
  Fonte(btCancel, "Tahoma", 13, kAzul, fsBold);
  btCancel->SetCaption("Cancelar");
  btCancel->SetCancel(true);
  // mrCancel closes the dialog without touching Codigo or Descricao, and Escape reaches this
  // button through SetCancel.
  btCancel->SetModalResult(mrCancel);
  btCancel->SetTabOrder(2);
  DesenhaGlyph(glyphCancel_, kGlyphCancelar, RGB(192, 0, 0));
  btCancel->SetGlyph(&glyphCancel_);

  edSearch->OnChange = Bind(this, &TfmTabelas::edSearchChange);
  // A double click goes through the same path as Ok, so it also needs a selected line.
  liResp->OnDblClick = Bind(this, &TfmTabelas::btOkClick);
  btOk->OnClick = Bind(this, &TfmTabelas::btOkClick);
  OnShow = Bind(this, &TfmTabelas::FormShow);
  OnDestroy = Bind(this, &TfmTabelas::FormDestroy);

  // Only btOkClick changes these afterwards, so a cancelled request leaves the previous result in
  // place.
  Codigo = "";
  Descricao = "";
  // Every list is built here, once; each later request only picks one of them.
  GeraTabs();
}

TfmTabelas::~TfmTabelas() {
  if (OnDestroy) {
    // The handler is moved out and OnDestroy cleared before the call, so the base class finds
    // nothing to raise a second time after the lists are gone.
    TNotifyEvent handler = std::move(OnDestroy);
    OnDestroy = nullptr;
    handler(this);
  }
  if (fmTabelas == this) fmTabelas = nullptr;
}

void TfmTabelas::GeraTabs() { reftables::GeraTabs(listaTab_); }

int TfmTabelas::Mostra(int tipo) {
  // The list must be chosen before the filter below runs, or the first display would still show
  // the previous request's list.
  Carrega(tipo);
  edSearch->SetText("");
  // The search text may have been empty already: show the whole list anyway.
  edSearchChange(nullptr);
  return ShowModal();
}

void TfmTabelas::Carrega(int tipo) {
  Tipo = tipo;
  // When TemLista is false and no earlier request named a list, listaAtual_ stays null and the
  // filter shows nothing. Tipo is still recorded, so CortaLinha receives it.
  if (reftables::TemLista(tipo)) listaAtual_ = listaTab_.Lista(tipo);
  // Type 7 and any other number keep the current list, under an empty title.
  lbTit->SetCaption(reftables::Titulo(tipo));
}

void TfmTabelas::edSearchChange(TObject*) {
  const AnsiString texto = edSearch->Text();
  TStringList achadas;
  // Filtra fills achadas and returns its size. The label follows the tests: with empty text it
  // always reads "Encontrados (n):", even for 0. Otherwise 0 or 1 gives "Encontrado (1):" and 2
  // gives "Encontrados (2):".
  const int n = reftables::Filtra(listaAtual_, texto, achadas);
  lbFound->SetCaption(reftables::RotuloEncontrados(n, texto.empty()));
  TStrings* itens = liResp->Items();
  // Batches the replacement: one repaint instead of one for each of up to 10084 lines.
  itens->BeginUpdate();
  itens->Assign(achadas);
  itens->EndUpdate();
  // Each refilter leaves nothing selected, so Ok or Enter stays inert until the user picks a line.
  liResp->SetItemIndex(-1);
}

void TfmTabelas::btOkClick(TObject*) {
  const int i = liResp->ItemIndex();
  if (i < 0) return;  // nothing selected: the dialog stays open
  const AnsiString linha = liResp->Items()->Get(i);
  reftables::CortaLinha(Tipo, linha, Codigo, Descricao);
  // Ends ShowModal with mrOk, which Mostra returns (1 per the header).
  SetModalResult(mrOk);
}

// Focus starts in the search box, so typing filters at once.
void TfmTabelas::FormShow(TObject*) { edSearch->SetFocus(); }

void TfmTabelas::FormDestroy(TObject*) {
  // listaAtual_ points at a list owned by listaTab_, so it is dropped before Libera frees that
  // list.
  listaAtual_ = nullptr;
  listaTab_.Libera();
}
