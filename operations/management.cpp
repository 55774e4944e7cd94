/*
 * Lays out the task pages of these menus and answers their Ok buttons. The constructor builds each
 * menu with CriaMenu, whose entries name the page a button opens, and fills each page. Each Ok
 * handler ties a TComandoDoc to its page and a command number, then adds the page's parameters in
 * order through checks that return false on bad input. The `||` chains stop at the first failing
 * check, so later parameters are not added and Executa is never reached. OkCancelar gives every
 * page an Ok and a Cancelar that lead back to the menu tag passed in.
 */
#include "operations/management.h"

#include "operations/taskpages.h"

using namespace vcl;
using namespace docs;

namespace {
// Both closing pages (703 and 1303) pass this text to Escolha with their guillotine radio group.
const char* const kMsgGuilhotina = "Acionamento de Guilhotina não informado!";
}  // namespace

TGerencia::~TGerencia() = default;

// A menu entry is {kept button or nullptr, name, caption, page tag}. Most Voltar entries lead to
// page 0. The CCD Voltar is the only entry whose button is kept, in btCCDback, and its tag is -1.
// Per the header, its Tag stands for the menu that opened page 13, so no fixed page is given here.
TGerencia::TGerencia(TStationHost& host) : TPageModule(host) {
  // ---- managerial report
  CriaMenu(host, Pagina(7),
           {{nullptr, "btRGAbrir", "Abrir", 701},
            {nullptr, "btRGTexto", "Texto Livre", 702},
            {nullptr, "btRGFechar", "Fechar", 703},
            {nullptr, "btRGback", "Voltar", 0}});
  CriaRotulo(host, Pagina(701), "lbRGAbrirRG", 20, 42, "RGs:");
  cbRGAbrirRG = CriaLista(host, Pagina(701), "cbRGAbrirRG", 70, 38, 300, TListaEscolha::RG);
  OkCancelar(701, "btRGAbrir", 7, &TGerencia::btRGAbrirOkClick);

  CriaRotulo(host, Pagina(702), "lbRGTextoCap", 20, 34, "Texto:");
  RGTexto = std::make_unique<TCampoMensagem>(
      host, Pagina(702), 80, 30,
      std::array<const char*, 4>{"mmRGTextoMsg", "lbRGTextoMsgLen", "btRGTextoMsgEdit", "btRGTextoMsgClr"});
  OkCancelar(702, "btRGTexto", 7, &TGerencia::btRGTextoOkClick);

  rgRGFecharGui = CriaGuilhotina(host, Pagina(703), "rgRGFecharGui", 20, 30);
  OkCancelar(703, "btRGFechar", 7, &TGerencia::btRGFecharOkClick);

  // ---- withdrawal and float
  CriaMenu(host, Pagina(8),
           {{nullptr, "btSFTsan", "Sangria", 801},
            {nullptr, "btSFTfun", "Fundo de Troco", 802},
            {nullptr, "btSFTback", "Voltar", 0}});
  // Pages 801 and 802 share one layout, so a single loop builds both. It writes the created
  // controls into the members through the pointers in each row, and it binds each page to its own
  // Ok handler.
  struct TSFT {
    int tag;
    const char* prefixo;
    const char* caixa;
    TMaskEdit** valor;
    std::unique_ptr<TCampoMensagem>* msg;
    void (TGerencia::*ok)(TObject*);
  } paginas[] = {
      {801, "SFTsan", "Valor da Sangria", &meSFTsanVal, &SFTsan, &TGerencia::btSFTsanOkClick},
      {802, "SFTfun", "Valor do Fundo de Troco", &meSFTfunVal, &SFTfun, &TGerencia::btSFTfunOkClick}};
  for (const TSFT& p : paginas) {
    const AnsiString pre = p.prefixo;
    // Control names are built from the prefix: for "SFTsan" this gives gbSFTsanVal, meSFTsanVal,
    // gbSFTsanMsg, lbSFTsanMsgLen and so on, matching the member names.
    TGroupBox* caixaValor = CriaCaixa(host, Pagina(p.tag), "gb" + pre + "Val", 20, 24, 680, 60, p.caixa);
    CriaRotulo(host, caixaValor, "lb" + pre + "Val", 12, 28, "Valor:");
    *p.valor = CriaDinheiro(host, caixaValor, ("me" + pre + "Val").c_str(), 70, 24, 160, kMascaraValor);
    TGroupBox* caixaMsg =
        CriaCaixa(host, Pagina(p.tag), "gb" + pre + "Msg", 20, 94, 680, 140, "Informações Suplementares");
    CriaRotulo(host, caixaMsg, "lb" + pre + "MsgCap", 12, 28, "Mensagem:");
    // The c_str() pointers handed to TCampoMensagem point into nomes, so they are valid only for
    // this pass of the loop.
    const AnsiString nomes[4] = {"mm" + pre + "Msg", "lb" + pre + "MsgLen", "bt" + pre + "MsgEdit",
                                 "bt" + pre + "MsgClr"};
    *p.msg = std::make_unique<TCampoMensagem>(
        host, caixaMsg, 90, 24,
        std::array<const char*, 4>{nomes[0].c_str(), nomes[1].c_str(), nomes[2].c_str(), nomes[3].c_str()});
    // Both Ok and Cancelar of 801 and 802 return to menu page 8.
    OkCancelar(p.tag, ("bt" + pre).c_str(), 8, p.ok);
  }

  // ---- credit/debit voucher
  CriaMenu(host, Pagina(13),
           {{nullptr, "btCCDAbrir", "Abrir", 1301},
            {nullptr, "btCCDTexto", "Texto Livre", 1302},
            {nullptr, "btCCDFechar", "Fechar", 1303},
            {nullptr, "btCCD2aVia", "2a. Via", 1304},
            {nullptr, "btCCDReimpressao", "Reimpressão", 1305},
            {nullptr, "btCCDEstorno", "Estorno", 1306},
            {&btCCDback, "btCCDback", "Voltar", -1}});

  // The voucher-opening page holds the sequence, a payment-form box, a parcels box and the
  // consumer identification. Its Ok handler reads them in that order.
  TGroupBox* pg = Pagina(1301);
  edCCDAbrirSeq = CriaCampo(host, pg, "lbCCDAbrirSeq", "Sequência:", 20, 30, "edCCDAbrirSeq", 100, 40, 2);
  TGroupBox* caixa = CriaCaixa(host, pg, "gbCCDAbrirPag", 20, 64, 330, 60, "Pagamento");
  CriaRotulo(host, caixa, "lbCCDAbrirFPv", 12, 28, "Forma:");
  cbCCDAbrirFPv = CriaLista(host, caixa, "cbCCDAbrirFPv", 64, 24, 250, TListaEscolha::MPagVinculado);
  caixa = CriaCaixa(host, pg, "gbCCDAbrirParcelas", 370, 24, 330, 100, "Parcelas");
  edCCDAbrirQtd =
      CriaCampo(host, caixa, "lbCCDAbrirQtd", "Quantidade de Parcelas:", 12, 26, "edCCDAbrirQtd", 190, 40, 2);
  edCCDAbrirPar =
      CriaCampo(host, caixa, "lbCCDAbrirPar", "No. da Parcela:", 12, 60, "edCCDAbrirPar", 190, 40, 2);
  CCDAbrirId = std::make_unique<TIdentificacao>(
      host, pg, 20, 140,
      TNomesIdent{"ckCCDAbrirId", "Indentificar Consumidor", "edCCDAbrirDoc", "edCCDAbrirNom",
                  "mmCCDAbrirEnd", "btCCDAbrirClear", true});
  OkCancelar(1301, "btCCDAbrir", 13, &TGerencia::btCCDAbrirOkClick);

  CriaRotulo(host, Pagina(1302), "lbCCDTextoCap", 20, 34, "Texto:");
  CCDTexto =
      std::make_unique<TCampoMensagem>(host, Pagina(1302), 80, 30,
                                       std::array<const char*, 4>{"mmCCDTextoMsg", "lbCCDTextoMsgLen",
                                                                  "btCCDTextoMsgEdit", "btCCDTextoMsgClr"});
  OkCancelar(1302, "btCCDTexto", 13, &TGerencia::btCCDTextoOkClick);

  rgCCDFecharGui = CriaGuilhotina(host, Pagina(1303), "rgCCDFecharGui", 20, 30);
  OkCancelar(1303, "btCCDFechar", 13, &TGerencia::btCCDFecharOkClick);

  // The second copy (1304) and the reprint (1305) have no fields, only a confirmation text. Their
  // Ok handlers go through SemCampos.
  CriaConfirmacao(host, Pagina(1304), "CCD2aVia", "Emitir 2a. Via de Comprovante de Crédito ou Débito?");
  OkCancelar(1304, "btCCD2aVia", 13, &TGerencia::btCCD2aViaOkClick);
  CriaConfirmacao(host, Pagina(1305), "CCDReimpressao", "Reimprimir CCD ou Estorno de CCD?");
  OkCancelar(1305, "btCCDReimpressao", 13, &TGerencia::btCCDReimpressaoOkClick);

  pg = Pagina(1306);
  caixa = CriaCaixa(host, pg, "gbCCDEstornoCCD", 20, 24, 330, 60, "CCD");
  edCCDEstornoCOO = CriaCampo(host, caixa, "lbCCDEstornoCOO", "COO:", 12, 24, "edCCDEstornoCOO", 64, 100, 9);
  CCDEstornoId = std::make_unique<TIdentificacao>(
      host, pg, 20, 100,
      TNomesIdent{"ckCCDEstornoId", "Indentificar Consumidor", "edCCDEstornoDoc", "edCCDEstornoNom",
                  "mmCCDEstornoEnd", "btCCDEstornoClear", true});
  OkCancelar(1306, "btCCDEstorno", 13, &TGerencia::btCCDEstornoOkClick);

  // ---- actuators
  CriaConfirmacao(host, Pagina(5), "Gui", "A Guilhotina será acionada!");
  // tagMenu 0 sends Ok and Cancelar of the guillotine and drawer pages to page 0.
  OkCancelar(5, "btGuiAcionar", 0, &TGerencia::btGuiAcionarOkClick);
  CriaConfirmacao(host, Pagina(6), "Gav", "A Gaveta será acionada!");
  OkCancelar(6, "btGavAcionar", 0, &TGerencia::btGavAcionarOkClick);
}

