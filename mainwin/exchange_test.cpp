#include "mainwin/exchange.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>

#include "devlink/helpers.h"
#include "devlink/test_support.h"

#include "mainwin/testutil.h"
#include "vcl/files.h"

using vcl::AnsiString;

namespace {

// A link whose answers are scripted; it keeps the port rules of the link
// object (Start/End act only while PortControl is set).
struct LinkRoteiro : TExchangeLink {
  bool portControl = true;
  bool aberta = false;
  bool abreOk = true;
  int aberturas = 0, fechamentos = 0;
  std::deque<int> envios;  // results of SendCmd; 0 once empty
  int chamadasEnvio = 0;
  struct Bloco {
    int r;
    std::string dados;
  };
  std::deque<Bloco> blocos;  // results of GetResp; -1 once empty
  int chamadasResp = 0;
  AnsiString erro = "Erro do ECF";
  bool motivo = true;  // erro names a reason of the printer's
  std::function<void()> aoEnviar;
  std::function<void(int)> aoPedirBloco;  // called with the request's number (1, 2...) before it is answered

  bool Start() override {
    if (!portControl) return true;
    if (!abreOk) return false;
    if (!aberta) {
      aberta = true;
      ++aberturas;
    }
    return true;
  }
  void End() override {
    if (!portControl) return;
    if (aberta) {
      aberta = false;
      ++fechamentos;
    }
  }
  int OpenError() const override { return 13; }
  void SetPortControl(bool on) override { portControl = on; }
  int SendCmd() override {
    ++chamadasEnvio;
    if (aoEnviar) aoEnviar();
    if (envios.empty()) return 0;
    int r = envios.front();
    envios.pop_front();
    return r;
  }
  int GetResp(uint8_t* d, int cap) override {
    ++chamadasResp;
    if (aoPedirBloco) aoPedirBloco(chamadasResp);
    if (blocos.empty()) return -1;
    Bloco b = blocos.front();
    blocos.pop_front();
    if (b.r < 0) return b.r;
    EXPECT_LE(int(b.dados.size()), cap);
    std::memcpy(d, b.dados.data(), b.dados.size());
    return int(b.dados.size());
  }
  AnsiString GetError() override { return erro; }
  bool HasReason() override { return motivo; }
  void Resposta(std::initializer_list<std::string> partes) {
    for (const std::string& p : partes) blocos.push_back({0, p});
  }
};

// The window side, recorded.
struct Janela : TExchangeWindow {
  LinkRoteiro* link = nullptr;
  std::vector<std::string> trace, simples;
  std::vector<std::pair<std::string, std::string>> caixas;  // title, text
  int tx = -1, rx = -1;
  bool figurasVisiveis = false;
  int mudancasVisibilidade = 0;
  bool cancelarVisivel = false;
  int vezesCancelarVisivel = 0;
  int lampadas = 0;
  AnsiString arquivoTexto;
  bool moldura = false;
  int barra = -1;
  std::function<void()> aoBombear;

