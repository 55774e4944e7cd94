// The header-line editor: codes to formatted text and back through the real
// window, its formatting buttons, and the preview of the print line.
#include "configuration/rtfeditor.h"

#include <gtest/gtest.h>

#include "mainwin/msgdialogs.h"
#include "mainwin/testutil.h"
#include "vcl/testing.h"

using namespace vcl;
using vcl::testing::Driver;

namespace {

const AnsiString E = "\x1b";

class Editor : public ::testing::Test {
protected:
  void SetUp() override {
    d.ScaleSleep(0.01);
    Application->CreateForm(fmMsg);
    Application->CreateForm(fmRTFeditor);
    ed = fmRTFeditor;
  }
  void TearDown() override {
    Application->DestroyForms();
    EXPECT_TRUE(d.failures.empty()) << d.Failures();
  }
  // Opens the editor on codes, lets `act` work in it and returns the result.
  int Edita(const char* codigos, bool terminaLinha, std::function<void()> act, int max = 120) {
    d.Modal("fmRTFeditor", [act](TForm&) { act(); });
    return ed->Mostra("Titulo", "Grupo", codigos, max, terminaLinha);
  }
  AnsiString Codigos() const { return AnsiString(ed->Resposta.Codigos, ed->Resposta.NumBytes); }
  // The buttons then show the selection, as after the mouse release that ends it.
  void Seleciona(int inicio, int n) {
    ed->reEdit->SetSelStart(inicio);
    ed->reEdit->SetSelLength(n);
    ed->FormatButtons();
  }

