// One form with one control of each kind the layer offers, driven as a user
// would and grabbed as a picture: the controls work side by side, and the
// picture shows a tidy desktop form.
#include <QImage>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "vcl/comctrls.h"
#include "vcl/dialogs.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/grids.h"
#include "vcl/mask.h"
#include "vcl/memo.h"
#include "vcl/scktcomp.h"
#include "vcl/testing.h"

using namespace vcl;

namespace {

// Builds a T with form f and parent `parent`, then gives it the name that FindComponent and the
// driver's failure texts use, and its left, top, width and height within the parent.
template <class T>
T* Make(TForm* f, TWinControl* parent, const AnsiString& name, int l, int t, int w, int h) {
  T* c = new T(f, parent);
  c->SetName(name);
  c->SetBounds(l, t, w, h);
  return c;
}

TEST(AllControls, OneOfEachWorksTogetherAndIsGrabbed) {
  // The whole form is built before it is shown, then driven, then checked, and finally grabbed as
  // a picture.
  auto* f = new TForm(Application);
  f->SetName("fmAll");
  f->SetCaption("Todos os controles");
  f->SetBounds(100, 100, 760, 560);
  f->Font()->SetName("Tahoma");
  f->Font()->SetSize(8);

  // Left column: the standard controls.
  auto* gb = Make<TGroupBox>(f, f, "gbStd", 8, 8, 240, 330);
  gb->SetCaption(" Padrão ");
  auto* lb = Make<TLabel>(f, gb, "lbNome", 12, 24, 60, 13);
  lb->SetCaption("Nome:");
  auto* ed = Make<TEdit>(f, gb, "edNome", 70, 20, 155, 21);
  auto* lbCep = Make<TLabel>(f, gb, "lbCep", 12, 52, 60, 13);
  lbCep->SetCaption("CEP:");
  auto* me = Make<TMaskEdit>(f, gb, "meCep", 70, 48, 90, 21);
  // In the mask "00000-000;0;_", the middle field 0 keeps the literal '-' out of Text while
  // EditText shows it. Typing "01310100" therefore gives the EditText "01310-100" checked below.
  me->SetEditMask("00000-000;0;_");
  auto* cb = Make<TComboBox>(f, gb, "cbUF", 70, 76, 155, 21);
  // A drop-down list allows no free text, so Text can only become an item. Selecting "RJ" must
  // fire OnChange exactly once (picks == 1).
  cb->SetStyle(TComboBoxStyle::csDropDownList);
  for (const char* s : {"SP", "RJ", "MG"}) cb->Items()->Add(s);
  auto* ck = Make<TCheckBox>(f, gb, "ckAtivo", 12, 106, 100, 17);
  ck->SetCaption("Ativo");
  auto* rb = Make<TRadioButton>(f, gb, "rbDHCP", 120, 106, 100, 17);
  rb->SetCaption("DHCP");
  auto* rg = Make<TRadioGroup>(f, gb, "rgModo", 12, 130, 213, 60);
  rg->SetCaption(" Modo ");
  rg->SetColumns(2);
  for (const char* s : {"Topo", "Lateral"}) rg->Items()->Add(s);
  auto* li = Make<TListBox>(f, gb, "liResp", 12, 196, 213, 56);
  for (const char* s : {"0101 - Cavalos", "0102 - Bovinos", "0103 - Suínos"}) li->Items()->Add(s);
  auto* btOk = Make<TButton>(f, gb, "btOk", 12, 262, 70, 25);
  btOk->SetCaption("Ok");
  auto* bb = Make<TBitBtn>(f, gb, "btLimpar", 86, 262, 70, 25);
  bb->SetCaption("Limpar");
  auto* sb = Make<TSpeedButton>(f, gb, "btASC", 160, 262, 32, 25);
  sb->SetCaption("ASC");
  // With a group index, a click leaves the speed button down, which the Down() check relies on.
  sb->SetGroupIndex(1);
  auto* sh = Make<TShape>(f, gb, "SH_Lamp", 200, 266, 18, 18);
  sh->SetShape(TShapeType::stCircle);
  sh->Brush()->SetColor(clLime);
  auto* pb = Make<TProgressBar>(f, gb, "ProgBar", 12, 298, 213, 16);
  pb->SetPosition(40);

  // Middle column: texts.
  auto* mm = Make<TMemo>(f, f, "mmTxt", 256, 8, 240, 100);
  mm->SetText("Primeira linha\r\nSegunda linha");
  auto* re = Make<TRichEdit>(f, f, "reEdit", 256, 116, 240, 100);
  // The selection is moved to the end and given bold red attributes before SetSelText, so only the
  // inserted "negrito" takes them.
  re->SetText("Cabeçalho ");
  re->SetSelStart(re->GetTextLen());
  re->SelAttributes()->SetStyle(fsBold);
  re->SelAttributes()->SetColor(clRed);
  re->SetSelText("negrito");
  auto* pc = Make<TPageControl>(f, f, "pcLog", 256, 224, 240, 114);
  // The first sheet is created directly on pc and the second through AddPage. The checks expect
  // the first to stay the active page, with the second at index 1.
  auto* tsA = new TTabSheet(f, pc);
  tsA->SetCaption("ASCII");
  TTabSheet* tsH = pc->AddPage("HEX");
  auto* lbPage = Make<TLabel>(f, tsA, "lbPage", 8, 8, 120, 13);
  lbPage->SetCaption("Página ASCII");
  auto* dt = Make<TDateTimePicker>(f, f, "dtData", 256, 346, 120, 21);
  dt->SetDateTime(EncodeDate(2026, 1, 2));
  auto* tm = Make<TDateTimePicker>(f, f, "dtHora", 384, 346, 112, 21);
  tm->SetKind(TDateTimeKind::dtkTime);
  tm->SetTime(EncodeTime(10, 30, 0, 0));

  // Right column: tree, picture, grid.
  auto* il = new TImageList(f);
  il->SetName("imlConfig");
  // Three 16 x 16 images, each a coloured circle on white: index 0 lime, 1 red, 2 silver. They are
  // used by the SetImageIndex calls below.
  for (TColor c : {clLime, clRed, clSilver}) {
    TBitmap b;
    b.SetSize(16, 16);
    b.Canvas()->Brush()->SetColor(clWhite);
    b.Canvas()->FillRect(TRect(0, 0, 16, 16));
    b.Canvas()->Brush()->SetColor(c);
    b.Canvas()->Ellipse(TRect(2, 2, 14, 14));
    il->Add(&b);
  }
  auto* tv = Make<TTreeView>(f, f, "tvConfigProg", 504, 8, 240, 150);
  tv->SetImages(il);
  // The absolute indices run 0 Configuração, 1 Identificação, 2 Moeda, 3 Cabeçalho, so
  // SelectNode(*tv, 2) below must select "Moeda".
  TTreeNode* root = tv->Items()->Add(nullptr, "Configuração");
  for (const char* s : {"Identificação", "Moeda", "Cabeçalho"}) {
    TTreeNode* n = tv->Items()->AddChild(root, s);
    n->SetImageIndex(0);
    n->SetSelectedIndex(0);
  }
  TTreeNode* other = tv->Items()->Add(root, "Impressão");
  tv->Items()->AddChild(other, "Opções")->SetImageIndex(1);
  tv->FullExpand();
  auto* im = Make<TImage>(f, f, "imLogo", 504, 166, 240, 60);
  // The pale yellow fills all 240 x 60. The text starts at x = 8 and y = 20, with ten glyphs 12 px
  // wide reaching about x = 128, so the point (230, 5) checked later is bare paper.
  im->Canvas()->Brush()->SetColor(RGB(255, 255, 210));
  im->Canvas()->FillRect(TRect(0, 0, 240, 60));
  im->Canvas()->Font()->SetName("Courier New");
  im->Canvas()->Font()->SetHeight(20);
  im->Canvas()->Font()->SetWidth(12);
  im->Canvas()->Font()->SetColor(clBlack);
  // A clear brush makes TextOut draw only the glyphs and leave the paper around them.
  im->Canvas()->Brush()->SetStyle(TBrushStyle::bsClear);
  im->Canvas()->TextOut(8, 20, "VISUALIZAR");
  // Three columns by four rows with headers in row 0 and column 0, so the cell (2, 3) chosen below
  // is the bottom-right one.
  auto* sg = Make<TStringGrid>(f, f, "sgCmds", 504, 234, 240, 133);
  sg->SetColCount(3);
  sg->SetRowCount(4);
  sg->SetDefaultRowHeight(22);
  sg->SetColWidths(0, 30);
  sg->SetColWidths(1, 110);
  sg->SetColWidths(2, 80);
  sg->SetCells(1, 0, "Comando");
  sg->SetCells(2, 0, "Estado");
  for (int r = 1; r < 4; ++r) {
    sg->SetCells(0, r, IntToStr(r));
    sg->SetCells(1, r, "Comando " + IntToStr(r));
    sg->SetCells(2, r, " Ok. ");
  }
  auto* pn = Make<TPanel>(f, f, "pnStatus", 8, 376, 736, 30);
  pn->SetCaption("Desconectado");
  auto* sc = Make<TScrollBox>(f, f, "sbArea", 8, 414, 736, 100);
  auto* lbIn = Make<TLabel>(f, sc, "lbDentro", 8, 8, 200, 13);
  lbIn->SetCaption("Dentro da área de rolagem");

  // Components without a window.
  auto* timer = new TTimer(f);
  // The timer is never enabled and has no OnTimer, so it adds nothing to the pumped events; it
  // only has to coexist with the others.
  timer->SetEnabled(false);
  auto* sock = new TClientSocket(f);
  sock->SetName("SockAD");
  sock->SetPort(8050);
  auto* od = new TOpenDialog(f);
  od->SetName("diOpen");
  auto* sd = new TSaveDialog(f);
  sd->SetName("diSave");
  auto* pd = new TOpenPictureDialog(f);
  pd->SetName("diOpenIm");
  // Components without a window are still found on f by the names set just above.
  EXPECT_EQ(f->FindComponent("diOpenIm"), pd);
  EXPECT_EQ(f->FindComponent("SockAD"), sock);
  EXPECT_EQ(f->FindComponent("imlConfig"), il);
  EXPECT_NE(od, nullptr);
  EXPECT_NE(sd, nullptr);

  // Each counter is raised by its handler. The checks expect 1 each, so every action reached its
  // handler exactly once.
  int clicks = 0, picks = 0, imageClicks = 0;
  btOk->OnClick = [&](TObject*) { ++clicks; };
  im->OnClick = [&](TObject*) { ++imageClicks; };
  cb->OnChange = [&](TObject*) { ++picks; };
  f->Show();

  // From here until d is destroyed, an unscripted modal, box or file dialog, or a refused action,
  // lands in d.failures.
  vcl::testing::Driver d;
  d.Type(*ed, "Posto Central");
  d.Type(*me, "01310100");
  d.Select(*cb, "RJ");
  d.Click(*ck);
  d.Click(*rb);
  d.Select(*rg, 1);
  d.Select(*li, 2);
  d.Click(*btOk);
  d.Click(*sb);
  d.SelectNode(*tv, 2);
  d.SelectCell(*sg, 2, 3);
  d.SetDate(*dt, EncodeDate(2026, 5, 20));
  // The caret position is not set, so the check below only asks that "!" appears somewhere in the
  // memo's text.
  d.Type(*mm, "!");
  d.Click(*im);
  // Lets any events queued by the actions run before the state is checked.
  Application->ProcessMessages();

  EXPECT_TRUE(d.failures.empty()) << d.Failures();
  EXPECT_EQ(ed->Text(), "Posto Central");
  EXPECT_EQ(me->EditText(), "01310-100");
  EXPECT_EQ(cb->Text(), "RJ");
  EXPECT_EQ(picks, 1);
  EXPECT_TRUE(ck->Checked());
  EXPECT_TRUE(rb->Checked());
  EXPECT_EQ(rg->ItemIndex(), 1);
  EXPECT_EQ(li->ItemIndex(), 2);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(imageClicks, 1);
  EXPECT_TRUE(sb->Down());
  EXPECT_EQ(tv->Selected()->Text(), "Moeda");
  EXPECT_EQ(sg->Row(), 3);
  EXPECT_EQ(sg->Col(), 2);
  // TDateTime holds days as a double, so the dates are compared with a tiny tolerance rather than
  // exactly.
  EXPECT_NEAR(dt->Date().Val, EncodeDate(2026, 5, 20).Val, 1e-9);
  EXPECT_NE(mm->Text().find('!'), std::string::npos);
  // No page was ever chosen, so the sheet created first stays active.
  EXPECT_EQ(pc->ActivePage(), tsA);
  EXPECT_EQ(tsH->PageIndex(), 1);

  const std::string dir =
      (std::filesystem::temp_directory_path() / ("vclall-" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(dir);
  const std::string png = dir + "/fmAll.png";
  ASSERT_TRUE(vcl::testing::GrabPng(*f, png));
  QImage shot(QString::fromStdString(png));
  ASSERT_FALSE(shot.isNull());
  // The picture must be at least 700 x 480, a lower bound under the 760 x 560 set on the form.
  EXPECT_GE(shot.width(), 700);
  EXPECT_GE(shot.height(), 480);
  // The lamp is drawn lime and the picture's yellow paper shows.
  QPoint lamp = sh->Widget()->mapTo(f->Widget(), QPoint(9, 9));
  EXPECT_EQ(shot.pixelColor(lamp), QColor(0, 255, 0));
  QPoint paper = im->Widget()->mapTo(f->Widget(), QPoint(230, 5));
  EXPECT_EQ(shot.pixelColor(paper), QColor(255, 255, 210));
  // When VCL_KEEP_GRAB names a path, a copy of the picture is kept there, since the temporary
  // folder is removed next.
  if (const char* keep = std::getenv("VCL_KEEP_GRAB")) {
    std::filesystem::copy_file(png, keep, std::filesystem::copy_options::overwrite_existing);
  }
  std::filesystem::remove_all(dir);
  // The controls were all made with f, and deleting the form is the only cleanup the test does for
  // them.
  delete f;
}

}  // namespace
