// The message editor between showings: what an accepted showing leaves is
// offered again; what a showing left without Ok added is not.
#include <fstream>
#include <functional>

#include "mainwin/emu_fixture.h"
#include "operations/cmdeditor.h"
#include "operations/cmdformat.h"

using namespace vcl;

namespace {

class EditorDeMensagem : public JanelaComEmulador {
protected:
  TfmCommandStation& Ed() { return *fmCommandStation; }
  static std::string Msg(const std::string& texto) {
    return cmdfmt::kCabecalhoMsg + texto + cmdfmt::kRodapeMsg;
  }
  // Adds the byte v through "Binário:".
  void Byte(const char* v) {
    Ed().edTxtBin->SetText(v);
    d.Click(*Ed().btTxtBin);
  }
};

TEST_F(EditorDeMensagem, AShowingLeftWithoutOkLeavesTheMessageAsItOpened) {
  const std::string outro = pasta.Path() + "/outro.msg920";
  std::ofstream(outro, std::ios::binary) << Msg("[066]");
  struct Fim {
    const char* nome;
    std::function<void()> sai;
  } fins[] = {
      {"Cancelar", [&] { d.Click(*Ed().btCancel); }},
      {"close box", [&] { d.CloseBox(Ed()); }},
  };
  for (auto& fim : fins) {
    SCOPED_TRACE(fim.nome);
    // A fresh editor: a first showing left without Ok leaves it empty.
    Application->DestroyForms();
    CriaFormularios();
    d.Modal("fmCommandStation", [&](TForm&) {
      Byte("7");
      fim.sai();
    });
    ASSERT_EQ(Ed().Mostra(1, ""), 2);
    EXPECT_EQ(Ed().mmRes->Text(), Msg(""));

    // Accepted: the next showing with an empty text offers it again.
    d.Modal("fmCommandStation", [&](TForm&) {
      Byte("65");
      d.Click(*Ed().btOk);
    });
    ASSERT_EQ(Ed().Mostra(1, ""), 1);
    EXPECT_EQ(Ed().Resposta.Texto, "[065]");

    // Additions and a file opened in a showing left without Ok are gone;
    // the accepted message and the document's name stay.
    d.Modal("fmCommandStation", [&](TForm&) {
      EXPECT_EQ(Ed().mmRes->Text(), Msg("[065]"));
      Byte("9");
      d.File(outro);
      d.Box(IDNO, "Deseja salvar");
      d.Click(*Ed().btOpen);
      EXPECT_EQ(Ed().lbFileName->Caption(), "outro");
      Byte("10");
      fim.sai();
    });
    ASSERT_EQ(Ed().Mostra(1, ""), 2);
    EXPECT_TRUE(Ed().SemNome);
    EXPECT_EQ(Ed().lbFileName->Caption(), "Novo Arquivo");
    d.Modal("fmCommandStation", [&](TForm&) {
      EXPECT_EQ(Ed().mmRes->Text(), Msg("[065]"));
      d.Click(*Ed().btOk);
    });
    ASSERT_EQ(Ed().Mostra(1, ""), 1);
    EXPECT_EQ(Ed().Resposta.Texto, "[065]");
    ASSERT_EQ(Ed().Resposta.NumBytes, 1);
    EXPECT_EQ(Ed().Resposta.Bytes[0], 'A');
  }
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

}  // namespace