// On binds the member handler to this object, so the same helper can serve every page.
void TGerencia::OkCancelar(int tagPagina, const char* prefixo, int tagMenu, void (TGerencia::*ok)(TObject*)) {
  CriaOkCancelar(host_, Pagina(tagPagina), prefixo, tagMenu, On(ok));
}

// Sends a command that takes no parameters. It is used for the second copy (14), the reprint (15),
// the guillotine (11) and the drawer (6).
void TGerencia::SemCampos(TObject* Sender, int tagPagina, int comando) {
  TComandoDoc(host_, Pagina(tagPagina), comando).Executa(Sender);
}

// Command 12 takes the report chosen in cbRGAbrirRG, looked up through ListaRG. With no choice,
// IndiceEscolhido returns false with the text given, and nothing is sent.
void TGerencia::btRGAbrirOkClick(TObject* Sender) {
  TComandoDoc c(host_, Pagina(701), 12);
  if (!IndiceEscolhido(c, cbRGAbrirRG, ListaRG.Nome, ListaRG.Indice, "Relatório Gerencial não informado!"))
    return;
  c.Executa(Sender);
}

// Command 9 carries the free text. The same command number serves the CCD text page (1302), but
// with a different page and field.
void TGerencia::btRGTextoOkClick(TObject* Sender) {
  TComandoDoc c(host_, Pagina(702), 9);
  if (!RGTexto->Adiciona(c)) return;
  c.Executa(Sender);
}

