// The frame of the main window (header, port box, identity, status, menus,
// footer, exchange status, start panel, log panel), the page registry and
// the navigation between pages.
#include "devlink/trace.h"
#include "mainwin/build.h"
#include "mainwin/logview.h"
#include "mainwin/mainstation.h"
#include "mainwin/msgdialogs.h"
#include "vcl/figuras.h"

using namespace vcl;
using mainwin::Fonte;
using mainwin::Make;

namespace {
// Shown as the starting caption of each of the three identity values (lbFS, lbNS, lbSB) until
// something writes a value into them.
const char* const kSemValor = "______________________";

// One status lamp: nome names its image, and its caption label is named "lb" + nome; legenda is
// that label's text.
struct TLampada {
  const char* nome;
  const char* legenda;
};
// The order is the layout: index i goes to column i % 6 and row i / 6. So "LedPapel" (0) and
// "LedBTemp" (6) share the first column. Leds and EstadoLeds use the same indexes.
const TLampada kLampadas[12] = {
    {"LedPapel", "Sem Papel"},
    {"LedOpNor", "Operação Normal"},
    {"LedTampa", "Tampa aberta"},
    {"LedOpMIL", "MIL"},
    {"LedOpMIT", "MIT"},
    {"LedEsgot", "Pouco Papel"},
    {"LedBTemp", "Bloq. Temporário"},
    {"LedBDefi", "Bloq. Definitivo"},
    {"LedModoN", "Modo Não Iniciado"},
    {"LedRZemi", "RZ de hoje emitida"},
    {"LedRZpen", "RZ pendente"},
    {"LedDiaFA", "Dia Fiscal aberto"},
};
}  // namespace

// ---------------------------------------------------------------- frame