  TExchangeLink* ExchangeLink() override { return link; }
  void ExchangeTrace(const char* t) override { trace.push_back(t); }
  void ExchangePump() override {
    if (aoBombear) aoBombear();
  }
  void ShowCmdPictures(int t, int r) override {
    tx = t;
    rx = r;
  }
  void ShowCmdVisible(bool v) override {
    figurasVisiveis = v;
    ++mudancasVisibilidade;
  }
  void ShowCancelLabel(bool v) override {
    if (v && !cancelarVisivel) ++vezesCancelarVisivel;
    cancelarVisivel = v;
  }
  void RepaintCmdPictures() override {}
  int FileFrameWidth() const override { return 201; }
  void ShowFileStatus(const AnsiString& t, bool f, int b) override {
    arquivoTexto = t;
    moldura = f;
    if (b >= 0) barra = b;
  }
  void PlainBox(const AnsiString& t) override { simples.push_back(t); }
  void ProgramBox(const AnsiString& ti, const AnsiString& t) override { caixas.push_back({ti, t}); }
  void AtualizaStatus() override { ++lampadas; }
  bool Tracou(const std::string& linha) const {
    for (auto& t : trace)
      if (t == linha) return true;
    return false;
  }
};

class Troca : public ::testing::Test {
protected:
  void SetUp() override {
    vcl::SetSleepScale(0.001);
    j.link = &link;
  }
  void TearDown() override { vcl::SetSleepScale(1.0); }
  mainwin_test::PastaTemporaria pasta;
  LinkRoteiro link;
  Janela j;
  TExchange ex{j};
};

TEST_F(Troca, BusyTwiceThenAcknowledgedSendsThreeTimesWithCancelShown) {
  link.envios = {1, 1, 0};
  EXPECT_EQ(ex.ExecCmd(), 0);
  EXPECT_EQ(link.chamadasEnvio, 3);
  EXPECT_EQ(j.vezesCancelarVisivel, 3) << "each busy wait, then the reading of the answer";
  EXPECT_FALSE(j.cancelarVisivel);
  EXPECT_EQ(link.aberturas, 1);
  EXPECT_EQ(link.fechamentos, 1);
  EXPECT_EQ(j.lampadas, 1);
  EXPECT_TRUE(j.simples.empty());
  EXPECT_TRUE(j.Tracou("SendCmd WAK"));
  EXPECT_TRUE(j.Tracou("ExecCmd Fim"));
}

TEST_F(Troca, CancelDuringBusyWaitShowsTheBusyReason) {
  link.envios = {1, 1, 1, 1, 1, 1};
  link.erro = "ECF ocupado";
  j.aoBombear = [&] {
    if (j.cancelarVisivel) ex.lbStCancelClick(nullptr);
  };
  EXPECT_EQ(ex.ExecCmd(), 1);
  EXPECT_EQ(link.chamadasEnvio, 1);
  ASSERT_EQ(j.simples.size(), 1u);
  EXPECT_EQ(j.simples[0], "ECF ocupado");
  EXPECT_TRUE(j.Tracou("SendCmd Cancel"));
  EXPECT_EQ(link.fechamentos, 1);
}

TEST_F(Troca, FailuresOfTheExchangeAreReportedOnceWithTheirCodes) {
  struct Caso {
    std::deque<int> envios;
    std::deque<LinkRoteiro::Bloco> blocos;
    int esperado;
    std::string caixa;
  } casos[] = {
      {{2}, {}, 1, "Erro do ECF"},
      {{3}, {}, 1, "Erro do ECF"},
      {{4}, {}, 1, "Erro do ECF"},
      {{7}, {}, 1, "Erro no envio do Comando"},
      {{0}, {{-2, ""}}, 1, "Erro do ECF"},
      {{0}, {{-3, ""}}, 3, "Erro do ECF"},
      {{0}, {{-8, ""}}, 5, "Erro ao solicitar Resposta"},
  };
  for (auto& c : casos) {
    LinkRoteiro l;
    l.envios = c.envios;
    l.blocos = c.blocos;
    j.link = &l;
    j.simples.clear();
    EXPECT_EQ(ex.ExecCmd(), c.esperado) << c.caixa;
    ASSERT_EQ(j.simples.size(), 1u) << c.esperado;
    EXPECT_EQ(j.simples[0], c.caixa);
    EXPECT_EQ(l.fechamentos, 1) << "port closed after a failure";
    EXPECT_FALSE(ex.LinkBusy());
  }
}

TEST_F(Troca, PortThatDoesNotOpenIsReportedWithItsErrorNumber) {
  link.abreOk = false;
  EXPECT_EQ(ex.ExecCmd(), 4);
  ASSERT_EQ(j.caixas.size(), 1u);
  EXPECT_EQ(j.caixas[0].first, "Erro");
  EXPECT_EQ(j.caixas[0].second, "Erro ao abrir Porta Serial! (13)");
  EXPECT_EQ(link.chamadasEnvio, 0);
  EXPECT_EQ(j.lampadas, 0) << "no EndCmd after a failed StartCmd";

  TResp r = ex.RetResp(0);
  EXPECT_FALSE(r.Ok);
  EXPECT_EQ(r.Text, "") << "a failure is not a value";
  EXPECT_EQ(ex.RetParam(), nullptr);
  EXPECT_EQ(ex.RetBuf(), 4);
}

TEST_F(Troca, RetRespTakesTheFieldAndAMissingFieldRaisesTheListErrorWithThePortClosed) {
  link.Resposta({"ab|cd|"});
  TResp r = ex.RetResp(1);
  EXPECT_TRUE(r.Ok);
  EXPECT_EQ(r.Text, "cd");

  link.Resposta({"ab|cd"});
  try {
    ex.RetResp(1);
    FAIL() << "no list error";
  } catch (const vcl::EStringListError& e) {
    EXPECT_EQ(e.Message(), "List index out of bounds (1)");
  }
  EXPECT_FALSE(link.aberta);
  EXPECT_EQ(link.fechamentos, 2);
  EXPECT_FALSE(ex.LinkBusy()) << "the next exchange may start";
  link.Resposta({"x|"});
  EXPECT_EQ(ex.RetResp(0).Text, "x");
}

TEST_F(Troca, FailedReadsAreNotValues) {
  link.envios = {2};
  TResp s = ex.RetS();
  EXPECT_FALSE(s.Ok);
  EXPECT_EQ(s.Text, "");
  link.envios = {0};
  link.blocos = {{-3, ""}};
  TResp r = ex.RetResp(0);
  EXPECT_FALSE(r.Ok);
  EXPECT_EQ(r.Text, "");
  // An empty answer read well is a value.
  link.blocos.clear();
  TResp vazio = ex.RetS();
  EXPECT_TRUE(vazio.Ok);
  EXPECT_EQ(vazio.Text, "");
}

TEST_F(Troca, RetSJoinsTheBlocksAndRetParamSplitsTheFields) {
  link.Resposta({"12|34", "|56|"});
  TResp s = ex.RetS();
  EXPECT_TRUE(s.Ok);
  EXPECT_EQ(s.Text, "12|34|56|");
  link.Resposta({"A|B||C"});
  auto l = ex.RetParam();
  ASSERT_NE(l, nullptr);
  ASSERT_EQ(l->Count(), 3);
  EXPECT_EQ(l->Get(0), "A");
  EXPECT_EQ(l->Get(1), "B");
  EXPECT_EQ(l->Get(2), "");
}

TEST_F(Troca, IncompleteBlocksAndBusyBlocksAreAskedAgain) {
  link.blocos = {{-7, ""}, {-4, ""}, {0, "ok|"}};
  TResp s = ex.RetS();
  EXPECT_TRUE(s.Ok);
  EXPECT_EQ(s.Text, "ok|");
  EXPECT_TRUE(j.Tracou("RecebeBuffer MOR"));
  EXPECT_TRUE(j.Tracou("RecebeBuffer WAK"));
  EXPECT_EQ(link.chamadasResp, 4);
}

TEST_F(Troca, AnAnswerLongerThanItsBufferIsRefusedNotCut) {
  link.Resposta({std::string(3000, 'a'), std::string(3000, 'b')});
  TResp s = ex.RetS();
  EXPECT_FALSE(s.Ok);
  EXPECT_EQ(s.Text, "");
  ASSERT_EQ(j.simples.size(), 1u);
  EXPECT_EQ(j.simples[0], "Resposta inválida!");
  EXPECT_EQ(link.blocos.size(), 0u) << "the answer is read to its end";
  // RetBuf has room for it.
  link.Resposta({std::string(3000, 'a'), std::string(3000, 'b')});
  EXPECT_EQ(ex.RetBuf(), 0);
  EXPECT_EQ(BufRet[5999], 'b');
  EXPECT_EQ(BufRet[6000], 0);
}

TEST_F(Troca, BatchOpensAndClosesThePortOnce) {
  ex.SetOpenClose(0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ex.ExecCmd(), 0);
  ex.SetOpenClose(1);
  EXPECT_EQ(link.aberturas, 1);
  EXPECT_EQ(link.fechamentos, 1);
  EXPECT_TRUE(link.portControl);

  LinkRoteiro l2;
  l2.portControl = false;  // "-SERIALCLOSE" cleared it for the connection
  j.link = &l2;
  ex.SerialClose = true;
  ex.SetOpenClose(0);
  EXPECT_EQ(ex.ExecCmd(), 0);
  ex.SetOpenClose(1);
  EXPECT_FALSE(l2.portControl);
  EXPECT_EQ(l2.aberturas + l2.fechamentos, 0);
}

TEST_F(Troca, NoExchangeStartsInsideAnother) {
  link.envios = {1, 0};
  int interna = -1;
  bool feito = false;
  j.aoBombear = [&] {
    if (j.cancelarVisivel && !feito) {
      feito = true;
      interna = ex.ExecCmd();  // another handler, run from the busy wait
      ex.SetOpenClose(1);      // may not take the port from under the running one
      EXPECT_FALSE(ex.RetS().Ok);
      EXPECT_FALSE(ex.StartCmd());
    }
  };
  EXPECT_EQ(ex.ExecCmd(), 0);
  EXPECT_EQ(interna, 1);
  EXPECT_EQ(link.chamadasEnvio, 2) << "the refused exchange sent nothing";
  EXPECT_TRUE(link.portControl);
  EXPECT_TRUE(j.Tracou("ExecCmd recusado: troca em andamento"));
  EXPECT_FALSE(ex.LinkBusy());
}

TEST_F(Troca, AReservationHoldsTheLinkBetweenItsHoldersExchanges) {
  {
    TExchange::Reserva r(ex, "Online");
    ASSERT_TRUE(r.Ok());
    EXPECT_TRUE(ex.LinkBusy()) << "gate, status poll and Desconectar wait";
    {
      TExchange::Reserva::Vez v(r);
      EXPECT_TRUE(ex.StartCmd()) << "the holder opens the port";
    }
    // Between the holder's turns (its online waits) nothing else runs and
    // the port stays open.
    EXPECT_EQ(ex.ExecCmd(), 1);
    ex.EndCmd();
    ex.SetOpenClose(1);
    EXPECT_FALSE(TExchange::Reserva(ex, "Outra").Ok());
    EXPECT_EQ(link.fechamentos, 0);
    EXPECT_EQ(link.chamadasEnvio, 0);
    {
      TExchange::Reserva::Vez v(r);
      EXPECT_TRUE(ex.SendCmd());
      // The holder's direct calls on the link (its answer blocks).
      TExchange::Uso direto(ex, "Liberacao");
      EXPECT_TRUE(direto.Ok());
    }
    {
      TExchange::Reserva::Vez v(r);
      ex.EndCmd();
      // An online operation run as the holder's step reserves in its turn;
      // while it lives the turn is suspended, then given back.
      {
        TExchange::Reserva online(ex, "GetAD");
        ASSERT_TRUE(online.Ok());
        EXPECT_EQ(ex.ExecCmd(), 1);
      }
      EXPECT_EQ(link.chamadasEnvio, 1);
      EXPECT_EQ(ex.ExecCmd(), 0);
    }
    EXPECT_EQ(link.fechamentos, 2);
    EXPECT_TRUE(j.Tracou("ExecCmd recusado: troca em andamento"));
  }
  EXPECT_FALSE(ex.LinkBusy());
  EXPECT_EQ(ex.ExecCmd(), 0);
}

TEST_F(Troca, FileCmdStoresTheAnswerInTheReceivedFilesFolder) {
  link.Resposta({"abc", "defg"});
  EXPECT_EQ(ex.FileCmd("NS1_LX_20250101_101010.txt"), 0);
  EXPECT_EQ(mainwin_test::LeArquivo("arquivos/NS1_LX_20250101_101010.txt"), "abcdefg");
  ASSERT_EQ(j.caixas.size(), 1u);
  EXPECT_EQ(j.caixas[0].first, "Velqor Vimb QRV");
  EXPECT_EQ(j.caixas[0].second, "Recebeu\r\n'NS1_LX_20250101_101010.txt'\r\nTamanho:      7 bytes");
  EXPECT_EQ(j.arquivoTexto, "");
}

TEST_F(Troca, FileCmdOnAnEmptyAnswerDeletesTheFile) {
  EXPECT_EQ(ex.FileCmd("vazio.bin"), 0);
  EXPECT_FALSE(vcl::FileExists("arquivos/vazio.bin"));
  EXPECT_TRUE(vcl::DirectoryExists("arquivos"));
  ASSERT_EQ(j.caixas.size(), 1u);
  EXPECT_EQ(j.caixas[0].second, "Recebeu arquivo vazio!");
}

// ... under a name that does not pass for the whole file; a file of the same
// name from before stays as it was: only a whole answer takes its name.
TEST_F(Troca, FileCmdKeepsWhatArrivedBeforeAFailure) {
  link.blocos = {{0, "parte"}, {-3, ""}};
  EXPECT_EQ(ex.FileCmd("x.bin"), 3);
  EXPECT_EQ(mainwin_test::LeArquivo("arquivos/x.bin.parcial"), "parte");
  EXPECT_FALSE(vcl::FileExists("arquivos/x.bin"));
  link.Resposta({"inteiro"});
  EXPECT_EQ(ex.FileCmd("y.bin"), 0);
  link.blocos = {{0, "um"}, {-2, ""}};
  EXPECT_EQ(ex.FileCmd("y.bin"), 2);
  EXPECT_EQ(mainwin_test::LeArquivo("arquivos/y.bin.parcial"), "um");
  EXPECT_EQ(mainwin_test::LeArquivo("arquivos/y.bin"), "inteiro");
  link.Resposta({"de novo"});
  EXPECT_EQ(ex.FileCmd("x.bin"), 0);
  EXPECT_EQ(mainwin_test::LeArquivo("arquivos/x.bin"), "de novo");
  EXPECT_FALSE(vcl::FileExists("arquivos/x.bin.parcial"));
}

// "Cancelar" is offered while the answer's blocks are read and ends an
// answer that never ends: one box with the link's reason, the port closed,
// and a file keeps what arrived before.
TEST_F(Troca, CancelarEndsAnAnswerThatNeverEnds) {
  using Bloco = LinkRoteiro::Bloco;
  auto sem = [](Bloco b, std::deque<Bloco> antes = {}) {
    for (int i = 0; i < 500; ++i) antes.push_back(b);
    return antes;
  };
  struct Caso {
    const char* nome;
    std::deque<Bloco> blocos;
    bool arquivo;
  } casos[] = {
      {"blocos incompletos", sem({-7, ""}), false},
      {"blocos vazios", sem({0, ""}), false},
      {"ocupado", sem({-4, ""}), false},
      {"arquivo em partes", sem({-7, ""}, {{0, "parte"}}), true},
      {"arquivo de blocos vazios", sem({0, ""}, {{0, "parte"}}), true},
  };
  for (Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    LinkRoteiro l;
    l.blocos = c.blocos;
    l.erro = "motivo do ECF";
    j.link = &l;
    j.simples.clear();
    j.caixas.clear();
    int vistoLendo = 0;
    j.aoBombear = [&] {
      if (j.cancelarVisivel && l.chamadasResp >= 3 && !ex.Cancela) {
        ++vistoLendo;
        ex.lbStCancelClick(nullptr);
      }
    };
    int r = c.arquivo ? ex.FileCmd("parte.bin") : ex.ExecCmd();
    EXPECT_EQ(r, 2);
    EXPECT_EQ(vistoLendo, 1);
    EXPECT_GT(l.blocos.size(), 400u) << "ended at the click, not by the answer";
    ASSERT_EQ(j.simples.size(), 1u);
    EXPECT_EQ(j.simples[0], "motivo do ECF");
    EXPECT_TRUE(j.caixas.empty()) << "one box";
    EXPECT_FALSE(j.cancelarVisivel);
    EXPECT_EQ(l.fechamentos, 1);
    EXPECT_FALSE(ex.LinkBusy());
    EXPECT_TRUE(j.Tracou(c.arquivo ? "RecebeArquivo Cancel" : "RecebeBuffer Cancel"));
    if (c.arquivo) {
      EXPECT_EQ(mainwin_test::LeArquivo("arquivos/parte.bin.parcial"), "parte");
    }
  }
}

// A file whose writes fail (the file-size limit stands for a full disk): the
// program's box titled "Erro", once, the port closed, and nothing left that
// passes for the file.
TEST_F(Troca, FileCmdWriteErrorLeavesNoFile) {
  link.Resposta({"abc", "def"});
  int r;
  {
    devtest::FileSizeLimit limite(4);
    r = ex.FileCmd("cheio.bin");
  }
  EXPECT_EQ(r, 6);
  EXPECT_FALSE(vcl::FileExists("arquivos/cheio.bin"));
  EXPECT_FALSE(vcl::FileExists("arquivos/cheio.bin.parcial"));
  ASSERT_EQ(j.caixas.size(), 1u);
  EXPECT_EQ(j.caixas[0], (std::pair<std::string, std::string>{"Erro", "Erro ao escrever arquivo!"}));
  EXPECT_TRUE(j.simples.empty());
  EXPECT_EQ(link.fechamentos, 1);
  EXPECT_FALSE(ex.LinkBusy());
}

bool EhPasta(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
}

// Two transfers of one name (an export of the same second, a printer clock
// set back): the second changes the first one's file only by a whole
// answer. Ended any other way (the printer's error, a time-out, a
// request not written, "Cancelar", a disk that fills or a write that takes
// nothing, a flush that fails) it leaves that file byte for byte.
TEST_F(Troca, AFailedTransferLeavesTheEarlierFileOfItsName) {
  using Bloco = LinkRoteiro::Bloco;
  auto discoCheio = [](int, const void*, size_t) -> ssize_t {
    errno = ENOSPC;
    return -1;
  };
  struct Caso {
    const char* nome;
    std::deque<Bloco> blocos;
    vcl::TFileHooks ganchos;
    bool cancela;
    int resultado;
  } casos[] = {
      {"erro do ECF", {{0, "parte"}, {-2, ""}}, {}, false, 2},
      {"tempo esgotado", {{0, "parte"}, {-3, ""}}, {}, false, 3},
      {"pedido não escrito", {{0, "parte"}, {-8, ""}}, {}, false, 5},
      {"cancelado", {{0, "parte"}, {-7, ""}, {-7, ""}, {-7, ""}}, {}, true, 2},
      {"disco cheio", {{0, "parte"}}, {discoCheio, {}}, false, 6},
      {"escrita que não grava nada", {{0, "parte"}}, {vcltest::WriteThatTakesNothing(), {}}, false, 6},
      {"descarga que falha",
       {{0, "parte"}},
       {{},
        [](int fd) {
          if (EhPasta(fd)) return ::fsync(fd);
          errno = EIO;
          return -1;
        }},
       false,
       6},
  };
  const std::string antes = "a primeira exportação, inteira";
  for (Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    LinkRoteiro l;
    l.blocos = c.blocos;
    if (c.cancela)
      l.aoPedirBloco = [&](int n) {
        if (n == 2) ex.lbStCancelClick(nullptr);
      };
    j.link = &l;
    std::filesystem::create_directory("arquivos");
    std::ofstream("arquivos/NS1_MF_20250101_101010.bin", std::ios::binary | std::ios::trunc) << antes;
    int r;
    {
      vcl::TFileHooksScope ganchos(c.ganchos);
      r = ex.FileCmd("NS1_MF_20250101_101010.bin");
    }
    EXPECT_EQ(r, c.resultado);
    EXPECT_EQ(mainwin_test::LeArquivo("arquivos/NS1_MF_20250101_101010.bin"), antes);
    EXPECT_FALSE(ex.LinkBusy());
  }
}

// The received file reaches the disk whole before it takes its name, and the
// folder after: the file's flush comes with every byte written and the name
// still holding the earlier file, the folder's with the answer in its place.
TEST_F(Troca, TheReceivedFileIsFlushedBeforeItsRenameAndTheFolderAfter) {
  std::filesystem::create_directory("arquivos");
  std::ofstream("arquivos/x.bin") << "antes";
  std::vector<std::string> descargas;
  link.Resposta({"um bloco", " e outro"});
  int r;
  {
    vcl::TFileHooksScope ganchos({{}, [&](int fd) {
                                    struct stat st {};
                                    ::fstat(fd, &st);
                                    struct stat dela {};
                                    ::stat("arquivos", &dela);
                                    const bool aPasta = st.st_ino == dela.st_ino && st.st_dev == dela.st_dev;
                                    descargas.push_back(
                                        (EhPasta(fd) ? std::string(aPasta ? "pasta" : "outra pasta")
                                                     : std::to_string(st.st_size) + " bytes") +
                                        ", x.bin: " + mainwin_test::LeArquivo("arquivos/x.bin"));
                                    return ::fsync(fd);
                                  }});
    r = ex.FileCmd("x.bin");
  }
  EXPECT_EQ(r, 0);
  EXPECT_EQ(descargas, (std::vector<std::string>{"16 bytes, x.bin: antes", "pasta, x.bin: um bloco e outro"}));
  EXPECT_EQ(mainwin_test::LeArquivo("arquivos/x.bin"), "um bloco e outro");
  EXPECT_FALSE(vcl::FileExists("arquivos/x.bin.parcial"));
}

// The folder and the partial file are made before the command goes out: when
// either cannot be, the box says which and nothing reaches the printer (the
// port is not even opened). Whatever holds the partial name (a link, a pipe,
// a folder) is neither followed nor written, and stays as it was.
TEST_F(Troca, AFileThatCannotBePreparedSendsNothing) {
  namespace fs = std::filesystem;
  const std::string fora = pasta.Path() + "/fora.txt";
  const std::pair<std::string, std::string> diretorio{"Erro", "Erro ao criar diretório!"};
  const std::pair<std::string, std::string> arquivo{"Erro", "Erro ao criar arquivo!"};
  struct Caso {
    const char* nome;
    std::function<void()> prepara;
    int esperado;
    std::pair<std::string, std::string> caixa;
  } casos[] = {
      {"arquivos é um arquivo", [] { std::ofstream("arquivos") << "x"; }, 5, diretorio},
      {"arquivos é uma ligação pendente", [] { ASSERT_EQ(::symlink("nada/ali", "arquivos"), 0); }, 5,
       diretorio},
      // A folder no file can be created in, whoever runs the test.
      {"arquivos leva a uma pasta sem escrita", [] { ASSERT_EQ(::symlink("/proc", "arquivos"), 0); }, 1,
       arquivo},
      {"ligação no nome parcial",
       [&] {
         std::ofstream(fora) << "de fora";
         fs::create_directory("arquivos");
         ASSERT_EQ(::symlink(fora.c_str(), "arquivos/x.bin.parcial"), 0);
       },
       1, arquivo},
      {"ligação pendente no nome parcial",
       [&] {
         fs::create_directory("arquivos");
         ASSERT_EQ(::symlink(fora.c_str(), "arquivos/x.bin.parcial"), 0);
       },
       1, arquivo},
      {"fila no nome parcial",
       [] {
         fs::create_directory("arquivos");
         ASSERT_EQ(::mkfifo("arquivos/x.bin.parcial", 0666), 0);
       },
       1, arquivo},
      {"pasta no nome parcial", [] { fs::create_directories("arquivos/x.bin.parcial"); }, 1, arquivo},
  };
  for (Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    fs::remove_all("arquivos");
    fs::remove(fora);
    c.prepara();
    const auto tipoAntes = fs::symlink_status("arquivos/x.bin.parcial").type();
    LinkRoteiro l;
    l.Resposta({"resposta"});
    j.link = &l;
    j.caixas.clear();
    j.simples.clear();
    devtest::PipeDeadline prazo("arquivos/x.bin.parcial");  // a file made through the pipe fails in seconds
    EXPECT_EQ(ex.FileCmd("x.bin"), c.esperado);
    EXPECT_FALSE(prazo.Opened()) << "the pipe was opened";
    EXPECT_EQ(l.chamadasEnvio, 0) << "nothing sent";
    EXPECT_EQ(l.aberturas, 0);
    ASSERT_EQ(j.caixas.size(), 1u);
    EXPECT_EQ(j.caixas[0], c.caixa);
    EXPECT_TRUE(j.simples.empty());
    EXPECT_FALSE(ex.LinkBusy());
    EXPECT_EQ(fs::symlink_status("arquivos/x.bin.parcial").type(), tipoAntes) << "left as it was";
    EXPECT_FALSE(fs::exists(fs::symlink_status("arquivos/x.bin"))) << "no final name";
    if (fs::exists(fora)) {
      EXPECT_EQ(mainwin_test::LeArquivo(fora), "de fora") << "the link's target is not written";
    }
  }
  EXPECT_FALSE(fs::exists(fora)) << "a dangling link is not followed to create its target";
}

// A read-only folder: permission bits do not stop root, so this case runs
// for other users only (the link to a folder without writing above stands
// for it under root).
TEST_F(Troca, AReadOnlyFolderSendsNothing) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into a read-only folder";
  ASSERT_TRUE(EnsureDir("./arquivos"));
  ASSERT_EQ(::chmod("arquivos", 0555), 0);
  EXPECT_EQ(ex.FileCmd("x.bin"), 1);
  ::chmod("arquivos", 0755);
  EXPECT_EQ(link.chamadasEnvio, 0);
  ASSERT_EQ(j.caixas.size(), 1u);
  EXPECT_EQ(j.caixas[0].second, "Erro ao criar arquivo!");
}

