// The message editor between showings: what an accepted showing leaves is
// offered again; what a showing left without Ok added is not.
#include <filesystem>
#include <fstream>
#include <functional>

#include "mainwin/emu_fixture.h"
#include "operations/cmdeditor.h"
#include "operations/cmdformat.h"
#include "testing/layoutcheck.h"
#include "vcl/test_screen.h"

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

// A message of more bytes than the printer takes, however it would come in,
// is refused with a box that says so: the editor keeps what it shows, nothing
// is saved, and the message of the last Ok stays the one the pages get.
TEST_F(EditorDeMensagem, AMessageLongerThanThePrinterTakesIsRefusedSayingSo) {
  const std::string longa = std::string(2047, 'z') + "[CRLF]";  // 2,049 bytes
  const std::string doc = pasta.Path() + "/longa.msg920", salvo = pasta.Path() + "/salvo.msg920";
  const std::string bytes = pasta.Path() + "/bytes.bin";
  std::ofstream(doc, std::ios::binary) << Msg(longa);
  std::ofstream(bytes, std::ios::binary) << std::string(2049, 'b');
  d.Modal("fmCommandStation", [&](TForm&) {
    Byte("66");
    d.Click(*Ed().btOk);
  });
  ASSERT_EQ(Ed().Mostra(1, ""), 1);

  const char* const caixa = "Mensagem maior que 2048 bytes!";
  struct Caso {
    const char* nome;
    std::string inicial;  // the message the showing opens with
    std::function<void()> age;
    std::vector<std::string> caixas;
  } casos[] = {
      {"Ok", longa, [&] { d.Click(*Ed().btOk); }, {caixa, "Texto inválido!"}},
      {"Salvar Como",
       longa,
       [&] {
         d.File(salvo);
         d.Click(*Ed().btSaveAs);
       },
       {caixa}},
      {"Abrir",
       "[065]",
       [&] {
         d.File(doc);
         d.Click(*Ed().btOpen);
       },
       {caixa}},
      {"Adicionar um arquivo",
       "[065]",
       [&] {
         Ed().edTxtFile->SetText(bytes);
         d.Click(*Ed().btTxtFileAdd);
       },
       {caixa}},
  };
  for (Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    const std::size_t antes = d.boxes.size();
    d.okBoxesNeedScript = false;
    d.Modal("fmCommandStation", [&](TForm&) {
      c.age();
      EXPECT_TRUE(Ed().Visible());
      EXPECT_EQ(Ed().mmRes->Text(), Msg(c.inicial)) << "the editor keeps its text";
      d.Click(*Ed().btCancel);
    });
    EXPECT_EQ(Ed().Mostra(1, c.inicial), 2);
    d.okBoxesNeedScript = true;
    std::vector<std::string> vistas;
    for (std::size_t i = antes; i < d.boxes.size(); ++i) vistas.push_back(d.boxes[i].text);
    EXPECT_EQ(vistas, c.caixas);
    EXPECT_FALSE(std::filesystem::exists(salvo));
    EXPECT_EQ(Ed().Resposta.Texto, "[066]");
    ASSERT_EQ(Ed().Resposta.NumBytes, 1);
    EXPECT_EQ(Ed().Resposta.Bytes[0], 'B');
  }
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// The file row: "Selecionar..." chooses a file without an extension as it
// is named, and "Adicionar" adds its bytes.
TEST_F(EditorDeMensagem, TheFileRowTakesAFileWithoutAnExtension) {
  const std::string semext = pasta.Path() + "/semext";
  std::ofstream(semext, std::ios::binary) << "Oi";
  d.Modal("fmCommandStation", [&](TForm&) {
    d.File(semext);
    d.Click(*Ed().btTxtFile);  // "Selecionar..."
    EXPECT_EQ(Ed().edTxtFile->Text(), semext);
    d.Click(*Ed().btTxtFileAdd);  // "Adicionar"
    EXPECT_EQ(Ed().mmRes->Text(), Msg("Oi"));
    d.Click(*Ed().btOk);
  });
  ASSERT_EQ(Ed().Mostra(1, ""), 1);
  EXPECT_EQ(Ed().Resposta.Texto, "Oi");
  ASSERT_EQ(d.files.size(), 1u);
  EXPECT_EQ(d.files[0].title, "Abrir um Arquivo...");
  EXPECT_EQ(d.files[0].filter, "Todos os arquivos (*.*)|*.*");
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// On the 800 x 600 screen of the test programs, a document name too long for
// the room before "Limpar" is shown cut in its middle, its start and end
// kept, and whole in the label's hint; a short one is shown whole. Each name
// opened is shown anew, and the window stays tidy. A picture of the editor
// with the long name is kept beside the test program (editor_long_name.png).
TEST_F(EditorDeMensagem, ALongDocumentNameIsShownCutInItsMiddleBeforeLimpar) {
  if (!vcltest::OnScreenOf(800, 600)) return;
  const std::string longo = "Mensagem promocional de fim de ano para todas as lojas da rede, versao revisada em dezembro";
  for (const std::string& nome : {longo, std::string("curta")})
    std::ofstream(pasta.Path() + "/" + nome + ".msg920", std::ios::binary) << Msg("[066]");
  const auto png = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "editor_long_name.png";
  d.Modal("fmCommandStation", [&](TForm&) {
    TLabel& lb = *Ed().lbFileName;
    for (const std::string& nome : {longo, std::string("curta"), longo}) {
      SCOPED_TRACE(nome);
      d.File(pasta.Path() + "/" + nome + ".msg920");
      d.Click(*Ed().btOpen);
      ASSERT_EQ(lb.Caption(), nome);
      EXPECT_EQ(lb.Hint(), nome);
      EXPECT_TRUE(lb.ShowHint());
      const AnsiString mostrado = vcl::testing::ShownText(lb);
      if (nome == longo) {
        const size_t corte = mostrado.find('\x85');
        ASSERT_NE(corte, AnsiString::npos) << mostrado;
        EXPECT_GT(corte, 10u) << mostrado;
        EXPECT_EQ(mostrado.substr(0, corte), nome.substr(0, corte));
        const AnsiString fim = mostrado.substr(corte + 1);
        EXPECT_GT(fim.size(), 10u) << mostrado;
        EXPECT_EQ(nome.substr(nome.size() - fim.size()), fim);
      } else {
        EXPECT_EQ(mostrado, nome);
      }
      EXPECT_LE(lb.Left() + lb.Width(), Ed().btClr->Left());
      layoutcheck::ExpectTidyLayout(Ed());
    }
    EXPECT_TRUE(vcl::testing::GrabPng(Ed(), png.string()));
    d.Click(*Ed().btCancel);
  });
  EXPECT_EQ(Ed().Mostra(1, ""), 2);
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

}  // namespace