void TfmMainStation::CriaMoldura() {
  // header
  gbHeader = Make<TPanel>(this, this, "gbHeader", 0, 0, 744, 66);
  gbHeader->SetBevelOuter(TBevelCut::bvNone);
  gbHeader->SetCaption("");
  gbHeader->SetColor(clWhite);
  TImage* figura = Make<TImage>(this, gbHeader, "imMod", 16, 13, 40, 40);
  figuras::DesenhaImpressora(figura->Picture()->Bitmap());
  figura->SetTransparent(true);
  lbMod = Make<TLabel>(this, gbHeader, "lbMod", 66, 16, 400, 32, "Velqor Vimb QRV");
  Fonte(lbMod, "Tahoma", 24, clNavy, fsBold);
  // Centres the title in the 66-pixel header using the height the label has after its 24-point
  // font. A height of 40 gives a top of 13.
  lbMod->SetTop((gbHeader->Height() - lbMod->Height()) / 2);
  // Below the header's rule, across the client area, down to the footer; it
  // paints nothing, so without a bar the window looks as if it had none.
  sbCorpo = Make<TScrollBox>(this, this, "sbCorpo", 0, 68, 746, 596);
  sbCorpo->SetBorderStyle(TBorderStyle::bsNone);
  // Only the vertical bar can appear; the body is laid out for the box's 746-pixel width.
  sbCorpo->HorzScrollBar()->SetVisible(false);

  // port box and its disabled twin
  gbPorta = Make<TGroupBox>(this, this, "gbPorta", 12, 72, 290, 88, " Comunicação ");
  btPorta = Make<TBitBtn>(this, gbPorta, "btPorta", 10, 22, 70, 25, "Porta:");
  cbPorta = Make<TComboBox>(this, gbPorta, "cbPorta", 88, 24, 190, 21);
  cbPorta->SetStyle(TComboBoxStyle::csDropDownList);
  btRun = Make<TBitBtn>(this, gbPorta, "btRun", 88, 52, 120, 28, "Conectar");
  // Default button, so Enter in the window presses "Conectar". It starts disabled.
  btRun->SetDefault(true);
  btRun->SetEnabled(false);
  // Same place as btRun and hidden, so one of the two buttons takes the place of the other.
  btStop = Make<TBitBtn>(this, gbPorta, "btStop", 88, 52, 120, 28, "Desconectar");
  btStop->SetVisible(false);
  btPorta->OnClick = On(&TfmMainStation::btPortaClick);
  cbPorta->OnChange = On(&TfmMainStation::cbPortaChange);
  btRun->OnClick = On(&TfmMainStation::btRunClick);
  btStop->OnClick = OnDeferred(&TfmMainStation::btStopClick);

  // A copy of the port box at the same bounds, with all its controls disabled. Navega shows it
  // instead of gbPorta while a page is open (tag > 0).
  gbPorta0 = Make<TGroupBox>(this, this, "gbPorta0", 12, 72, 290, 88, " Comunicação ");
  gbPorta0->SetVisible(false);
  BitBtn26 = Make<TBitBtn>(this, gbPorta0, "BitBtn26", 10, 22, 70, 25, "Porta:");
  cbPortaL = Make<TComboBox>(this, gbPorta0, "cbPortaL", 88, 24, 190, 21);
  cbPortaL->SetStyle(TComboBoxStyle::csDropDownList);
  btRunL = Make<TBitBtn>(this, gbPorta0, "btRunL", 88, 52, 120, 28, "Conectar");
  btStopL = Make<TBitBtn>(this, gbPorta0, "btStopL", 88, 52, 120, 28, "Desconectar");
  btStopL->SetVisible(false);
  // The twin is wired to the same handlers, but its disabled controls cannot fire them.
  for (TWinControl* c : std::initializer_list<TWinControl*>{BitBtn26, cbPortaL, btRunL, btStopL})
    c->SetEnabled(false);
  BitBtn26->OnClick = On(&TfmMainStation::btPortaClick);
  cbPortaL->OnChange = On(&TfmMainStation::cbPortaChange);
  btRunL->OnClick = On(&TfmMainStation::btRunClick);
  btStopL->OnClick = OnDeferred(&TfmMainStation::btStopClick);

  // port pictures
  gbImCOM = Make<TGroupBox>(this, this, "gbImCOM", 308, 72, 130, 88, "");
  // The chosen and connected pictures lie over the bare port.
  TImage* portas[3];
  // Three pictures at the same bounds, drawn by DesenhaPorta with index 0 to 2. imCom0 stays
  // visible, and imCom1 and imCom2 start hidden above it.
  for (int i = 0; i < 3; ++i) {
    portas[i] = Make<TImage>(this, gbImCOM, (AnsiString("imCom") + IntToStr(i)).c_str(), 10, 12, 48, 48);
    figuras::DesenhaPorta(portas[i]->Picture()->Bitmap(), i);
    portas[i]->SetTransparent(true);
  }
  imCom0 = portas[0];
  imCom1 = portas[1];
  imCom1->SetVisible(false);
  imCom2 = portas[2];
  imCom2->SetVisible(false);
  lbCom = Make<TLabel>(this, gbImCOM, "lbCom", 10, 64, 110, 14, "");
  lbCom->SetVisible(false);
  shCOM = Make<TShape>(this, gbImCOM, "shCOM", 70, 18, 48, 18);
  shCOM->SetShape(TShapeType::stRoundRect);
  shCOM->Pen()->SetColor(RGB(90, 120, 150));
  shCOM->Brush()->SetColor(RGB(223, 243, 253));
  TLabel* rotuloCom = Make<TLabel>(this, gbImCOM, "lbCOMt", 0, 0, 0, 0, "COM");
  Fonte(rotuloCom, "Tahoma", 11, RGB(30, 50, 100), fsBold);
  rotuloCom->SetTransparent(true);
  // Centres "COM" on shCOM using the label's size after its font. A width of 30 gives a left of 70
  // + (48 − 30) / 2 = 79.
  rotuloCom->SetLeft(shCOM->Left() + (shCOM->Width() - rotuloCom->Width()) / 2);
  rotuloCom->SetTop(shCOM->Top() + (shCOM->Height() - rotuloCom->Height()) / 2);
  shLog = Make<TShape>(this, gbImCOM, "shLog", 70, 42, 48, 18);
  shLog->SetShape(TShapeType::stRoundRect);
  shLog->Pen()->SetColor(RGB(90, 120, 150));
  shLog->Brush()->SetColor(16643039);
  lbLog = Make<TLabel>(this, gbImCOM, "lbLog", 82, 44, 30, 14, "LOG");
  lbLog->SetVisible(false);
  lbLog->OnClick = Bind(this, &TfmMainStation::lbLogClick);

  // identity
  gbID = Make<TGroupBox>(this, this, "gbID", 444, 72, 288, 88, "");
  const char* rotulos[3] = {"ECF:", "NS:", "SB:"};
  const char* nomes[3] = {"lbFSt", "lbNSt", "lbSBt"};
  const char* valores[3] = {"lbFS", "lbNS", "lbSB"};
  TLabel* v[3];
  // Rows at y 16, 38 and 60. Captions sit at x 10 and values at x 56, in a bold navy font.
  for (int i = 0; i < 3; ++i) {
    Make<TLabel>(this, gbID, nomes[i], 10, 16 + 22 * i, 40, 16, rotulos[i]);
    v[i] = Make<TLabel>(this, gbID, valores[i], 56, 16 + 22 * i, 220, 16, kSemValor);
    Fonte(v[i], "Tahoma", 13, clNavy, fsBold);
  }
  lbFS = v[0];
  lbNS = v[1];
  lbSB = v[2];

  // status lamps (connected) and the empty box (disconnected)
  // Six columns of two lamps; each column as wide as its longer caption and
  // the spare width shared between the columns, so no caption runs into the
  // next lamp.
  gbECFSt = Make<TGroupBox>(this, this, "gbECFSt", 12, 165, 720, 70, "");
  TLabel* legendas[12];
  for (int i = 0; i < 12; ++i) {
    Leds[i] = Make<TImage>(this, gbECFSt, kLampadas[i].nome, 0, 0, 16, 16);
    // Copies imSt0's picture, so imSt0 must already exist and hold the unlit picture when the
    // frame is built.
    Leds[i]->Picture()->Assign(imSt0->Picture());
    EstadoLeds[i] = 0;  // the stored state is what a new lamp shows: unlit
    Leds[i]->SetTransparent(true);
    legendas[i] = Make<TLabel>(this, gbECFSt, (AnsiString("lb") + kLampadas[i].nome).c_str(), 0, 0, 90, 14,
                               kLampadas[i].legenda);
  }
  // Each column is 16 (lamp) + 5 (gap) + the wider of its two captions.
  const int margem = 10, lampada = 16, espaco = 5;
  int larguras[6], soma = 0;
  for (int col = 0; col < 6; ++col) {
    larguras[col] = lampada + espaco + std::max(legendas[col]->Width(), legendas[col + 6]->Width());
    soma += larguras[col];
  }
  // The spare width is split across the five gaps between the six columns, with at least 6 pixels
  // per gap. With soma 600: (720 − 20 − 600) / 5 = 20, so the last column ends at 10 + 600 + 100 =
  // 710, leaving the 10-pixel margin.
  const int folga = std::max(6, (gbECFSt->Width() - 2 * margem - soma) / 5);
  // x starts at the margin and moves on by the column's width plus the gap. Both rows of a column
  // share that x.
  for (int col = 0, x = margem; col < 6; x += larguras[col] + folga, ++col) {
    for (int row = 0; row < 2; ++row) {
      int i = col + 6 * row;
      // Rows at y 12 and 38. Each caption is centred on its 16-pixel lamp: a 14-pixel label sits 1
      // pixel lower.
      int y = 12 + row * 26;
      Leds[i]->SetBounds(x, y, lampada, lampada);
      legendas[i]->SetLeft(x + lampada + espaco);
      legendas[i]->SetTop(y + (lampada - legendas[i]->Height()) / 2);
    }
  }
  // An empty box at the lamps' bounds. Navega shows it in place of gbECFSt while disconnected.
  gbECFStN = Make<TGroupBox>(this, this, "gbECFStN", 12, 165, 720, 70, "");

  // disconnected banner and menu
  gb0 = Make<TGroupBox>(this, this, "gb0", 12, 165, 720, 70, "");
  // The banner's font is set before its box: a label sizes itself to its
  // text until AutoSize is turned off, so the order keeps the whole width.
  TLabel* desc = new TLabel(this, gb0);
  desc->SetName("lb0");
  Fonte(desc, "Tahoma", 24, clMaroon, fsBold);
  desc->SetCaption("Desconectado");
  // The height is read while the label still sizes itself to the 24-point text. It is then kept
  // fixed.
  const int altura = desc->Height();
  desc->SetAutoSize(false);
  desc->SetAlignment(TAlignment::taCenter);
  // Centred vertically in the 70-pixel box, and as wide as the box less 8 on each side, so
  // taCenter centres the word across it.
  desc->SetBounds(8, (gb0->Height() - altura) / 2, gb0->Width() - 16, altura);
  // The disconnected menu: Navega shows it only at tag 0 while disconnected.
  gb0Aut = Make<TGroupBox>(this, this, "gb0Aut", 12, 240, 720, 120, " Menu ");
  bt0AutTest = Make<TBitBtn>(this, gb0Aut, "bt0AutTest", 40, 48, 280, 40, "Teste de Conexão");
  bt0AutConsulta = Make<TBitBtn>(this, gb0Aut, "bt0AutConsulta", 400, 48, 280, 40, "Consultas");
  // Tag 15 is also the tag of btMenuOnline, so both buttons open the same page.
  bt0AutConsulta->SetTag(15);
  bt0AutConsulta->OnClick = On(&TfmMainStation::Navega);

  // the six menu groups of the connected main menu
  struct TEntrada {
    // bt points at the form field that receives the button. tag is the page Navega will show.
    TBitBtn** bt;
    const char* nome;
    const char* legenda;
    int tag;
  };
  struct TMenu {
    TGroupBox** gb;
    const char* nome;
    const char* legenda;
    TEntrada e[2];
  };
  // The six groups of the connected menu, each with two buttons.
  TMenu menus[6] = {
      {&gbMenuOnL,
       "gbMenuOnL",
       " Online ",
       {{&btMenuTest, "btMenuTest", "Teste de Conexão", 0},
        {&btMenuOnline, "btMenuOnline", "Consultas / Solicitações", 15}}},
      {&gbMenuDoc,
       "gbMenuDoc",
       " Documentos ",
       {{&btNavCF, "btNavCF", "Cupom Fiscal", 1}, {&btNavCNF, "btNavCNF", "Comprovante Não-Fiscal", 2}}},
      {&gbMenuPrg,
       "gbMenuPrg",
       " Programação ",
       {{&btNavIntervencao, "btNavIntervencao", "Intervenção", 3},
        {&btNavConfig, "btNavConfig", "Configuração", 4}}},
      {&gbMenuGer,
       "gbMenuGer",
       " Gerenciamento ",
       {{&btNavRG, "btNavRG", "Relatório Gerencial", 7},
        {&btNavSFC, "btNavSFC", "Sangria / Fundo de Troco", 8}}},
      {&gbMenuTec,
       "gbMenuTec",
       " Técnico ",
       {{&btNavRel, "btNavRel", "Relatórios / Leituras", 9}, {&btNavSB, "btNavSB", "Firmware", 10}}},
      {&gbMenuAci,
       "gbMenuAci",
       " Acionamentos ",
       {{&btNavGui, "btNavGui", "Guilhotina", 5}, {&btNavGav, "btNavGav", "Gaveta", 6}}},
  };
  for (int m = 0; m < 6; ++m) {
    // Two columns 366 apart and three rows 104 apart. m = 3 (gbMenuGer) falls in column 1, row 1,
    // at left 378 and top 344.
    int col = m % 2, row = m / 2;
    TGroupBox* g = Make<TGroupBox>(this, this, menus[m].nome, 12 + col * 366, 240 + row * 104, 354, 96,
                                   menus[m].legenda);
    *menus[m].gb = g;
    for (int i = 0; i < 2; ++i) {
      const TEntrada& e = menus[m].e[i];
      // Buttons at y 24 and 60 inside their group.
      TBitBtn* b = Make<TBitBtn>(this, g, e.nome, 12, 24 + i * 36, 330, 30, e.legenda);
      b->SetTag(e.tag);
      // Only entries with a positive tag open a page. "Teste de Conexão" (tag 0) gets no handler
      // here.
      if (e.tag > 0) b->OnClick = On(&TfmMainStation::Navega);
      *e.bt = b;
    }
  }

  // Moves these boxes into the scrolling body. Their tops were given in window coordinates, so
  // gbPorta at 72 lands at 4 in sbCorpo (top 68). The footer and exchange status stay outside,
  // fixed at 664 and 714, just below the body's 68 + 596.
  NoCorpo({gbPorta, gbPorta0, gbImCOM, gbID, gbECFSt, gbECFStN, gb0, gb0Aut, gbMenuOnL, gbMenuDoc, gbMenuPrg,
           gbMenuGer, gbMenuTec, gbMenuAci});

  // footer
  gbMenuFot = Make<TGroupBox>(this, this, "gbMenuFot", 12, 664, 720, 46, "");
  // Footer entries are picture buttons with their caption beside them.
  btSair = Make<TBitBtn>(this, gbMenuFot, "btSair", 636, 10, 40, 28, "");
  // The glyph is drawn into the form's own glifoSair_ and passed by address.
  figuras::DesenhaSaida(glifoSair_.Bitmap());
  btSair->SetGlyph(&glifoSair_);
  btSair->SetHint("Sair");
  btSairLb = Make<TLabel>(this, gbMenuFot, "btSairLb", 682, 17, 30, 14, "Sair");
  // Centres the "Sair" caption on the 28-pixel button.
  btSairLb->SetTop(btSair->Top() + (btSair->Height() - btSairLb->Height()) / 2);
  btSair->OnClick = On(&TfmMainStation::btSairClick);
  btCmd = Make<TBitBtn>(this, gbMenuFot, "btCmd", 10, 10, 40, 28, "");
  figuras::PoeFigura(btCmd, figuras::TFiguraBotao::Comandos);
  // Tag 2000 sends Navega to the page with that tag. The button starts hidden along with its
  // caption.
  btCmd->SetTag(2000);
  btCmd->SetVisible(false);
  btCmd->OnClick = On(&TfmMainStation::Navega);
  btCmdLb = Make<TLabel>(this, gbMenuFot, "btCmdLb", 56, 17, 100, 14, "Vimb Command");
  btCmdLb->SetVisible(false);
  btOpt = Make<TBitBtn>(this, gbMenuFot, "btOpt", 170, 10, 40, 28, "");
  figuras::PoeFigura(btOpt, figuras::TFiguraBotao::Opcoes);
  // Same as btCmd, for the page tagged 3000.
  btOpt->SetTag(3000);
  btOpt->SetVisible(false);
  btOpt->OnClick = On(&TfmMainStation::Navega);
  btOptLb = Make<TLabel>(this, gbMenuFot, "btOptLb", 216, 17, 60, 14, "Opções");
  btOptLb->SetVisible(false);

  // exchange status
  gbCmdSt = Make<TGroupBox>(this, this, "gbCmdSt", 12, 714, 720, 44, "");
  imTx = Make<TImage>(this, gbCmdSt, "imTx", 8, 6, 32, 32);
  imRx = Make<TImage>(this, gbCmdSt, "imRx", 44, 6, 32, 32);
  imTx->SetTransparent(true);
  imRx->SetTransparent(true);
  imTx->SetVisible(false);
  imRx->SetVisible(false);
  lbStCancel = Make<TLabel>(this, gbCmdSt, "lbStCancel", 90, 14, 60, 16, "Cancelar");
  Fonte(lbStCancel, "Tahoma", 13, clBlue, fsBold | fsUnderline);
  lbStCancel->SetVisible(false);
  // "Cancelar" is the one control meant for the moment of an exchange.
  lbStCancel->OnClick = Bind(&troca_, &TExchange::lbStCancelClick);
  lbStFile = Make<TLabel>(this, gbCmdSt, "lbStFile", 300, 6, 220, 14, "");
  shStFileFix = Make<TShape>(this, gbCmdSt, "shStFileFix", 300, 24, 201, 12);
  shStFileFix->Brush()->SetColor(clWhite);
  shStFileFix->SetVisible(false);
  // The bar starts zero wide, one pixel inside the white 201-pixel frame.
  shStFileBar = Make<TShape>(this, gbCmdSt, "shStFileBar", 301, 25, 0, 10);
  shStFileBar->Brush()->SetColor(clNavy);
  shStFileBar->SetVisible(false);

  // start panel
  pnIni = Make<TPanel>(this, this, "pnIni", 0, 69, 744, 645, "Iniciando Vimb...");
  Fonte(pnIni, "Tahoma", 24, clNavy, fsBold);
  pnIni->SetColor(figuras::kFundoFigura);
  // Fires tmIniTimer every 2000 ms, starting now.
  tmIni = new TTimer(this);
  tmIni->SetName("tmIni");
  tmIni->SetInterval(2000);
  tmIni->OnTimer = Bind(this, &TfmMainStation::tmIniTimer);
  tmIni->SetEnabled(true);
  // A 500 ms status timer, created disabled; nothing here enables it.
  tmStatus = new TTimer(this);
  tmStatus->SetName("tmStatus");
  tmStatus->SetEnabled(false);
  tmStatus->SetInterval(500);
  tmStatus->OnTimer = Bind(this, &TfmMainStation::tmStatusTimer);

  // controls that are created hidden and nothing shows
  imU = Make<TImage>(this, this, "imU", 736, 70, 8, 8);
  imD = Make<TImage>(this, this, "imD", 736, 80, 8, 8);
  imU->SetVisible(false);
  imD->SetVisible(false);
  imU->OnClick = On(&TfmMainStation::imUClick);
  imD->OnClick = On(&TfmMainStation::imDClick);
  // A 2-pixel rule filling rows 66 to 67, between the header (66 tall) and the body (top 68).
  shSep = Make<TShape>(this, this, "shSep", 0, 66, 744, 2);
  btReboot = Make<TBitBtn>(this, this, "btReboot", 0, 0, 10, 10, "");
  btReboot->SetVisible(false);
  btDBG = Make<TBitBtn>(this, this, "btDBG", 0, 0, 10, 10, "");
  btDBG->SetVisible(false);

  // log panel, right of the normal width
  gbHlog = Make<TPanel>(this, this, "gbHlog", 760, 0, 366, 60, "LOG");
  pcLog = Make<TPageControl>(this, this, "pcLog", 778, 66, 330, 590);
  TTabSheet* folhas[2] = {pcLog->AddPage("ASC"), pcLog->AddPage("HEX")};
  TRichEdit* vistas[2];
  const char* nomesVistas[2] = {"reAsc", "reHex"};
  for (int i = 0; i < 2; ++i) {
    // Each view is 11 pixels shorter than pcLog. SetGB keeps this same formula when it resizes
    // pcLog.
    vistas[i] = Make<TRichEdit>(this, folhas[i], nomesVistas[i], 2, 2, 320, pcLog->Height() - 11);
    vistas[i]->SetReadOnly(true);
    vistas[i]->SetWordWrap(false);
    vistas[i]->SetScrollBars(TScrollStyle::ssBoth);
    vistas[i]->Font()->SetName("Courier New");
    vistas[i]->Font()->SetHeight(12);
    vistas[i]->Font()->SetColor(clBlack);
  }
  reAsc = vistas[0];
  reHex = vistas[1];
  // The views are owned by the form through unique_ptr, one for each edit.
  vistaAsc_ = std::make_unique<TVistaLog>(reAsc);
  vistaHex_ = std::make_unique<TVistaLog>(reHex);
  pnFlog = Make<TPanel>(this, this, "pnFlog", 778, 664, 330, 40, "");
  btLogAsc = Make<TSpeedButton>(this, pnFlog, "btLogAsc", 4, 8, 40, 24, "ASC");
  btLogHex = Make<TSpeedButton>(this, pnFlog, "btLogHex", 46, 8, 40, 24, "HEX");
  // Group 1 makes ASC and HEX exclusive, with ASC down. Both call LogSel.
  btLogAsc->SetGroupIndex(1);
  btLogHex->SetGroupIndex(1);
  btLogAsc->SetDown(true);
  btLogAsc->OnClick = Bind(this, &TfmMainStation::LogSel);
  btLogHex->OnClick = Bind(this, &TfmMainStation::LogSel);
  btLogClear = Make<TSpeedButton>(this, pnFlog, "btLogClear", 96, 8, 50, 24, "Limpar");
  btLogClear->OnClick = Bind(this, &TfmMainStation::btLogClearClick);
  btLogCor = Make<TSpeedButton>(this, pnFlog, "btLogCor", 156, 8, 24, 24, "");
  btLogMono = Make<TSpeedButton>(this, pnFlog, "btLogMono", 182, 8, 24, 24, "");
  figuras::PoeFigura(btLogCor, figuras::TFiguraBotao::LogColorido);
  figuras::PoeFigura(btLogMono, figuras::TFiguraBotao::LogMonocromatico);
  // Group 2 makes colour and monochrome exclusive, with colour down. Both call LogCor.
  btLogCor->SetGroupIndex(2);
  btLogMono->SetGroupIndex(2);
  btLogCor->SetDown(true);
  btLogCor->OnClick = Bind(this, &TfmMainStation::LogCor);
  btLogMono->OnClick = Bind(this, &TfmMainStation::LogCor);
  shLogSep1 = Make<TShape>(this, pnFlog, "shLogSep1", 325, 4, 2, 32);
  // The date and time are read once, when the frame is built.
  lbLogData = Make<TLabel>(this, pnFlog, "lbLogData", 328, 12, 70, 14, DateToStr(Now()));
  shLogSep2 = Make<TShape>(this, pnFlog, "shLogSep2", 410, 4, 2, 32);
  lbLogHora = Make<TLabel>(this, pnFlog, "lbLogHora", 413, 12, 60, 14, TimeToStr(Now()));
}

