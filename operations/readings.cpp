/*
 * Builds the reports menu and its five reading and export pages, wires their controls, and turns
 * each page's choices into one printer command. The constructor makes every control once, and the
 * handlers later read them through the stored pointers. SetExport, SetExportXML and
 * cbRelLMFmodChange show, hide or enable fields as choices change, and the constructor calls each
 * of them once to set the starting state. Each Ok handler checks the link, then its choices and
 * fields, and stops with a message box at the first bad one. Otherwise it adds the command's
 * parameters in the printer's order and hands over to Envia, which runs the exchange with the page
 * disabled and goes back to the menu only on success.
 */
#include "operations/readings.h"

#include <cstring>

#include "devlink/textcheck.h"
#include "operations/clockdialog.h"
#include "operations/taskpages.h"

using namespace vcl;
using docs::InteiroNaFaixa;

namespace {
// Captions of the notice label on the binary and XML pages. The first shows while no mode is
// chosen; the second shows only on the binary page, when Total is chosen.
const char* const kSelecioneModo = "S E L E C I O N E    O    M O D O";
const char* const kExportarTudo = "E X P O R T A R    T O D O    O    B I N Á R I O";
constexpr int kParamArquivo = 16;  // the answer goes to a file
constexpr int kChaveMax = 1023;    // the search key's area holds 1,024 bytes with its zero

// Gives only the date part, as day, month and year: 5 March 2024 becomes "05032024".
AnsiString Data(TDateTimePicker* dt) { return FormatDateTime("ddmmyyyy", dt->Date()); }

// Sets one column per item, so the choices sit side by side. Selects the item at marcado and
// returns the group, so a call can be assigned straight to its field.
TRadioGroup* Opcoes(TRadioGroup* rg, std::initializer_list<const char*> itens, int marcado) {
  for (const char* i : itens) rg->Items()->Add(i);
  rg->SetColumns(static_cast<int>(itens.size()));
  rg->SetItemIndex(marcado);
  return rg;
}
}  // namespace

// Reads the time at the moment of the call. For example "S", "_LX_", ".txt" at 5 March 2024
// 14:07:09 gives "S_LX_20240305_140709.txt", and a serial number such as "../a b:c" comes out of
// NomeArquivoNS as "___a_b_c".
AnsiString NomeArquivoRecebido(const AnsiString& ns, const char* tag, const char* ext, TDateTime quando) {
  return NomeArquivoNS(ns) + tag + FormatDateTime("yyyymmdd_hhnnss", quando) + ext;
}