void TGerencia::btRGFecharOkClick(TObject* Sender) {
  TComandoDoc c(host_, Pagina(703), 10);
  if (!Escolha(c, rgRGFecharGui, kMsgGuilhotina)) return;
  c.Executa(Sender);
}

// Withdrawal and float both send command 23. They differ only in the first parameter, "2" here and
// "1" for the float. That parameter is added before the value and the message, so it comes first.
void TGerencia::btSFTsanOkClick(TObject* Sender) {
  TComandoDoc c(host_, Pagina(801), 23);
  c.Param("2");
  if (!c.Valor(meSFTsanVal, true, "Valor inválido!") || !SFTsan->Adiciona(c)) return;
  c.Executa(Sender);
}

void TGerencia::btSFTfunOkClick(TObject* Sender) {
  TComandoDoc c(host_, Pagina(802), 23);
  c.Param("1");
  if (!c.Valor(meSFTfunVal, true, "Valor inválido!") || !SFTfun->Adiciona(c)) return;
  c.Executa(Sender);
}

// Command 8 takes its parameters in this order: sequence (1 to 99), payment form, number of
// parcels (1 to 99), parcel number (1 to 99), then identification. For example, a sequence of "0"
// fails the first check, so the form is never looked up and nothing is sent.
void TGerencia::btCCDAbrirOkClick(TObject* Sender) {
  TComandoDoc c(host_, Pagina(1301), 8);
  if (!c.Inteiro(edCCDAbrirSeq->Text(), 1, 99, "Sequência inválida!") ||
      !IndiceEscolhido(c, cbCCDAbrirFPv, ListaMPag.Vinculado.Nome, ListaMPag.Vinculado.Indice,
                       "Forma de Pagamento não informada!") ||
      !c.Inteiro(edCCDAbrirQtd->Text(), 1, 99, "Quantidade de Parcelas inválido!") ||
      !c.Inteiro(edCCDAbrirPar->Text(), 1, 99, "No. da Parcela inválido!") || !CCDAbrirId->Adiciona(c))
    return;
  c.Executa(Sender);
}