// ---------------------------------------------------------------- page registry

void TfmMainStation::CriaPaginas() {
// Each page is a hidden 720x420 box at window (12, 240) carrying its tag. It is moved into sbCorpo
// (top 240 − 68 = 172) and added to Paginas in the order MAINSTATION_PAGES lists it.
#define MAINSTATION_PAGE_CREATE(name, tag, caption)                      \
  name = Make<TGroupBox>(this, this, #name, 12, 240, 720, 420, caption); \
  name->SetTag(tag);                                                     \
  name->SetVisible(false);                                               \
  NoCorpo({name});                                                       \
  Paginas.push_back(name);
  MAINSTATION_PAGES(MAINSTATION_PAGE_CREATE)
#undef MAINSTATION_PAGE_CREATE
}

// Expects each control's Top in window coordinates and sbCorpo already made. Calling it twice on
// one control subtracts the offset twice.
void TfmMainStation::NoCorpo(std::initializer_list<TControl*> controles) {
  for (TControl* c : controles) {
    c->SetParent(sbCorpo);
    c->SetTop(c->Top() - sbCorpo->Top());
  }
}

// A linear search that returns the first page with the tag. It returns nullptr when none matches,
// as for the menu's tag 0.
TGroupBox* TfmMainStation::PaginaDaTag(int tag) const {
  for (TGroupBox* p : Paginas)
    if (p->Tag() == tag) return p;
  return nullptr;
}

// ---------------------------------------------------------------- navigation

void TfmMainStation::Navega(TObject* Sender) {
  // A null sender or one that is not a component counts as tag 0, the main menu.
  auto* comp = dynamic_cast<TComponent*>(Sender);
  int t = comp ? comp->Tag() : 0;
  bool c = Conectado;

  // The live port box appears only at tag 0 or below. On a page, the disabled twin appears instead
  // and btStop is disabled.
  gbPorta->SetVisible(t <= 0);
  gbPorta0->SetVisible(!gbPorta->Visible());
  btStop->SetEnabled(t <= 0);

  gbECFSt->SetVisible(c);
  gbECFStN->SetVisible(!c);
  // Each page module is told, through Navegou, whether the station is connected.
  Avisa([c](TPageModule& m) { m.Navegou(c); });
  gb0->SetVisible(!c);

  // At tag 0 the disconnected menu shows, or the six groups when connected, and the footer shows
  // either way. Connected at tag 15, only the port twin, the lamps and page 15 show.
  gb0Aut->SetVisible(t == 0 && !c);
  gbMenuFot->SetVisible(t == 0);
  for (TGroupBox* g : {gbMenuOnL, gbMenuDoc, gbMenuPrg, gbMenuGer, gbMenuTec, gbMenuAci})
    g->SetVisible(t == 0 && c);

  // Every page whose tag equals t is shown. For tag 0 or a negative tag, normally none is.
  for (TGroupBox* p : Paginas) p->SetVisible(p->Tag() == t);
  // Where the window scrolls, a page comes into view from its top, the menu
  // from the window's top.
  if (TGroupBox* p = PaginaDaTag(t))
    sbCorpo->ScrollInView(p);
  else
    sbCorpo->VertScrollBar()->SetPosition(0);
}

// Hides the lamps, the menus, the footer and every page. It leaves the port boxes, gb0 and gb0Aut
// as they are.
void TfmMainStation::GBinv() {
  gbECFSt->SetVisible(false);
  gbECFStN->SetVisible(false);
  for (TGroupBox* g : {gbMenuOnL, gbMenuDoc, gbMenuPrg, gbMenuGer, gbMenuTec, gbMenuAci})
    g->SetVisible(false);
  gbMenuFot->SetVisible(false);
  for (TGroupBox* p : Paginas) p->SetVisible(false);
}

void TfmMainStation::SetGB(int n) {
  // n = −1 moves the frame up 165 pixels and n = 1 moves it down 165. The shifts add up over
  // repeated calls.
  int d = 165 * n;
  // The frame's regions move by d; sbCorpo carries the controls inside it.
  std::initializer_list<TControl*> deslocados = {gbHeader, sbCorpo, imU,    gbMenuFot, gbCmdSt,
                                                 shSep,    gbHlog,  pnFlog, pcLog};
  for (TControl* c : deslocados) c->SetTop(c->Top() + d);
  // The pages, the menu and the banner take their place in the window.
  auto poe = [this](TControl* c, int topo) { c->SetBounds(12, topo - sbCorpo->Top(), c->Width(), c->Height()); };
  for (TGroupBox* p : Paginas) poe(p, n < 0 ? 75 : 240);
  poe(gb0Aut, n < 0 ? 75 : 240);
  poe(gb0, n < 0 ? 0 : 165);

  // pcLog is shortened by 82 pixels when moving up and lengthened by 82 when moving down. n = 0
  // leaves it as it is.
  if (n < 0) {
    pcLog->SetTop(pcLog->Top() + 82);
    pcLog->SetHeight(pcLog->Height() - 82);
  } else if (n > 0) {
    pcLog->SetTop(pcLog->Top() - 82);
    pcLog->SetHeight(pcLog->Height() + 82);
  }
  reAsc->SetHeight(pcLog->Height() - 11);
  reHex->SetHeight(pcLog->Height() - 11);

  // Growing raises the maximum before the height, and shrinking lowers the height first. This way
  // the height never exceeds the maximum at any step.
  if (n > 0) {
    SetMaxHeight(MaxHeight() + d);
    SetHeight(Height() + d);
  } else if (n < 0) {
    SetHeight(Height() + d);
    SetMaxHeight(MaxHeight() + d);
  }
  // Holds −165 after a move up and 0 otherwise, including after n = 0.
  GBDesloc = n < 0 ? d : 0;
  pnIni->SetLeft(0);
  pnIni->SetTop(69);
}

// These images start hidden. Each click shifts again by SetGB.
void TfmMainStation::imUClick(TObject*) { SetGB(-1); }
void TfmMainStation::imDClick(TObject*) { SetGB(1); }

void TfmMainStation::SetHint(TObject* Sender) {
  // An edit gets its current text as its hint. Any other sender is ignored.
  if (auto* e = dynamic_cast<TCustomEdit*>(Sender)) e->SetHint(e->Text());
}

// An OK-only box (flags 0) centred on the main window.
void TfmMainStation::FNOP() { fmMsg->Mostra(this, "Erro", "Função não implementada!", 0); }