// Every page is built here at once, so the handlers below may assume all of their controls exist.
TLeituras::TLeituras(TStationHost& host) : TPageModule(host) {
  // ---- menu
  TGroupBox* menu = Pagina(9);
  // Each menu button's tag is the number of the page it opens, and that same number is passed to
  // Pagina for the page.
  struct {
    TBitBtn** bt;
    const char* nome;
    const char* legenda;
    int tag;
  } itens[] = {
      {&btRelLX, "btRelLX", "Leitura X", 901},
      {&btRelRZ, "btRelRZ", "Redução Z", 902},
      {&btRelLMF, "btRelLMF", "Leitura da Memória Fiscal", 903},
      {&btRelBin, "btRelBin", "Exportação MF / MFD / TDM", 905},
      {&btRelXML, "btRelXML", "Exportação XML", 906},
      {&btRelKey, "btRelKey", "Chave Pública", 907},
  };
  int n = 0;
  // The buttons form two columns at x 40 and 370, with rows 70 pixels apart. The sixth button
  // (n=5) lands at (370, 180).
  for (auto& i : itens) {
    *i.bt = Cria<TBitBtn>(menu, i.nome, 40 + 330 * (n % 2), 40 + 70 * (n / 2), 300, 50, i.legenda);
    (*i.bt)->SetTag(i.tag);
    (*i.bt)->OnClick = OnNavega();
    ++n;
  }
  CriaVolta(9, "btRelback", "Voltar", 0);

  // Ok and Cancelar of a reading's page, both back to the menu.
  auto ok = [this](int pagina, const char* prefixo, void (TLeituras::*h)(TObject*)) {
    return docs::CriaOkCancelar(host_, Pagina(pagina), prefixo, 9, On(h));
  };
  auto rotulo = [this](TGroupBox* p, const char* nome, const char* texto, int l, int t) {
    auto* lb = Cria<TLabel>(p, nome, l, t, 70, 16, texto);
    // With auto size on, a VCL label resizes itself to fit its caption. The bounds are therefore
    // set again after turning it off, so every label keeps the same 70×16 box.
    lb->SetAutoSize(false);
    lb->SetBounds(l, t, 70, 16);
    return lb;
  };
  const TDateTime agora = Now();  // the date pickers start on the day the program started
  auto data = [this, agora](TWinControl* p, const char* nome, int l, int t) {
    auto* dt = Cria<TDateTimePicker>(p, nome, l, t, 120, 21);
    dt->SetDateTime(agora);
    return dt;
  };
  auto campo = [this](TWinControl* p, const char* nome, int l, int t, int w, int max, const char* texto) {
    auto* ed = Cria<TEdit>(p, nome, l, t, w, 21);
    ed->SetMaxLength(max);
    ed->SetText(texto);
    return ed;
  };
  // Radio buttons under one parent exclude each other. Giving each row its own panel lets the
  // memory choice and the mode choice on one page be made independently.
  auto painel = [this](TWinControl* p, const char* nome, int l, int t, int w) {
    auto* pn = Cria<TPanel>(p, nome, l, t, w, 24);
    pn->SetBevelOuter(TBevelCut::bvNone);
    pn->SetCaption("");
    return pn;
  };
  // A row of choices, 90 pixels apart (a long text takes more room).
  struct TEscolha {
    TRadioButton** rb;
    const char* nome;
    const char* texto;
  };
  auto escolhas = [this](TWinControl* p, std::initializer_list<TEscolha> l) {
    int x = 0;
    for (const TEscolha& e : l) {
      // Only "Chave de Busca" (14 characters) gets 160 pixels. In the XML row it starts at x 270
      // and ends at 430, inside the 440-pixel panel.
      const int w = std::strlen(e.texto) > 8 ? 160 : 80;
      *e.rb = Cria<TRadioButton>(p, e.nome, x, 2, w, 20, e.texto);
      x += w + 10;
    }
  };
  auto aviso = [this](TGroupBox* p, const char* nome) {
    // The notice sits below the range fields at y 230 and spans most of the page.
    auto* lb = Cria<TLabel>(p, nome, 20, 230, 680, 20, kSelecioneModo);
    lb->SetAutoSize(false);
    lb->SetBounds(20, 230, 680, 20);
    lb->SetAlignment(TAlignment::taCenter);
    lb->Font()->SetStyle(fsBold);
    return lb;
  };

  // ---- X reading
  TGroupBox* lx = Pagina(901);
  // Defaults to the printer ("ECF"); index 1 sends the answer to a file.
  rgRelLXout = Opcoes(Cria<TRadioGroup>(lx, "rgRelLXout", 20, 40, 300, 56, "Local de Impressão"),
                      {"ECF", "Arquivo"}, 0);
  btRelLXOk = ok(901, "btRelLX", &TLeituras::btRelLXOkClick);

  // ---- Z reduction
  TGroupBox* rz = Pagina(902);
  // Defaults to not transmitting.
  rgRelRZtrans = Opcoes(Cria<TRadioGroup>(rz, "rgRelRZtrans", 20, 40, 360, 56, "Transmissão de Dados"),
                        {"NÃO transmitir", "Transmitir"}, 0);
  btRelRZOk = ok(902, "btRelRZ", &TLeituras::btRelRZOkClick);

  // ---- fiscal-memory reading
  TGroupBox* lmf = Pagina(903);
  rgRelLMFout = Opcoes(Cria<TRadioGroup>(lmf, "rgRelLMFout", 20, 30, 300, 56, "Local de Impressão"),
                       {"ECF", "Arquivo"}, 0);
  rgRelLMFtipo = Opcoes(Cria<TRadioGroup>(lmf, "rgRelLMFtipo", 340, 30, 300, 56, "Tipo de Impressão"),
                        {"Analítico", "Simplificado"}, 0);
  rotulo(lmf, "lbRelLMFmod", "Intervalo:", 20, 114);
  cbRelLMFmod = Cria<TComboBox>(lmf, "cbRelLMFmod", 100, 110, 100, 21);
  cbRelLMFmod->SetStyle(TComboBoxStyle::csDropDownList);
  cbRelLMFmod->Items()->Add("Data");
  cbRelLMFmod->Items()->Add("CRZ");
  cbRelLMFmod->SetItemIndex(0);
  rotulo(lmf, "lbRelLMFini", "Início:", 20, 154);
  rotulo(lmf, "lbRelLMFfim", "Fim:", 20, 184);
  dtRelLMFini = data(lmf, "dtRelLMFini", 100, 150);
  dtRelLMFfim = data(lmf, "dtRelLMFfim", 100, 180);
  // The counter range ends at the last position a counter reaches.
  edRelLMFini = campo(lmf, "edRelLMFini", 100, 150, 80, 4, "1");
  edRelLMFfim = campo(lmf, "edRelLMFfim", 100, 180, 80, 4, "4000");
  btRelLMFOk = ok(903, "btRelLMF", &TLeituras::btRelLMFOkClick);
  cbRelLMFmod->OnChange = On(&TLeituras::cbRelLMFmodChange);
  // Called once by hand so the page opens with the date pickers shown, since index 0 is "Data".
  cbRelLMFmodChange(nullptr);

  // ---- binary exports
  TGroupBox* bin = Pagina(905);
  rotulo(bin, "lbRelBinMem", "Memória:", 20, 34);
  TPanel* mem = painel(bin, "pnRelBinMem", 100, 30, 300);
  escolhas(mem, {{&rbRelBinMF, "rbRelBinMF", "MF"},
                 {&rbRelBinMFD, "rbRelBinMFD", "MFD"},
                 {&rbRelBinTDM, "rbRelBinTDM", "TDM"}});
  rotulo(bin, "lbRelBinMod", "Modo:", 20, 74);
  TPanel* mod = painel(bin, "pnRelBinMod", 100, 70, 380);
  escolhas(mod, {{&rbRelBinData, "rbRelBinData", "Data"},
                 {&rbRelBinCRZ, "rbRelBinCRZ", "CRZ"},
                 {&rbRelBinCOO, "rbRelBinCOO", "COO"},
                 {&rbRelBinTotal, "rbRelBinTotal", "Total"}});
  rotulo(bin, "lbRelBinIni", "Início:", 20, 124);
  rotulo(bin, "lbRelBinFim", "Fim:", 20, 154);
  dtRelBinDataIni = data(bin, "dtRelBinDataIni", 100, 120);
  dtRelBinDataFim = data(bin, "dtRelBinDataFim", 100, 150);
  edRelBinCRZIni = campo(bin, "edRelBinCRZIni", 100, 120, 80, 4, "1");
  edRelBinCRZFim = campo(bin, "edRelBinCRZFim", 100, 150, 80, 4, "4000");
  // COO numbers take up to nine digits, so the end field starts at the largest one, 999999999.
  edRelBinCOOIni = campo(bin, "edRelBinCOOIni", 100, 120, 100, 9, "1");
  edRelBinCOOFim = campo(bin, "edRelBinCOOFim", 100, 150, 100, 9, "999999999");
  lbRelBinMsg = aviso(bin, "lbRelBinMsg");
  btRelBinOk = ok(905, "btRelBin", &TLeituras::btRelBinOkClick);
  // Any change to a memory or mode button, or to a range edit, re-runs SetExport.
  for (TControl* c : std::initializer_list<TControl*>{rbRelBinMF, rbRelBinMFD, rbRelBinTDM, rbRelBinData,
                                                      rbRelBinCRZ, rbRelBinCOO, rbRelBinTotal})
    c->OnClick = On(&TLeituras::SetExport);
  for (TEdit* e : {edRelBinCRZIni, edRelBinCRZFim, edRelBinCOOIni, edRelBinCOOFim})
    e->OnChange = On(&TLeituras::SetExport);
  // With nothing checked yet, this call disables the mode buttons, hides every range field and
  // shows the "select the mode" notice.
  SetExport(nullptr);

  // ---- XML export
  TGroupBox* xml = Pagina(906);
  rotulo(xml, "lbRelXMLMod", "Modo:", 20, 34);
  TPanel* xmod = painel(xml, "pnRelXMLMod", 100, 30, 440);
  escolhas(xmod, {{&rbRelXMLData, "rbRelXMLData", "Data"},
                  {&rbRelXMLCOO, "rbRelXMLCOO", "COO"},
                  {&rbRelXMLCCF, "rbRelXMLCCF", "CCF"},
                  {&rbRelXMLChave, "rbRelXMLChave", "Chave de Busca"}});
  lbRelXMLIni = rotulo(xml, "lbRelXMLIni", "Início:", 20, 84);
  lbRelXMLFim = rotulo(xml, "lbRelXMLFim", "Fim:", 20, 114);
  lbRelXMLChave = rotulo(xml, "lbRelXMLChave", "Chave:", 20, 144);
  dtRelXMLDatini = data(xml, "dtRelXMLDatini", 100, 80);
  dtRelXMLDatfim = data(xml, "dtRelXMLDatfim", 100, 110);
  edRelXMLCOOini = campo(xml, "edRelXMLCOOini", 100, 80, 100, 9, "1");
  edRelXMLCOOfim = campo(xml, "edRelXMLCOOfim", 100, 110, 100, 9, "999999999");
  edRelXMLCCFini = campo(xml, "edRelXMLCCFini", 100, 80, 100, 9, "1");
  edRelXMLCCFfim = campo(xml, "edRelXMLCCFfim", 100, 110, 100, 9, "999999999");
  // A maximum length of 0 leaves the edit unlimited; btRelXMLOkClick checks the key's length
  // instead.
  edRelXMLChave = campo(xml, "edRelXMLChave", 100, 140, 580, 0, "");
  lbRelXMLMsg = aviso(xml, "lbRelXMLMsg");
  btRelXMLOk = ok(906, "btRelXML", &TLeituras::btRelXMLOkClick);
  for (TControl* c : std::initializer_list<TControl*>{rbRelXMLData, rbRelXMLCOO, rbRelXMLCCF, rbRelXMLChave})
    c->OnClick = On(&TLeituras::SetExportXML);
  // Starts with no range fields visible and the notice shown.
  SetExportXML(nullptr);
}