  mainwin_test::PastaTemporaria pasta;
  Driver d;
  TfmRTFeditor* ed = nullptr;
};

// Codes opened in the editor and confirmed come back as the editor writes
// them: its own codes unchanged, the printer's other forms of the same
// print in the editor's form, and what it cannot show left out with a notice.
TEST_F(Editor, CodesRoundTripThroughTheEditor) {
  struct Caso {
    AnsiString entrada, saida;
    bool aviso;
  } casos[] = {
      {"EMPRESA LTDA", "EMPRESA LTDA", false},
      {"A" + E + "EBC" + E + "FD", "A" + E + "EBC" + E + "FD", false},
      {E + "M2ab" + E + "M0" + E + "M1cd" + E + "M0", E + "M2ab" + E + "M0" + E + "M1cd" + E + "M0", false},
      {E + "M1ab" + E + "M0" + E + "M2cd" + E + "M0", E + "M1ab" + E + "M0" + E + "M2cd" + E + "M0", false},
      {E + "-1" + E + "W1x" + E + "w1y" + E + "-0" + E + "W0" + E + "w0",
       E + "-1" + E + "W1x" + E + "w1y" + E + "-0" + E + "W0" + E + "w0", false},
      {E + "Eab" + E + "F\ncd", E + "Eab" + E + "F\ncd", false},
      {E + "W1ab\n" + E + "W1cd" + E + "W0", E + "W1ab" + E + "W0\n" + E + "W1cd" + E + "W0", false},
      // Other forms of the same print.
      {"\x0e"
       "ab\x14"
       "cd",
       E + "W1ab" + E + "W0cd", false},
      {E +
           "\x0e"
           "ab" +
           E + "@cd",
       E + "W1ab" + E + "W0cd", false},
      {E + "Eab\ncd", E + "Eab" + E + "F\n" + E + "Ecd" + E + "F", false},
      {E + "-\x01x", E + "-1x" + E + "-0", false},
      // "ESC M" switches its font over.
      {E + "M2ab" + E + "M2cd", E + "M2ab" + E + "M0cd", false},
      // What the editor cannot show.
      {"a\x0f"
       "b\x12"
       "c",
       "abc", true},
      {"a" + E + "y" +
           "\x05"
           "b" +
           E + "*" +
           "\x01"
           "c",
       "abc", true},
      {"a" + E + "Zb", "ab", true},
      {"ab\r\ncd\re", "ab\ncd\ne", true},
  };
  for (const Caso& c : casos) {
    bool aviso = false;
    int r = Edita(c.entrada.c_str(), false, [&] {
      aviso = ed->lbPerdas->Visible();
      d.Click(*ed->btOk);
    });
    EXPECT_EQ(r, 1);
    EXPECT_EQ(Codigos(), c.saida) << c.entrada;
    EXPECT_EQ(ed->Resposta.NumBytes, int(c.saida.size()));
    EXPECT_EQ(aviso, c.aviso) << c.entrada;
    EXPECT_EQ(ed->Resposta.Texto, TfmRTFeditor::RetiraFormato(c.saida)) << c.entrada;
  }
}

TEST_F(Editor, PlainTextGivesItsOwnCodesWithOneLineEnd) {
  Edita(nullptr, true, [&] {
    EXPECT_EQ(ed->lbTit->Caption(), "Titulo");
    EXPECT_EQ(ed->gbEdit->Caption(), " Grupo ");
    d.Type(*ed->reEdit, "LOJA 1");
    d.Click(*ed->btVer);
    EXPECT_EQ(Codigos(), "LOJA 1\n");
    d.Click(*ed->btOk);
  });
  EXPECT_EQ(Codigos(), "LOJA 1\n");
  EXPECT_EQ(ed->Resposta.Texto, "LOJA 1\n");
  // Cancelar leaves the last result as it was.
  int r = Edita("OUTRA", true, [&] { d.Click(*ed->btConfigClicheCancel); });
  EXPECT_EQ(r, 2);
  EXPECT_EQ(Codigos(), "LOJA 1\n");
}

TEST_F(Editor, ButtonsFormatTheSelectedCharacters) {
  Edita(nullptr, false, [&] {
    d.Type(*ed->reEdit, "um dois tres");
    Seleciona(3, 4);
    d.Click(*ed->btN);
    EXPECT_TRUE(ed->btN->Down());
    Seleciona(8, 4);
    d.Click(*ed->btFC);
    EXPECT_TRUE(ed->btFC->Down());
    EXPECT_FALSE(ed->btFN->Down());
    Seleciona(10, 2);
    d.Click(*ed->btFE);
    // A mixed selection leaves every font button up, and shows the bold of one character.
    Seleciona(0, 12);
    ed->FormatButtons();
    EXPECT_FALSE(ed->btFN->Down() || ed->btFC->Down() || ed->btFE->Down());
    EXPECT_TRUE(ed->btN->Down());
    EXPECT_FALSE(ed->btW->Down());
    d.Click(*ed->btOk);
  });
  EXPECT_EQ(Codigos(), "um " + E + "Edois" + E + "F " + E + "M2tr" + E + "M0" + E + "M1es" + E + "M0");
}

// After the whole text is selected and deleted, the buttons show the look of
// its first character and what is typed next takes it: text in the Normal
// font shows in that font's colour, not in the edit's own.
TEST_F(Editor, TypingAfterDeletingEverythingTakesWhatTheButtonsShow) {
  struct Caso {
    AnsiString codigos;
    int tecla;
    TSpeedButton* TfmRTFeditor::*fonte;
    bool negrito;
    AnsiString saida;
  } casos[] = {
      {"LOJA 1", VK_DELETE, &TfmRTFeditor::btFN, false, "xy"},
      {"LOJA 1", VK_BACK, &TfmRTFeditor::btFN, false, "xy"},
      {E + "M1" + E + "Eab" + E + "F" + E + "M0cd", VK_DELETE, &TfmRTFeditor::btFE, true,
       E + "M1" + E + "Exy" + E + "M0" + E + "F"},
  };
  for (const Caso& c : casos) {
    Edita(c.codigos.c_str(), false, [&] {
      ed->reEdit->SelectAll();
      d.Key(*ed->reEdit, c.tecla);
      EXPECT_EQ(ed->reEdit->Text(), "");
      EXPECT_TRUE((ed->*c.fonte)->Down()) << c.codigos;
      EXPECT_EQ(ed->btN->Down(), c.negrito) << c.codigos;
      d.Type(*ed->reEdit, "xy");
      EXPECT_TRUE((ed->*c.fonte)->Down()) << c.codigos;
      EXPECT_EQ(ed->btN->Down(), c.negrito) << c.codigos;
      ed->reEdit->SetSelStart(0);
      ed->reEdit->SetSelLength(1);
      const TFont& f = c.fonte == &TfmRTFeditor::btFE ? ed->FonteElite : ed->FonteNormal;
      EXPECT_EQ(ed->reEdit->SelAttributes()->Name(), f.Name()) << c.codigos;
      EXPECT_EQ(ed->reEdit->SelAttributes()->Color(), f.Color()) << c.codigos;
      d.Click(*ed->btOk);
    });
    EXPECT_EQ(Codigos(), c.saida) << c.codigos;
  }
}

// With nothing selected a formatting button changes nothing, and the buttons
// go back to showing the look at the caret: what they show after the press
// is what the next typed character gets. At the end of a plain text and at
// the end of one written bold, underlined, expanded, double height in Elite.
TEST_F(Editor, AButtonPressedWithNothingSelectedShowsWhatTypingGives) {
  using Botao = TSpeedButton* TfmRTFeditor::*;
  const Botao botoes[] = {&TfmRTFeditor::btN,  &TfmRTFeditor::btS,  &TfmRTFeditor::btW, &TfmRTFeditor::btD,
                          &TfmRTFeditor::btFN, &TfmRTFeditor::btFC, &TfmRTFeditor::btFE};
  const AnsiString textos[] = {"", "ab", E + "M1" + E + "E" + E + "-1" + E + "W1" + E + "w1ab"};
  for (const AnsiString& codigos : textos)
    for (Botao b : botoes) {
      const std::string caso = "codes \"" + codigos + "\", button " + (ed->*b)->Name();
      Edita(codigos.c_str(), false, [&] {
        d.Click(*(ed->*b));
        const std::vector<bool> mostrados = {ed->btN->Down(), ed->btS->Down(),  ed->btW->Down(),
                                             ed->btD->Down(), ed->btFN->Down(), ed->btFC->Down(),
                                             ed->btFE->Down()};
        d.Type(*ed->reEdit, "x");
        const cliche::TAtributos a = ed->LeEdit(ed->reEdit).back().A;
        const std::vector<bool> digitado = {a.Negrito,
                                            a.Sublinhado,
                                            a.Expandido,
                                            a.Duplo,
                                            a.Fonte == cliche::fNormal,
                                            a.Fonte == cliche::fCondensada,
                                            a.Fonte == cliche::fElite};
        EXPECT_EQ(mostrados, digitado) << caso;
        d.Click(*ed->btConfigClicheCancel);
      });
    }
}

TEST_F(Editor, AFontChangeKeepsExpandedBoldUnderlineAndDoubleHeight) {
  Edita(nullptr, false, [&] {
    d.Type(*ed->reEdit, "xy");
    Seleciona(0, 1);
    for (TSpeedButton* b : {ed->btN, ed->btS, ed->btW, ed->btD}) d.Click(*b);
    EXPECT_EQ(ed->reEdit->SelAttributes()->Color(), TColor(255));
    d.Click(*ed->btFE);
    EXPECT_EQ(ed->reEdit->SelAttributes()->Name(), "Courier New");
    EXPECT_EQ(ed->reEdit->SelAttributes()->Size(), 20);
    EXPECT_EQ(ed->reEdit->SelAttributes()->Color(), TColor(255));
    // Expanded off: the colour of the character's font.
    d.Click(*ed->btW);
    EXPECT_EQ(ed->reEdit->SelAttributes()->Color(), ed->FonteElite.Color());
    d.Click(*ed->btW);
    d.Click(*ed->btOk);
  });
  EXPECT_EQ(Codigos(), E + "M1" + E + "E" + E + "-1" + E + "W1" + E + "w1x" + E + "M0" + E + "F" + E + "-0" +
                           E + "W0" + E + "w0y");
}

TEST_F(Editor, LinesWrapOnThePrintLine) {
  using cliche::AjustaLinhas;
  const AnsiString w1 = E + "W1";
  struct Caso {
    AnsiString codigos;
    int largura;
    AnsiString esperado;
  } casos[] = {
      {AnsiString(48, 'a'), 576, AnsiString(48, 'a')},
      {AnsiString(49, 'a'), 576, AnsiString(48, 'a') + "\n" + "a"},
      {w1 + AnsiString(25, 'a'), 576, w1 + AnsiString(24, 'a') + "\n" + w1 + "a"},
      {E + "M2" + AnsiString(64, 'c'), 576, E + "M2" + AnsiString(64, 'c')},
      {E + "M1" + AnsiString(42, 'e'), 576, E + "M1" + AnsiString(41, 'e') + "\ne"},
      {AnsiString(30, 'a'), 358, AnsiString(29, 'a') + "\n" + "a"},
      {"ab\ncd", 24, "ab\ncd"},
  };
  for (const Caso& c : casos) EXPECT_EQ(AjustaLinhas(c.codigos, c.largura), c.esperado) << c.codigos;
}

TEST_F(Editor, RetiraFormatoLeavesTheTextAndItsLineEnds) {
  EXPECT_EQ(TfmRTFeditor::RetiraFormato(E + "M2abc" + E + "M0"), "abc");
  EXPECT_EQ(TfmRTFeditor::RetiraFormato("\x0e"
                                        "a\x0f"
                                        "b\x12\x14"
                                        "c\r\nd" +
                                        E + "E" + E + "y1e"),
            "abc\r\nde");
  EXPECT_EQ(TfmRTFeditor::RetiraFormato(AnsiString("ab\0cd", 5)), "ab");
  EXPECT_EQ(TfmRTFeditor::RetiraFormato("ab" + E + "M"), "ab");
}

// With the logo at the left, 200 dots wide, text starts 218 pixels from the
// preview's left and a line holds 358 dots; the logo's place is fixed until
// the mark is cleared.
TEST_F(Editor, TheLogoPlacesThePreviewText) {
  TBitmap logo;
  logo.SetSize(200, 80);
  ed->SetLogo({1, 200, 80, &logo});
  EXPECT_EQ(ed->MargemEsq, 218);
  EXPECT_EQ(ed->MargemSup, 0);
  EXPECT_EQ(ed->LarguraLinha, 358);
  ed->SetLogo({0, 576, 100, nullptr});
  EXPECT_EQ(ed->MargemEsq, 218) << "LogoDefinido keeps the first placement";
  Edita(nullptr, false, [&] {
    d.Type(*ed->reEdit, AnsiString(30, 'M'));
    d.Click(*ed->btVer);
    EXPECT_EQ(ed->PosLinha[0], 29 * 12);
    EXPECT_EQ(ed->PosLinha[1], 12);
    EXPECT_TRUE(ed->imLogo->Visible());
    TCanvas* c = ed->imOut->Picture()->Bitmap()->Canvas();
    auto tinta = [&](int x0, int x1) {
      for (int x = x0; x < x1; ++x)
        for (int y = 0; y < 45; ++y)
          if (c->Pixel(x, y) != c->Pixel(0, 0)) return true;
      return false;
    };
    EXPECT_FALSE(tinta(0, 218));
    EXPECT_TRUE(tinta(218, 230));
    d.Click(*ed->BitBtn1);
    EXPECT_FALSE(ed->imLogo->Visible());
    EXPECT_EQ(ed->PosLinha[0], 0);
    d.Click(*ed->btConfigClicheCancel);
  });
  ed->LogoDefinido = false;
  ed->SetLogo({0, 576, 100, nullptr});
  EXPECT_EQ(ed->MargemEsq, 0);
  EXPECT_EQ(ed->MargemSup, 100);
  EXPECT_EQ(ed->LarguraLinha, 576);
}

// Every preview starts from a blank paper: a line previewed after another
// gives the very picture it gives alone in a new editor, the paper is blank
// again at each showing, and "Limpar" blanks it.
TEST_F(Editor, EachPreviewStartsFromABlankPaper) {
  TBitmap logo;
  logo.SetSize(120, 60);
  logo.Canvas()->Brush()->SetColor(clBlack);
  logo.Canvas()->FillRect(TRect(10, 10, 110, 50));
  auto emBranco = [&] {
    TCanvas* c = ed->imOut->Picture()->Bitmap()->Canvas();
    for (int y = 0; y < 188; ++y)
      for (int x = 0; x < 621; ++x)
        if (c->Pixel(x, y) != ed->pnVisual->Color()) return false;
    return true;
  };
  // The picture of a preview of `codigos` in the editor as it stands.
  auto previa = [&](const AnsiString& codigos) {
    std::vector<uint8_t> figura;
    Edita(codigos.c_str(), true, [&] {
      EXPECT_TRUE(emBranco()) << "at the showing of " << codigos;
      EXPECT_FALSE(ed->imLogo->Visible());
      d.Click(*ed->btVer);
      EXPECT_TRUE(ed->imLogo->Visible());
      figura = ed->imOut->Picture()->Bitmap()->SaveToBytes();
      d.Click(*ed->btOk);
    });
    return figura;
  };
  const AnsiString razao = E + "EEMPRESA" + E + "F DE TESTES LTDA";
  const AnsiString endereco = "RUA DAS FLORES, 123\n" + E + "W1SAO PAULO" + E + "W0";
  ed->SetLogo({1, 120, 60, &logo});
  const std::vector<uint8_t> primeira = previa(razao);
  previa(E + "M2LOJA 1");
  const std::vector<uint8_t> depois = previa(endereco);
  EXPECT_NE(depois, primeira);

  Application->DestroyForms();
  Application->CreateForm(fmMsg);
  Application->CreateForm(fmRTFeditor);
  ed = fmRTFeditor;
  ed->SetLogo({1, 120, 60, &logo});
  EXPECT_TRUE(depois == previa(endereco)) << "the address previewed after other lines differs from it alone";

  Edita(razao.c_str(), false, [&] {
    d.Click(*ed->btVer);
    EXPECT_FALSE(emBranco());
    d.Click(*ed->BitBtn1);
    EXPECT_TRUE(emBranco()) << "Limpar";
    EXPECT_FALSE(ed->imLogo->Visible());
    EXPECT_EQ(ed->reEdit->Text(), "EMPRESA DE TESTES LTDA") << "the text stays";
    d.Click(*ed->btConfigClicheCancel);
  });
}

// Past the editor's limits: lines beyond the preview's ten are not drawn,
// and codes above 2,047 bytes are refused and keep the window open.
TEST_F(Editor, LimitsAreKept) {
  AnsiString linhas;
  for (int i = 0; i < 30; ++i) linhas += "L\n";
  Edita(linhas.c_str(), false, [&] {
    d.Click(*ed->btVer);
    EXPECT_EQ(ed->PosLinha[9], 12);
    d.Click(*ed->btOk);
  });
  EXPECT_EQ(Codigos(), linhas);

  AnsiString longo;
  for (int i = 0; i < 400; ++i) longo += E + "Ea" + E + "Fb";  // 6 bytes a pair: 2,400
  int r = Edita(longo.c_str(), false, [&] {
    d.Modal("fmMsg", [&](TForm&) {
      EXPECT_EQ(fmMsg->lbTitulo->Caption(), "Erro");
      EXPECT_NE(fmMsg->lbMsg->Caption().find("2047"), AnsiString::npos);
      d.Click(*fmMsg->btOk);
    });
    d.Click(*ed->btOk);
    d.At(0, [&] {
      EXPECT_TRUE(ed->Visible());
      d.Click(*ed->btConfigClicheCancel);
    });
  });
  EXPECT_EQ(r, 2);
  EXPECT_FALSE(d.ScriptsLeft());
  EXPECT_EQ(Codigos(), linhas);
}

}  // namespace