// What the station may find or meet around a transfer that can go ahead.
TEST_F(Troca, ThePartialFileIsTheStationsOwn) {
  namespace fs = std::filesystem;
  // A partial file left by an earlier transfer of the same name is replaced,
  // and the file gets the permissions of any new file.
  ASSERT_TRUE(EnsureDir("./arquivos"));
  std::ofstream("arquivos/x.bin.parcial") << "resto de antes, mais longo";
  link.Resposta({"novo"});
  EXPECT_EQ(ex.FileCmd("x.bin"), 0);
  EXPECT_EQ(mainwin_test::LeArquivo("arquivos/x.bin"), "novo");
  EXPECT_FALSE(fs::exists("arquivos/x.bin.parcial"));
  const mode_t mascara = ::umask(0);
  ::umask(mascara);
  struct stat st {};
  ASSERT_EQ(::lstat("arquivos/x.bin", &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0666 & ~mascara);

  // A command the printer does not take leaves no partial file, and the
  // file received before under the final name stays.
  link.envios = {2};
  EXPECT_EQ(ex.FileCmd("x.bin"), 1);
  EXPECT_FALSE(fs::exists("arquivos/x.bin.parcial"));
  EXPECT_EQ(mainwin_test::LeArquivo("arquivos/x.bin"), "novo");
  // Nor a port that does not open.
  link.abreOk = false;
  EXPECT_EQ(ex.FileCmd("y.bin"), 4);
  EXPECT_FALSE(fs::exists("arquivos/y.bin.parcial"));
  link.abreOk = true;

  // A link at the final name is replaced by the file, never written through.
  const std::string fora = pasta.Path() + "/fora.txt";
  std::ofstream(fora) << "de fora";
  ASSERT_EQ(::symlink(fora.c_str(), "arquivos/z.bin"), 0);
  link.Resposta({"z"});
  EXPECT_EQ(ex.FileCmd("z.bin"), 0);
  EXPECT_FALSE(fs::is_symlink("arquivos/z.bin"));
  EXPECT_EQ(mainwin_test::LeArquivo("arquivos/z.bin"), "z");
  EXPECT_EQ(mainwin_test::LeArquivo(fora), "de fora");

  // A link at "arquivos" itself is the user's choice of folder.
  fs::remove_all("arquivos");
  fs::create_directory("outra");
  ASSERT_EQ(::symlink("outra", "arquivos"), 0);
  link.Resposta({"lá"});
  EXPECT_EQ(ex.FileCmd("w.bin"), 0);
  EXPECT_EQ(mainwin_test::LeArquivo("outra/w.bin"), "lá");
}

// Another local process changes what the partial name holds between two
// blocks of an answer. The station's file is no longer under that name: it is
// not reported as received, the final name is not made, and what now holds
// the partial name stays as that process left it, whether the answer ends
// whole or the write of its next block fails (a full disk).
TEST_F(Troca, AFileSwappedDuringTheTransferIsNotTakenForTheAnswer) {
  namespace fs = std::filesystem;
  const std::string fora = pasta.Path() + "/fora.txt";
  const char* const parcial = "arquivos/x.bin.parcial";
  struct Caso {
    const char* nome;
    std::function<void()> troca;         // run before the second block is asked for
    std::function<void()> confereResto;  // what holds the partial name afterwards
  } casos[] = {
      {"arquivo renomeado sobre o nome parcial",
       [&] {
         std::ofstream("arquivos/outro") << "de outro processo";
         ASSERT_EQ(::rename("arquivos/outro", parcial), 0);
       },
       [&] {
         EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(parcial)));
         EXPECT_EQ(mainwin_test::LeArquivo(parcial), "de outro processo");
       }},
      {"ligação renomeada sobre o nome parcial",
       [&] {
         ASSERT_EQ(::symlink(fora.c_str(), "arquivos/lig"), 0);
         ASSERT_EQ(::rename("arquivos/lig", parcial), 0);
       },
       [&] {
         ASSERT_TRUE(fs::is_symlink(parcial));
         EXPECT_EQ(fs::read_symlink(parcial), fora);
       }},
      {"nome parcial removido", [&] { ASSERT_EQ(::unlink(parcial), 0); },
       [&] { EXPECT_FALSE(fs::exists(fs::symlink_status(parcial))); }},
      {"pasta no lugar do nome parcial",
       [&] {
         ASSERT_EQ(::unlink(parcial), 0);
         ASSERT_EQ(::mkdir(parcial, 0755), 0);
       },
       [&] { EXPECT_TRUE(fs::is_directory(fs::symlink_status(parcial))); }},
  };
  for (bool cheio : {false, true}) {
    for (Caso& c : casos) {
      SCOPED_TRACE(std::string(c.nome) + (cheio ? ", then a full disk" : ""));
      fs::remove_all("arquivos");
      std::ofstream(fora) << "de fora";
      LinkRoteiro l;
      l.Resposta({"primeiro", "segundo"});
      bool trocou = false;
      l.aoPedirBloco = [&](int n) {
        if (n == 2) {
          ASSERT_EQ(mainwin_test::LeArquivo(parcial), "primeiro") << "the first block is in";
          c.troca();
          trocou = true;
        }
      };
      j.link = &l;
      j.caixas.clear();
      j.simples.clear();
      {
        vcl::TFileHooksScope ganchos({[&](int fd, const void* p, size_t n) -> ssize_t {
                                        if (!(cheio && trocou)) return ::write(fd, p, n);
                                        errno = ENOSPC;
                                        return -1;
                                      },
                                      {}});
        EXPECT_EQ(ex.FileCmd("x.bin"), 6);
      }
      EXPECT_EQ(l.chamadasResp, cheio ? 2 : 3) << "the answer was read up to its end or the failed write";
      ASSERT_EQ(j.caixas.size(), 1u);
      EXPECT_EQ(j.caixas[0], (std::pair<std::string, std::string>{"Erro", "Erro ao escrever arquivo!"}));
      EXPECT_TRUE(j.simples.empty());
      EXPECT_FALSE(fs::exists(fs::symlink_status("arquivos/x.bin"))) << "no final name";
      c.confereResto();
      EXPECT_EQ(mainwin_test::LeArquivo(fora), "de fora") << "a link's target is not written";
      EXPECT_EQ(l.fechamentos, 1);
      EXPECT_FALSE(ex.LinkBusy());
    }
  }
  // Untouched, the same answer is received whole.
  fs::remove_all("arquivos");
  j.link = &link;
  link.Resposta({"primeiro", "segundo"});
  EXPECT_EQ(ex.FileCmd("x.bin"), 0);
  EXPECT_EQ(mainwin_test::LeArquivo("arquivos/x.bin"), "primeirosegundo");
  EXPECT_EQ(j.caixas.back().second, "Recebeu\r\n'x.bin'\r\nTamanho:     15 bytes");
}