AnsiString TLeituras::NomeArquivo(const char* tag, const char* ext) const {
  // Uses the PC's clock at the moment Ok is clicked, not the printer's clock.
  return NomeArquivoRecebido(ECFConfig.NSMF, tag, ext, Now());
}

void TLeituras::Erro(const char* texto) { host_.Mostra("Erro", texto, 0); }

void TLeituras::Envia(TObject* Sender, int tagPagina, const AnsiString& arquivo) {
  TGroupBox* pagina = Pagina(tagPagina);
  // The page stays disabled while this object lives, which covers the whole exchange.
  docs::Desabilita desabilita(pagina);
  // An empty name runs the command with its answer discarded; a name receives the answer into that
  // file.
  int r = arquivo.empty() ? Troca().ExecCmd() : Troca().FileCmd(arquivo.c_str());
  if (r == kTrocaOk) host_.Navega(Sender);
}

// ---------------------------------------------------------------- X reading

void TLeituras::btRelLXOkClick(TObject* Sender) {
  if (!Ecf()) return;
  // The name is fixed at click time, before any check. It is used only when the answer goes to a
  // file.
  const AnsiString nome = NomeArquivo("_LX_", ".txt");
  Ecf()->SetCmd(20, 0);
  const int saida = rgRelLXout->ItemIndex();
  // Index -1 (nothing selected) lands here too.
  if (saida != 0 && saida != 1) return Erro("Tipo de Impressão não informado!");
  Ecf()->AddParam(saida);
  // The file flag follows the output choice: on paper the command is sent as "20:0|", to a file as
  // "20:1|16|".
  if (saida == 1) Ecf()->AddParam(kParamArquivo);
  Envia(Sender, 901, saida == 1 ? nome : AnsiString());
}

