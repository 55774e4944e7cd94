#include "operations/keyviewer.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "devlink/test_support.h"
#include "mainwin/emu_fixture.h"
#include "operations/msgscript.h"
#include "testing/layoutcheck.h"
#include "vcl/test_screen.h"

using namespace vcl;
using mainwin_test::Mod;

namespace {

// Which file a name holds (0 for none): the same file after a save in place.
ino_t Inode(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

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

// A key file is never written through what holds its name: a regular file
// there is replaced, and a link (even one that leads nowhere), a pipe or a
// folder put there is neither followed nor opened; the saving stops at it with "Erro ao criar arquivo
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

// The key replaces a file that is there as the editor saves a document: the
// file keeps its owner, group and permissions (root saving another user's
// private file), its other names and its access list (written in place,
// every name reading the key), and a user who may write the file but not
// its folder saves it in place; a file that cannot grow to the key's size
// keeps its earlier text whole, with "Erro ao salvar chave!". Nothing is
// left beside it.
TEST_F(Chaves, ASavedKeyKeepsWhatItsFileIs) {
  namespace fs = std::filesystem;
  const vcltest::OtherUser u = vcltest::TheOtherUser();
  const bool root = ::geteuid() == 0;
  Le(1);
  const std::string chave = "N = A1B2\r\nE = 03\r\n", antes = "N = antiga, e mais longa\r\nE = antiga\r\n";
  ASSERT_EQ(::chmod(pasta.Path().c_str(), 0755), 0);  // the other user reaches the folders inside
  const std::string aberta = pasta.Path() + "/aberta", fechada = pasta.Path() + "/fechada";
  ASSERT_TRUE(fs::create_directory(aberta));
  ASSERT_TRUE(fs::create_directory(fechada));
  struct Destrava {
    std::string pasta;
    ~Destrava() { ::chmod(pasta.c_str(), 0755); }
  } destrava{fechada};
  // The key saved to arquivo as a user would, and what the box said and the
  // file reads afterwards; it checks nothing itself, so a child process as
  // another user can run it.
  auto salva = [&](const std::string& arquivo) {
    std::string r;
    const size_t falhas = d.failures.size();
    d.File(arquivo);
    d.Modal("fmMsg", [&](TForm&) {
      r += "[" + fmMsg->lbTitulo->Caption() + ": " + fmMsg->lbMsg->Caption() + "] ";
      d.Click(*fmMsg->btOk);
    });
    d.Click(*m->btRelKeySave);
    if (d.ScriptsLeft()) r += "<no box> ";
    for (size_t i = falhas; i < d.failures.size(); ++i) r += "<" + d.failures[i] + "> ";
    return r + mainwin_test::LeArquivo(arquivo);
  };
  const std::string salvaEm = "[Chave Pública AD_SoftwareBasico: Salva em\r\n'";
  struct Caso {
    const char* nome;
    std::string arquivo;
    std::function<bool(const std::string&)> prepara;  // false: this system cannot have it
    bool comoOutro;                                   // saved by the other user, in a child process
    rlim_t limite;                                    // the most a file may grow to; 0 for no limit
    bool salva;                                       // the key is saved; else the earlier text stays
    bool noLugar;                                     // written in place: the same file
    const char* atributo;                             // one the file has and keeps
  } casos[] = {
      {"another user's private file, saved by root", aberta + "/dele.txt",
       [&](const std::string& p) {
         return root && ::chown(p.c_str(), u.uid, u.gid) == 0 && ::chmod(p.c_str(), 0600) == 0;
       },
       false, 0, true, false, nullptr},
      {"a file with a second name", aberta + "/ligado.txt",
       [&](const std::string& p) { return ::link(p.c_str(), (aberta + "/outro.txt").c_str()) == 0; }, false,
       0, true, true, nullptr},
      {"a file with an access list", aberta + "/lista.txt",
       [&](const std::string& p) {
         const std::string lista = vcltest::AccessListFor(u.uid);
         if (::setxattr(p.c_str(), "system.posix_acl_access", lista.data(), lista.size(), 0) == 0) return true;
         EXPECT_EQ(errno, EOPNOTSUPP) << "no access list given";
         return false;
       },
       false, 0, true, true, "system.posix_acl_access"},
      {"a group-writable file of root in a folder the user may not write", fechada + "/grupo.txt",
       [&](const std::string& p) {
         return (!root || ::chown(p.c_str(), 0, u.gid) == 0) && ::chmod(p.c_str(), 0664) == 0;
       },
       true, 0, true, true, nullptr},
      {"a file-size limit smaller than the key", aberta + "/limite.txt",
       [](const std::string&) { return true; }, false, 8, false, true, nullptr},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    const std::string pastaDele = ExtractFileDir(c.arquivo);
    ASSERT_EQ(::chmod(pastaDele.c_str(), 0755), 0);
    ASSERT_TRUE(vcltest::PutFile(c.arquivo, antes));
    if (!c.prepara(c.arquivo)) continue;           // not on this file system, or not for this user
    ASSERT_EQ(::chmod(fechada.c_str(), 0555), 0);  // a folder only root may write
    const std::string antesMarca = vcltest::WhatItIs(c.arquivo);
    const ino_t antesInode = Inode(c.arquivo);
    std::set<std::string> nomes;
    for (const auto& e : fs::directory_iterator(pastaDele)) nomes.insert(e.path().filename().string());
    std::string visto;
    if (c.comoOutro) {
      visto = vcltest::AsOtherUser([&] {
        d.okBoxesNeedScript = false;
        return salva(c.arquivo);
      });
    } else if (c.limite > 0) {
      devtest::FileSizeLimit limite(c.limite);
      visto = salva(c.arquivo);
    } else {
      visto = salva(c.arquivo);
    }
    EXPECT_EQ(visto,
              c.salva ? salvaEm + pastaDele + "/'] " + chave : "[Erro: Erro ao salvar chave!] " + antes);
    EXPECT_EQ(vcltest::WhatItIs(c.arquivo), antesMarca) << "owner, group, permissions, names and attributes";
    if (c.noLugar) {
      EXPECT_EQ(Inode(c.arquivo), antesInode) << "the same file";
    }
    if (antesMarca.find(" names 2") != std::string::npos) {
      EXPECT_EQ(mainwin_test::LeArquivo(aberta + "/outro.txt"), chave) << "the other name reads the key";
    }
    if (c.atributo) {
      EXPECT_GE(::getxattr(c.arquivo.c_str(), c.atributo, nullptr, 0), 0) << "kept";
    }
    std::set<std::string> depoisNomes;
    for (const auto& e : fs::directory_iterator(pastaDele)) depoisNomes.insert(e.path().filename().string());
    EXPECT_EQ(depoisNomes, nomes) << "nothing left beside it";
  }
  EXPECT_FALSE(d.ScriptsLeft());
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

}  // namespace