// The partial file is made, written, renamed or removed in the folder opened
// when it was made: "arquivos" renamed during the transfer, and a link to
// another folder put at its name, redirect nothing. A whole answer takes its
// name beside its partial file; a write that fails removes the station's
// partial file there; in the folder the link leads to, a partial file of
// another process stays as it was and no final name is made.
TEST_F(Troca, TheReceivedFileStaysInTheFolderItWasMadeIn) {
  namespace fs = std::filesystem;
  struct Caso {
    const char* nome;
    bool falhaEscrita;  // the write of the second block fails (a full disk)
    int resultado;
    const char* recebido;  // what the final name holds in the folder it was made in
  } casos[] = {
      {"resposta inteira", false, 0, "primeirosegundo"},
      {"disco cheio", true, 6, "<ausente>"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    fs::remove_all("arquivos");
    fs::remove_all("velha");
    fs::remove_all("outra");
    ASSERT_TRUE(fs::create_directory("outra"));
    std::ofstream("outra/x.bin.parcial") << "de outro processo";
    bool trocou = false;
    LinkRoteiro l;
    l.Resposta({"primeiro", "segundo"});
    l.aoPedirBloco = [&](int n) {
      if (n != 2) return;
      ASSERT_EQ(mainwin_test::LeArquivo("arquivos/x.bin.parcial"), "primeiro") << "the first block is in";
      ASSERT_EQ(::rename("arquivos", "velha"), 0);
      ASSERT_EQ(::symlink("outra", "arquivos"), 0);
      trocou = true;
    };
    j.link = &l;
    j.caixas.clear();
    int r;
    {
      vcl::TFileHooksScope ganchos({[&](int fd, const void* p, size_t n) -> ssize_t {
                                      if (!(c.falhaEscrita && trocou)) return ::write(fd, p, n);
                                      errno = ENOSPC;
                                      return -1;
                                    },
                                    {}});
      r = ex.FileCmd("x.bin");
    }
    ASSERT_TRUE(trocou);
    EXPECT_EQ(r, c.resultado);
    EXPECT_EQ(mainwin_test::LeArquivo("velha/x.bin"), c.recebido);
    EXPECT_FALSE(fs::exists(fs::symlink_status("velha/x.bin.parcial"))) << "the station's partial file went";
    EXPECT_EQ(mainwin_test::LeArquivo("outra/x.bin.parcial"), "de outro processo");
    EXPECT_FALSE(fs::exists(fs::symlink_status("outra/x.bin"))) << "nothing made through the link";
    ASSERT_EQ(j.caixas.size(), 1u);
    EXPECT_EQ(j.caixas[0].second,
              c.resultado == 0 ? "Recebeu\r\n'x.bin'\r\nTamanho:     15 bytes" : "Erro ao escrever arquivo!");
  }
}

// "Cancelar" ends an exchange with the reason the printer gave for its last
// busy reply, or, when it gave none, with "Operação Cancelada!": one box.
TEST_F(Troca, CancelledWithoutAReasonSaysSo) {
  using Bloco = LinkRoteiro::Bloco;
  struct Caso {
    const char* nome;
    std::deque<int> envios;
    Bloco bloco;  // repeated: an answer that goes on until cancelled
    bool arquivo;
    int esperado;
    const char* rastro;
  } casos[] = {
      {"ocupado no envio", {1, 1, 1, 1, 1, 1}, {-1, ""}, false, 1, "SendCmd Cancel"},
      {"ocupado no bloco", {}, {-4, ""}, false, 2, "RecebeBuffer Cancel"},
      {"blocos sem fim", {}, {0, "b"}, false, 2, "RecebeBuffer Cancel"},
      {"exportação em curso", {}, {0, "b"}, true, 2, "RecebeArquivo Cancel"},
      {"exportação ocupada", {}, {-4, ""}, true, 2, "RecebeArquivo Cancel"},
  };
  for (Caso& c : casos) {
    for (bool motivo : {false, true}) {
      SCOPED_TRACE(std::string(c.nome) + (motivo ? ", com motivo" : ", sem motivo"));
      std::filesystem::remove_all("arquivos");
      LinkRoteiro l;
      l.envios = c.envios;
      for (int i = 0; i < 100; ++i) l.blocos.push_back(c.bloco);
      l.erro = motivo ? "<< Sem Papel >>" : "<< Erro >>\r\n\r\nCat: 0\r\nRet: 0";
      l.motivo = motivo;
      j.link = &l;
      j.simples.clear();
      j.caixas.clear();
      j.aoBombear = [&] {
        if (j.cancelarVisivel && !ex.Cancela) ex.lbStCancelClick(nullptr);
      };
      EXPECT_EQ(c.arquivo ? ex.FileCmd("c.bin") : ex.ExecCmd(), c.esperado);
      ASSERT_EQ(j.simples.size(), 1u);
      EXPECT_EQ(j.simples[0], motivo ? "<< Sem Papel >>" : "Operação Cancelada!");
      EXPECT_TRUE(j.caixas.empty()) << "one box";
      EXPECT_TRUE(j.Tracou(c.rastro));
      if (c.arquivo) {
        EXPECT_TRUE(vcl::FileExists("arquivos/c.bin.parcial")) << "kept under its partial name";
        EXPECT_FALSE(vcl::FileExists("arquivos/c.bin"));
      }
    }
  }
}

// RetBuf keeps the answer's length: binary answers hold zero bytes.
TEST_F(Troca, RetBufLenIsTheLengthOfTheAnswer) {
  link.Resposta({std::string("\x05\0\x07", 3), std::string("ab\0", 3)});
  EXPECT_EQ(ex.RetBuf(), 0);
  EXPECT_EQ(ex.RetBufLen, 6);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(BufRet), 6), std::string("\x05\0\x07"
                                                                         "ab\0",
                                                                         6));
  link.blocos = {{0, "abc"}, {-3, ""}};
  EXPECT_EQ(ex.RetBuf(), 4);
  EXPECT_EQ(ex.RetBufLen, 0) << "nothing kept after a failure";
  link.Resposta({});
  EXPECT_EQ(ex.RetBuf(), 0);
  EXPECT_EQ(ex.RetBufLen, 0);
}