// ---------------------------------------------------------------- Z reduction

void TLeituras::btRelRZOkClick(TObject* Sender) {
  if (!Ecf()) return;
  _stRelogio relogio;
  // The printer's clock is read first so the dialog can start from its date, time and summer-time
  // flag.
  if (host_.LeRelogio(&relogio)->Falha) return Erro("Erro ao ler Relógio do ECF!");
  if (fmRTC->Start("Emitir Redução Z", relogio.Verao, relogio.DataHora, &host_.Janela(),
                   host_.DeslocPaginas()) != mrOk)
    return;
  // The link is looked up again after the modal dialog closes rather than reused from before it.
  if (!Ecf()) return;
  Ecf()->SetCmd(21, 0);
  // Parameters go in the order date, time, transmit choice: for example "ddmmyyyy|time|1|".
  Ecf()->AddParam(fmRTC->Resposta.Data);
  Ecf()->AddParam(fmRTC->Resposta.Hora);
  const int trans = rgRelRZtrans->ItemIndex();
  if (trans != 0 && trans != 1) return Erro("Transmissão de Dados não informada!");
  Ecf()->AddParam(trans);
  Envia(Sender, 902, "");
}

// ---------------------------------------------------------------- fiscal-memory reading

void TLeituras::cbRelLMFmodChange(TObject*) {
  // Any index other than 0 or 1 shows neither pair.
  const bool datas = cbRelLMFmod->ItemIndex() == 0;
  const bool crz = cbRelLMFmod->ItemIndex() == 1;
  dtRelLMFini->SetVisible(datas);
  dtRelLMFfim->SetVisible(datas);
  edRelLMFini->SetVisible(crz);
  edRelLMFfim->SetVisible(crz);
}

