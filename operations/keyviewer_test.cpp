#include "operations/keyviewer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "devlink/test_support.h"
#include "mainwin/emu_fixture.h"
#include "operations/msgscript.h"
#include "testing/layoutcheck.h"
#include "vcl/test_screen.h"

using namespace vcl;
using mainwin_test::Mod;

namespace {

// The key page with a printer holding keys of every type but the fifth, one
// answer of three fields among them.
class Chaves : public ComEmulador {
protected:
  void AntesDeConectar() override {
    emu.with([](ecfemu::ModelState& s) {
      s.keys[1] = {{"A1B2", "03"}};
      s.keys[2] = {{"N2|E2", "SOBRA"}};  // answers three fields
      s.keys[3] = {{"C0FFEE01", "010001"}, {"BEEF0002", "03"}};
      s.keys[4].clear();
      for (int i = 1; i <= 6; ++i) s.keys[4].push_back({"N4" + std::to_string(i), "E4" + std::to_string(i)});
      s.keys[5].clear();
    });
  }
  void SetUp() override {
    ComEmulador::SetUp();
    m = Mod<TChaves>();
    fm->Navega(fm->btReboot);
    d.Click(*fm->btNavRel);
    d.Click(*mainwin_test::Ctl<TBitBtn>("btRelKey"));
    ASSERT_TRUE(fm->PaginaDaTag(907)->Visible());
  }
  void Caixa(const AnsiString& titulo, const AnsiString& texto) { CaixaOk(d, titulo, texto); }
  void Le(int tipo) {
    d.Select(*m->cbRelKeyTipo, tipo);
    d.Click(*m->btRelKeyRead);
  }
  TChaves* m = nullptr;
};

TEST_F(Chaves, EachTypeIsReadAndShown) {
  layoutcheck::ExpectTidyLayout(*fm->PaginaDaTag(907));
  struct Caso {
    int tipo;
    const char* n;
    const char* e;
    int chaves;
  } casos[] = {
      {1, "A1B2", "03", 1},
      {2, "N2", "E2", 1},
      {3, "ECF possui 2 'Chaves AD_Documentos' programadas", nullptr, 2},
      {4, "ECF possui 5 'Chaves AD_Fisco' programadas", nullptr, 5},
      {5, "Erro!", "Erro!", 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.tipo);
    Le(c.tipo);
    EXPECT_EQ(m->edRelKeyN->Text(), c.n);
    EXPECT_EQ(m->edRelKeyE->Text(), c.e ? c.e : c.n);
    EXPECT_EQ(m->edRelKeyN->Hint(), m->edRelKeyN->Text());
    EXPECT_EQ(NumChaves, c.chaves);
  }
  const auto q = Quadros({26});
  ASSERT_EQ(q.size(), 5u);
  EXPECT_EQ(q[4].ParamText(), "20|5|");
  // The failed read left no key behind.
  Caixa("Erro", "Não leu chave!");
  d.Click(*m->btRelKeyView);
  Caixa("Erro", "Não leu chave!");
  d.Click(*m->btRelKeySave);
  EXPECT_TRUE(d.files.empty());
}

TEST_F(Chaves, TwoKeysArePagedInTheViewerAndSavedAsTwoFiles) {
  Le(3);
  d.Modal("fmKeyEditor", [this](TForm& f) {
    layoutcheck::ExpectTidyLayout(f);
    EXPECT_EQ(fmKeyEditor->lbTit->Caption(), "Chave Pública AD_Documentos");
    EXPECT_EQ(fmKeyEditor->lbViewTit->Caption(), "Chave 1");
    EXPECT_EQ(fmKeyEditor->mmViewN->Text(), "C0FFEE01");
    EXPECT_EQ(fmKeyEditor->edViewE->Text(), "010001");
    EXPECT_FALSE(fmKeyEditor->btViewRev->Enabled());
    d.Click(*fmKeyEditor->btViewFF);
    EXPECT_EQ(fmKeyEditor->lbViewTit->Caption(), "Chave 2");
    EXPECT_EQ(fmKeyEditor->mmViewN->Text(), "BEEF0002");
    EXPECT_EQ(fmKeyEditor->edViewE->Text(), "03");
    EXPECT_FALSE(fmKeyEditor->btViewFF->Enabled());
    d.Click(*fmKeyEditor->btViewRev);
    EXPECT_EQ(fmKeyEditor->lbViewTit->Caption(), "Chave 1");
    d.Click(*fmKeyEditor->btOk);
  });
  d.Click(*m->btRelKeyView);
  EXPECT_EQ(fmKeyEditor->Left(), fm->Left());

  const std::string dir = pasta.Path() + "/chaves/";
  ASSERT_TRUE(std::filesystem::create_directory(dir));
  d.File(dir + "K.txt");
  Caixa("Chave Pública AD_Documentos", "Salva em\r\n'" + dir + "'");
  d.Click(*m->btRelKeySave);
  ASSERT_EQ(d.files.size(), 1u);
  EXPECT_EQ(d.files[0].kind, "save");
  EXPECT_EQ(d.files[0].title, "Salvar Chave Pública...");
  EXPECT_EQ(d.files[0].filter, "Arquivo de Chave ECF (*.txt)|*.txt");
  EXPECT_EQ(d.files[0].defaultExt, "txt");
  EXPECT_EQ(ExtractFileName(d.files[0].proposed), "KX100000000000000123_AD_Documentos");
  EXPECT_EQ(mainwin_test::LeArquivo(dir + "K_1.txt"), "N = C0FFEE01\r\nE = 010001\r\n");
  EXPECT_EQ(mainwin_test::LeArquivo(dir + "K_2.txt"), "N = BEEF0002\r\nE = 03\r\n");
  EXPECT_FALSE(vcl::FileExists(dir + "K.txt"));

  // A key that cannot be written whole is named, the next one is still
  // saved, and no notice says the keys were saved.
  std::filesystem::remove(dir + "K_1.txt");
  std::filesystem::remove(dir + "K_2.txt");
  d.File(dir + "K.txt");
  Caixa("Erro", "Erro ao salvar chave!");
  {
    devtest::FileSizeLimit limite(25);  // the first key's 27 bytes do not fit, the second's 23 do
    d.Click(*m->btRelKeySave);
  }
  EXPECT_FALSE(d.ScriptsLeft());
  EXPECT_TRUE(d.failures.empty()) << d.Failures();  // no "Salva em" notice
  EXPECT_EQ(mainwin_test::LeArquivo(dir + "K_2.txt"), "N = BEEF0002\r\nE = 03\r\n");
}

// Saved into a folder whose path runs to 3,800 characters, on a small
// screen: the box names the whole folder.
TEST_F(Chaves, AKeySavedIntoADeepFolderNamesItWhole) {
  if (!vcltest::OnScreenOf(800, 600)) return;
  Le(3);
  const std::string dir = PastaFunda(pasta.Path(), 3800);
  d.File(dir + "K.txt");
  CaixaInteiraOk(d, "Chave Pública AD_Documentos", "Salva em\r\n'" + dir + "'", "x/'");
  d.Click(*m->btRelKeySave);
  EXPECT_EQ(mainwin_test::LeArquivo(dir + "K_2.txt"), "N = BEEF0002\r\nE = 03\r\n");
  EXPECT_FALSE(d.ScriptsLeft());
  EXPECT_EQ(d.Failures(), "");
}

TEST_F(Chaves, OneKeyIsSavedUnderTheChosenNameAndAFolderThatIsNotThereStops) {
  Caixa("Erro", "Selecione 'Tipo'!");
  d.Click(*m->btRelKeyRead);
  Le(1);
  const std::string arquivo = pasta.Path() + "/uma.txt";
  d.File(arquivo);
  Caixa("Chave Pública AD_SoftwareBasico", "Salva em\r\n'" + pasta.Path() + "/'");
  d.Click(*m->btRelKeySave);
  EXPECT_EQ(mainwin_test::LeArquivo(arquivo), "N = A1B2\r\nE = 03\r\n");

  d.File(pasta.Path() + "/nao/existe.txt");
  Caixa("Erro", "Erro ao criar arquivo chave!");
  d.Click(*m->btRelKeySave);
  d.File(std::nullopt);  // cancelled: nothing saved, nothing said
  d.Click(*m->btRelKeySave);

  // Another type empties the fields: nothing to view until the next read.
  d.Select(*m->cbRelKeyTipo, 2);
  EXPECT_EQ(m->edRelKeyN->Text(), "");
  Caixa("Erro", "Não leu chave!");
  d.Click(*m->btRelKeyView);

  Le(1);
  d.Click(*m->btRelKeyCancel);
  EXPECT_TRUE(fm->PaginaDaTag(9)->Visible());
  EXPECT_EQ(m->edRelKeyN->Text(), "");
  EXPECT_EQ(m->cbRelKeyTipo->ItemIndex(), 0);
}

// A key file is made anew: a regular file at its name is replaced, and a
// link (even one that leads nowhere), a pipe or a folder put there is neither
// followed nor opened; the saving stops at it with "Erro ao criar arquivo
// chave!", the keys before it saved, and nothing says the keys were saved.
TEST_F(Chaves, AKeyFileIsNeverWrittenThroughWhatHoldsItsName) {
  namespace fs = std::filesystem;
  Le(3);
  const std::string dir = pasta.Path() + "/chaves/", alvo = pasta.Path() + "/alvo.txt",
                    pendente = pasta.Path() + "/nada/ali";
  ASSERT_TRUE(fs::create_directory(dir));
  const std::string primeira = "N = C0FFEE01\r\nE = 010001\r\n";
  for (const char* nome : {"K_1.txt", "K_2.txt"}) {
    for (const devtest::ForeignEntry& c : devtest::ForeignEntries(alvo, pendente)) {
      SCOPED_TRACE(std::string(nome) + ": " + c.what);
      fs::remove_all(dir);
      fs::create_directory(dir);
      std::ofstream(alvo, std::ios::trunc) << "intacto";
      const std::string ocupado = dir + nome;
      c.make(ocupado.c_str());
      const fs::file_type tipo = fs::symlink_status(ocupado).type();
      devtest::PipeDeadline prazo(ocupado);
      d.File(dir + "K.txt");
      Caixa("Erro", "Erro ao criar arquivo chave!");
      d.Click(*m->btRelKeySave);
      EXPECT_FALSE(d.ScriptsLeft());
      EXPECT_FALSE(prazo.Opened()) << "the pipe was opened";
      EXPECT_EQ(fs::symlink_status(ocupado).type(), tipo) << "left as it was";
      EXPECT_EQ(mainwin_test::LeArquivo(alvo), "intacto");
      EXPECT_FALSE(fs::exists(fs::symlink_status(pendente))) << "a dangling link's target is not made";
      if (std::string(nome) == "K_2.txt") {
        EXPECT_EQ(mainwin_test::LeArquivo(dir + "K_1.txt"), primeira) << "the key before it is saved";
      } else {
        EXPECT_FALSE(fs::exists(fs::symlink_status(dir + "K_2.txt"))) << "the saving stops";
      }
    }
  }
  // A regular file at the name is replaced whole.
  fs::remove_all(dir);
  fs::create_directory(dir);
  std::ofstream(dir + "K_1.txt") << std::string(100, 'x');
  d.File(dir + "K.txt");
  Caixa("Chave Pública AD_Documentos", "Salva em\r\n'" + dir + "'");
  d.Click(*m->btRelKeySave);
  EXPECT_EQ(mainwin_test::LeArquivo(dir + "K_1.txt"), primeira);
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

}  // namespace