TEST_F(Troca, FileNamesCarryNoFolder) {
  for (const char* nome : {"../fora.bin", "a/b.bin", "..", ""}) {
    j.caixas.clear();
    EXPECT_EQ(ex.FileCmd(nome), 1) << nome;
    ASSERT_EQ(j.caixas.size(), 1u);
    EXPECT_EQ(j.caixas[0].second, "Erro ao criar arquivo!");
  }
  EXPECT_EQ(link.chamadasEnvio, 0) << "refused before anything is sent";
  EXPECT_FALSE(vcl::FileExists("fora.bin"));
}

TEST_F(Troca, ShowCmdPicturesFollowTheStateTable) {
  struct {
    unsigned estado;
    int tx, rx;
    bool visivel;
  } casos[] = {{1, 1, 0, true}, {2, 2, 0, true}, {3, 0, 3, true}, {4, 0, 4, true},
               {5, 5, 0, true}, {6, 0, 3, true}, {9, 0, 0, true}, {0, 0, 0, false}};
  for (auto& c : casos) {
    ex.ShowCmd(c.estado);
    EXPECT_EQ(j.tx, c.tx) << c.estado;
    EXPECT_EQ(j.rx, c.rx) << c.estado;
    EXPECT_EQ(j.figurasVisiveis, c.visivel) << c.estado;
  }
  EXPECT_EQ(j.mudancasVisibilidade, 2) << "visibility set only when it changes";
}