void TLeituras::btRelLMFOkClick(TObject* Sender) {
  if (!Ecf()) return;
  const AnsiString nome = NomeArquivo("_LMF_", ".txt");
  // The checks below run in order: output, type, then mode. The first bad one ends the click with
  // nothing sent.
  Ecf()->SetCmd(22, 0);
  const int saida = rgRelLMFout->ItemIndex();
  if (saida != 0 && saida != 1) return Erro("Local de Impressão não informado!");
  const int tipo = rgRelLMFtipo->ItemIndex();
  if (tipo != 0 && tipo != 1) return Erro("Tipo de Impressão não informado!");
  const int modo = cbRelLMFmod->ItemIndex();
  if (modo != 0 && modo != 1) return Erro("Modo de Impressão não informado!");
  AnsiString ini, fim;
  if (modo == 0) {
    ini = Data(dtRelLMFini);
    fim = Data(dtRelLMFfim);
  } else {
    long long a, b;
    // The start may be 0 here. The end's lower bound is the start itself, so "10" to "9" is
    // refused.
    if (!InteiroNaFaixa(edRelLMFini->Text(), 0, 4000, a)) return Erro("Intervalo inicial inválido!");
    if (!InteiroNaFaixa(edRelLMFfim->Text(), a, 4000, b)) return Erro("Intervalo final inválido!");
    // The numbers are resent through IntToStr, so a typed "0012" goes out as "12".
    ini = IntToStr(static_cast<int>(a));
    fim = IntToStr(static_cast<int>(b));
  }
  Ecf()->AddParam(saida);
  // Type and mode are sent 1-based. A file reading by CRZ from 0 to 0012, analytic, sends
  // "22:1|1|2|0|12|16|".
  Ecf()->AddParam(tipo + 1);
  Ecf()->AddParam(modo + 1);
  Ecf()->AddParam(ini);
  Ecf()->AddParam(fim);
  if (saida == 1) Ecf()->AddParam(kParamArquivo);
  Envia(Sender, 903, saida == 1 ? nome : AnsiString());
}