void TGerencia::btCCDTextoOkClick(TObject* Sender) {
  TComandoDoc c(host_, Pagina(1302), 9);
  if (!CCDTexto->Adiciona(c)) return;
  c.Executa(Sender);
}

// Command 10 closes the voucher, like the report close at 703, with its own radio group.
void TGerencia::btCCDFecharOkClick(TObject* Sender) {
  TComandoDoc c(host_, Pagina(1303), 10);
  if (!Escolha(c, rgCCDFecharGui, kMsgGuilhotina)) return;
  c.Executa(Sender);
}

void TGerencia::btCCD2aViaOkClick(TObject* Sender) { SemCampos(Sender, 1304, 14); }
void TGerencia::btCCDReimpressaoOkClick(TObject* Sender) { SemCampos(Sender, 1305, 15); }

// Command 13 takes the COO of the voucher being reversed, from 1 to 999999999 (nine digits at
// most), followed by the consumer identification.
void TGerencia::btCCDEstornoOkClick(TObject* Sender) {
  TComandoDoc c(host_, Pagina(1306), 13);
  if (!c.Inteiro(edCCDEstornoCOO->Text(), 1, 999999999, "COO inválido!") || !CCDEstornoId->Adiciona(c))
    return;
  c.Executa(Sender);
}

void TGerencia::btGuiAcionarOkClick(TObject* Sender) { SemCampos(Sender, 5, 11); }
void TGerencia::btGavAcionarOkClick(TObject* Sender) { SemCampos(Sender, 6, 6); }