TEST_F(Troca, ShowFileTextsAndBar) {
  ex.ShowFile(1, 0, 0);
  EXPECT_EQ(j.arquivoTexto, "Pesquisando Eventos...");
  EXPECT_FALSE(j.moldura);
  ex.ShowFile(2, 2048, 500);
  EXPECT_EQ(j.arquivoTexto,
            "Enviados: "
            "     2,00 KB");
  EXPECT_TRUE(j.moldura);
  EXPECT_EQ(j.barra, 99);
  ex.ShowFile(3, 10, 1000);
  EXPECT_EQ(j.arquivoTexto,
            "Recebidos: "
            "    10 bytes");
  EXPECT_FALSE(j.moldura);
  EXPECT_EQ(j.barra, 199);
}

TEST(RetLen, SizesInTwelveCharactersWithADecimalComma) {
  struct {
    int n;
    const char* texto;
  } casos[] = {{0, "     0 bytes"},    {1023, "  1023 bytes"},    {1024, "     1,00 KB"},
               {1536, "     1,50 KB"}, {3145728, "     3,00 MB"}, {1073741824, "     1,00 GB"},
               {-1, "     4,00 GB"}};
  for (auto& c : casos) EXPECT_EQ(TExchange::RetLen(c.n), c.texto) << c.n;
}

}  // namespace