// ---------------------------------------------------------------- binary exports

void TLeituras::SetExport(TObject*) {
  const bool memoria = rbRelBinMF->Checked() || rbRelBinMFD->Checked() || rbRelBinTDM->Checked();
  // Data, CRZ and Total depend on a memory being chosen; COO is offered only for MFD.
  for (TRadioButton* rb : {rbRelBinData, rbRelBinCRZ, rbRelBinTotal}) rb->SetEnabled(memoria);
  rbRelBinCOO->SetEnabled(rbRelBinMFD->Checked());
  // A mode counts only while enabled. A COO choice left checked after switching from MFD to MF
  // therefore counts as no mode at all.
  auto modo = [](TRadioButton* rb) { return rb->Checked() && rb->Enabled(); };
  const bool datas = modo(rbRelBinData), crz = modo(rbRelBinCRZ), coo = modo(rbRelBinCOO),
             total = modo(rbRelBinTotal);
  dtRelBinDataIni->SetVisible(datas);
  dtRelBinDataFim->SetVisible(datas);
  edRelBinCRZIni->SetVisible(crz);
  edRelBinCRZFim->SetVisible(crz);
  edRelBinCOOIni->SetVisible(coo);
  edRelBinCOOFim->SetVisible(coo);
  const bool intervalo = datas || crz || coo;
  for (const char* nome : {"lbRelBinIni", "lbRelBinFim"})
    static_cast<TControl*>(Dono()->FindComponent(nome))->SetVisible(intervalo);
  lbRelBinMsg->SetVisible(!intervalo);
  lbRelBinMsg->SetCaption(total ? kExportarTudo : kSelecioneModo);
}

void TLeituras::btRelBinOkClick(TObject* Sender) {
  if (!Ecf()) return;
  const bool mfd = rbRelBinMFD->Checked();
  const char* tag = rbRelBinMF->Checked()    ? "_MF_"
                    : mfd                    ? "_MFD_"
                    : rbRelBinTDM->Checked() ? "_TDM_"
                                             : nullptr;
  // Worked out before the tag check. When no memory is chosen it is never used, because the next
  // line returns first.
  const int comando = rbRelBinMF->Checked() ? 103 : mfd ? 104 : 105;
  if (!tag) return Erro("Binário não informado!");
  const AnsiString nome = NomeArquivo(tag, ".bin");
  Ecf()->SetCmd(comando, 0);
  auto modo = [](TRadioButton* rb) { return rb->Checked() && rb->Enabled(); };
  AnsiString ini, fim;
  const char* m = nullptr;
  // Mode codes: Data 1, CRZ 2, COO 3 (MFD only), and Total 4 for MFD or 3 for MF and TDM.
  if (modo(rbRelBinData)) {
    m = "1";
    ini = Data(dtRelBinDataIni);
    fim = Data(dtRelBinDataFim);
  } else if (modo(rbRelBinCRZ)) {
    m = "2";
    // The range texts are sent exactly as typed, after each end has been checked on its own:
    // "0012" to "15" on the TDM goes out as "105:2|0012|15|16|".
    ini = edRelBinCRZIni->Text();
    fim = edRelBinCRZFim->Text();
    if (!InteiroNaFaixa(ini, 1, 4000)) return Erro("CRZ inicial inválida!");
    if (!InteiroNaFaixa(fim, 1, 4000)) return Erro("CRZ final inválida!");
  } else if (modo(rbRelBinCOO) && mfd) {
    m = "3";
    ini = edRelBinCOOIni->Text();
    fim = edRelBinCOOFim->Text();
    if (!InteiroNaFaixa(ini, 1, 999999999)) return Erro("COO inicial inválido!");
    if (!InteiroNaFaixa(fim, 1, 999999999)) return Erro("COO final inválido!");
  } else if (modo(rbRelBinTotal)) {
    m = mfd ? "4" : "3";
  } else {
    return Erro("Modo não informado!");
  }
  Ecf()->AddParam(m);
  // Only Total leaves both ends empty, so an MFD total is sent as just "104:4|16|".
  if (!ini.empty() || !fim.empty()) {
    Ecf()->AddParam(ini);
    Ecf()->AddParam(fim);
  }
  Ecf()->AddParam(kParamArquivo);
  Envia(Sender, 905, nome);
}

