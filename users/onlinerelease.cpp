// The release at the tax authority: a conversation the service directs. After
// the login the station sends step 1 (the serial number); each reply's first
// byte is an order: 3 send the printer's public key (step 3), 4 start the
// X reading (step 4, its file name), 5 send the next part of the reading
// (step 5, at most 4,084 bytes, or step 6 when the reading has ended), 2 the
// end with its result.
//
// The service is not trusted to drive the printer at will: an order it does
// not give in this sequence (3 and 4 once each and in this order, 5 only
// after 4) ends the release as a failure. Whatever ends it, the port the
// reading opened is closed.
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

#include "operations/keyviewer.h"
#include "users/onlinepage.h"
#include "users/onlinewindow.h"

using namespace vcl;

namespace {

constexpr int kParteMax = 4084;

}  // namespace

void TOnline::Liberacao(const AnsiString& ns) {
  TfmVelOnlineConfig* on = fmVelOnlineConfig;
  TExchange::Reserva reserva(Troca(), "Liberacao");
  if (!on || !reserva.Ok()) return;
  if (on->Inicia(Dono(), true) != 0) return;
  if (on->Autentica(OnlineResp)) {
    MostraResposta(OnlineResp);
    return;
  }
  bool portaAberta = false;
  auto fechaPorta = [&] {
    if (!portaAberta) return;
    TExchange::Reserva::Vez vez(reserva);
    Troca().EndCmd();
    portaAberta = false;
  };
  auto falha = [&](int codigo) {
    on->Disconnect();
    fechaPorta();
    const AnsiString texto = "Não gerou informações! (cod. " + IntToStr(codigo) + ")";
    // The main window's close cancelled it: no box over the closing notice.
    if (!on->CanceladoParaFechar()) host_.Mostra("Erro", texto, 0);
    edROOnlineSt->SetText(texto);
    edROOnlineDH->SetText(AgoraOnline());
  };
  // A guard for every other way out (an exception included).
  struct Fim {
    std::function<void()> f;
    ~Fim() { f(); }
  } fim{[&] { fechaPorta(); }};

  // The step of the request and its data. A text's ending zero is in the
  // zeroed request but not counted in its length.
  auto pedido = [&](uint8_t passo, const void* dados, size_t n) {
    std::memset(OnlineReq + 2, 0, sizeof OnlineReq - 2);
    OnlineReq[0] = 3;
    OnlineReq[1] = 2;
    OnlineReq[2] = passo;
    if (n > 0) std::memcpy(OnlineReq + 3, dados, n);
    OnlineReqLen = int(n) + 3;
  };
  pedido(1, ns.c_str(), ns.size());

  int posicao = 0, restantes = 0;  // of the last answer block, in BufResp
  bool chaveEnviada = false, leituraIniciada = false;
  for (;;) {
    if (on->GetResp(OnlineReq, OnlineReqLen, OnlineResp)) {
      fechaPorta();
      MostraResposta(OnlineResp);
      return;
    }
    const uint8_t ordem = OnlineResp.empty() ? 0 : uint8_t(OnlineResp[0]);
    if (ordem == 2) {
      on->Disconnect();
      MostraResposta(OnlineResp.substr(1));
      fechaPorta();
      return;
    }
    if (ordem == 3 && !chaveEnviada && !leituraIniciada) {
      chaveEnviada = true;
      int lido;
      {
        TExchange::Reserva::Vez vez(reserva);
        lido = LeChaveECF(host_, 3);
      }
      if (lido != 0) {
        falha(1);
        return;
      }
      const AnsiString& n = ChavesECF[0].N;
      const AnsiString& e = ChavesECF[0].E;
      if (n.size() + e.size() + 5 > sizeof OnlineReq) {
        falha(1);
        return;
      }
      const AnsiString dados = n + AnsiString(1, '\0') + e + AnsiString(1, '\0');
      pedido(3, dados.data(), dados.size());
      continue;
    }
    if (ordem == 4 && chaveEnviada && !leituraIniciada) {
      leituraIniciada = true;
      const AnsiString nome = ns + "_LX_" + FormatDateTime("yyyymmdd_hhnnss", Now()) + ".txt";
      if (!Ecf()) {
        falha(2);
        return;
      }
      Ecf()->SetCmd(20, 0);
      Ecf()->AddParam("1");
      {
        TExchange::Reserva::Vez vez(reserva);
        portaAberta = Troca().StartCmd();
      }
      if (!portaAberta) {
        falha(2);
        return;
      }
      bool enviou;
      {
        TExchange::Reserva::Vez vez(reserva);
        enviou = Troca().SendCmd();
      }
      if (!enviou) {
        falha(3);
        return;
      }
      pedido(4, nome.c_str(), nome.size());
      continue;
    }
    if (ordem == 5 && leituraIniciada) {
      while (restantes == 0) {
        // A printer that never ends its answer is left with "Cancelar".
        if (on->Cancelado) {
          falha(4);
          return;
        }
        int r;
        {
          TExchange::Reserva::Vez vez(reserva);
          TExchange::Uso uso(Troca(), "Liberacao");
          r = uso.Ok() && Ecf() ? Ecf()->GetResp(BufResp, ExchangeBufSize) : kRespError;
        }
        if (r == kRespIncomplete || r == kRespBusy || r == kRespSlice) {
          vcl::PumpMessages();
          continue;
        }
        if (r == kRespEnd) break;
        if (r == 0) {
          vcl::PumpMessages();
          Sleep(200);
          continue;
        }
        if (r < 0) {
          falha(4);
          return;
        }
        posicao = 0;
        restantes = r;
      }
      if (restantes == 0) {
        pedido(6, nullptr, 0);
        continue;
      }
      const int n = std::min(restantes, kParteMax);
      pedido(5, BufResp + posicao, size_t(n));
      posicao += n;
      restantes -= n;
      continue;
    }
    // An order out of its place, or one the station does not know.
    on->Disconnect();
    fechaPorta();
    MostraResposta(RespostaInvalida());
    return;
  }
}