// ---------------------------------------------------------------- XML export

void TLeituras::SetExportXML(TObject*) {
  // Unlike the binary page, nothing here is disabled. Each radio button alone decides which fields
  // show.
  const bool datas = rbRelXMLData->Checked(), coo = rbRelXMLCOO->Checked(), ccf = rbRelXMLCCF->Checked(),
             chave = rbRelXMLChave->Checked();
  dtRelXMLDatini->SetVisible(datas);
  dtRelXMLDatfim->SetVisible(datas);
  edRelXMLCOOini->SetVisible(coo);
  edRelXMLCOOfim->SetVisible(coo);
  edRelXMLCCFini->SetVisible(ccf);
  edRelXMLCCFfim->SetVisible(ccf);
  edRelXMLChave->SetVisible(chave);
  lbRelXMLChave->SetVisible(chave);
  lbRelXMLIni->SetVisible(datas || coo || ccf);
  lbRelXMLFim->SetVisible(datas || coo || ccf);
  // The notice appears only while no mode is chosen.
  lbRelXMLMsg->SetVisible(!(datas || coo || ccf || chave));
}

void TLeituras::btRelXMLOkClick(TObject* Sender) {
  if (!Ecf()) return;
  const AnsiString nome = NomeArquivo("_XML_", ".XML");
  Ecf()->SetCmd(150, 0);
  AnsiString m, ini, fim;
  if (rbRelXMLData->Checked()) {
    m = "1";
    ini = Data(dtRelXMLDatini);
    fim = Data(dtRelXMLDatfim);
  } else if (rbRelXMLCOO->Checked()) {
    m = "2";
    ini = edRelXMLCOOini->Text();
    fim = edRelXMLCOOfim->Text();
    if (!InteiroNaFaixa(ini, 1, 999999999)) return Erro("COO inicial inválido!");
    if (!InteiroNaFaixa(fim, 1, 999999999)) return Erro("COO final inválido!");
  } else if (rbRelXMLCCF->Checked()) {
    m = "3";
    ini = edRelXMLCCFini->Text();
    fim = edRelXMLCCFfim->Text();
    if (!InteiroNaFaixa(ini, 1, 999999999)) return Erro("CCF inicial inválido!");
    if (!InteiroNaFaixa(fim, 1, 999999999)) return Erro("CCF final inválido!");
  } else if (rbRelXMLChave->Checked()) {
    m = "4";
    // Spaces anywhere in the key are dropped before it is checked: " ab+/ C= 9 " becomes
    // "ab+/C=9".
    for (char c : edRelXMLChave->Text())
      if (c != ' ') ini += c;
    // A key longer than its area is refused like a key of wrong characters.
    if (ini.size() > kChaveMax || !IsBase64(ini.c_str())) return Erro("Chave inválida!");
    // The key is sent as both ends of the range.
    fim = ini;
  } else {
    return Erro("Modo não informado!");
  }
  Ecf()->AddParam(m);
  // This page always sends both ends, even in key mode, unlike the binary export.
  Ecf()->AddParam(ini);
  Ecf()->AddParam(fim);
  Ecf()->AddParam(kParamArquivo);
  Envia(Sender, 906, nome);
}
