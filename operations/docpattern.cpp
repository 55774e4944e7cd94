/*
 * Builds the shared parts of the document pages, all feeding one printer command through
 * TComandoDoc. The constructor sets the command on the host's printer object, then each page part
 * adds its parameters in order through the adders, which show the first refusal and return false
 * so the page sends nothing. Executa then runs the exchange with the page disabled and navigates
 * when it succeeds. Money fields are masked edits that CriaDinheiro fills with zeros, MoneyME
 * shifts digits into and Digitos reads back for Valor. Message fields get their text and bytes
 * from EditorDeMensagem, which by default opens fmCommandStation in mode 1.
 */
#include "operations/docpattern.h"

#include <algorithm>

#include "operations/cmdeditor.h"
#include "vcl/sysutils.h"

using namespace vcl;

namespace docs {

// The same text MascaraDinheiro(13, 2) builds: 11 integer positions grouped by three, then 2
// decimals.
const char* const kMascaraValor = "00.000.000.000,00;0;_";

// The command and message editor in message mode.
TEditorMensagem EditorDeMensagem = [](const AnsiString& texto, TMensagemEditada& m) {
  // With no editor window the result is a cancel, so EditarClick leaves its field unchanged.
  if (!fmCommandStation) return int(mrCancel);
  const int r = fmCommandStation->Mostra(1, texto);
  if (r == mrCancel) return r;
  const _stResposta& resp = fmCommandStation->Resposta;
  // The count is clamped to the reply array, so a negative or oversized NumBytes never reads
  // outside Bytes.
  const int n = std::clamp(resp.NumBytes, 0, int(sizeof resp.Bytes));
  m.Texto = resp.Texto;
  m.Bytes.assign(reinterpret_cast<const char*>(resp.Bytes), size_t(n));
  return r;
};

AnsiString TiraZero(const AnsiString& texto) {
  // For example "0100" gives "100"; an all-zero or empty text gives an empty one, which Valor
  // turns into "0" or a refusal.
  size_t i = texto.find_first_not_of('0');
  return i == AnsiString::npos ? AnsiString() : texto.substr(i);
}

AnsiString MascaraDinheiro(int digitos, int decimais) {
  // Example: 7 digits with 3 decimals leaves 4 integer positions; a dot goes before i = 1 because
  // 4 - 1 = 3, giving "0.000", then ",000;0;_". With 0 decimals the comma still closes the integer
  // part.
  const int inteiros = digitos - decimais;
  AnsiString m;
  for (int i = 0; i < inteiros; ++i) {
    if (i > 0 && (inteiros - i) % 3 == 0) m += '.';
    m += '0';
  }
  m += ',';
  m += AnsiString(size_t(std::max(decimais, 0)), '0');
  return m + ";0;_";
}

bool InteiroNaFaixa(const AnsiString& texto, long long minimo, long long maximo, long long& valor) {
  // More than 18 digits cannot be in any range of these pages.
  if (!IsStrictInt(texto) || texto.size() > 18) return false;
  // valor is written whenever the text passes the check, even if the range test then fails.
  valor = 0;
  for (char c : texto) valor = valor * 10 + (c - '0');
  return valor >= minimo && valor <= maximo;
}

bool InteiroNaFaixa(const AnsiString& texto, long long minimo, long long maximo) {
  long long v;
  return InteiroNaFaixa(texto, minimo, maximo, v);
}

bool TextoProibido(const AnsiString& texto) {
  // Searching for '\0' works because AnsiString can hold zero bytes inside its length.
  return texto.find('|') != AnsiString::npos || texto.find('\0') != AnsiString::npos;
}

AnsiString MsgTextoProibido(const AnsiString& campo) {
  return "Caractere não permitido (\"|\" ou nulo) em " + campo + "!";
}

// ---------------------------------------------------------------- money fields

namespace {

// Display positions of the field's digits, in order.
std::vector<int> PosicoesDigito(const TMaskEdit& me) {
  // Only the mask's editable positions count, so the "." and "," literals are skipped:
  // kMascaraValor gives 13 positions.
  std::vector<int> v;
  const EditMaskEngine& e = me.Engine();
  for (int p = 0; p < e.Length(); ++p)
    if (e.IsEditable(p)) v.push_back(p);
  return v;
}

// The digits shown, a position not holding one read as vazio ("0" while
// typing, a blank that stays blank when the mask changes).
AnsiString DigitosExibidos(const TMaskEdit& me, char vazio = '0') {
  // EditText is the display text with its literals; a position beyond its end is read as vazio
  // too.
  const AnsiString shown = me.EditText();
  AnsiString d;
  for (int p : PosicoesDigito(me)) {
    char c = p < int(shown.size()) ? shown[size_t(p)] : vazio;
    d += (c >= '0' && c <= '9') ? c : vazio;
  }
  return d;
}

// Leaves the last digit selected, so the caret sits at the right end as on a cash register.
void SelecionaUltima(TMaskEdit& me) {
  std::vector<int> pos = PosicoesDigito(me);
  if (pos.empty()) return;
  me.SetSelStart(pos.back());
  me.SetSelLength(1);
}

}  // namespace

TMaskEdit* CriaDinheiro(TStationHost& host, TWinControl* parent, const char* nome, int x, int y, int w,
                        const AnsiString& mascara) {
  auto* me = mainwin::Make<TMaskEdit>(&host.Janela(), parent, nome, x, y, w, 21);
  me->SetEditMask(mascara);
  // The text is given without the mask's literals, one "0" per digit position.
  me->SetText(AnsiString(PosicoesDigito(*me).size(), '0'));
  me->OnKeyPress = MoneyME;
  return me;
}

void MoneyME(TObject* Sender, char& Key) {
  // A sender that is not a TMaskEdit is ignored and the key keeps its default handling.
  auto* me = dynamic_cast<TMaskEdit*>(Sender);
  if (!me) return;
  if (Key >= '0' && Key <= '9') {
    AnsiString d = DigitosExibidos(*me);
    // A mask with no digit positions leaves the key to the control.
    if (d.empty()) return;
    me->SetText(d.substr(1) + Key);
  } else if (Key == 27) {
    me->SetText(AnsiString(PosicoesDigito(*me).size(), '0'));
  } else {
    // Letters and other keys reach the mask, which has no place for them in a digit position.
    return;  // the mask's own handling
  }
  // Consuming the key stops the mask from also inserting it where the caret is.
  Key = 0;
  SelecionaUltima(*me);
}

bool Digitos(TMaskEdit* campo, AnsiString& digitos) {
  const AnsiString shown = campo->EditText();
  digitos.clear();
  for (int p : PosicoesDigito(*campo)) {
    // A missing position is read as a blank, so any non-digit fails and no amount is guessed.
    char c = p < int(shown.size()) ? shown[size_t(p)] : ' ';
    if (c < '0' || c > '9') return false;
    digitos += c;
  }
  return !digitos.empty();
}

void SetMoneyME(TStationHost& host, int digitos, const AnsiString& decimais, TMaskEdit* campo,
                TLabel* legenda) {
  // A position emptied by hand stays empty (no amount is guessed); an empty
  // field takes zeros.
  AnsiString d = DigitosExibidos(*campo, ' ');
  // Example: with 7 digits, a wholly blank field or one of another length restarts as "0000000".
  if (int(d.size()) != digitos || d.find_first_not_of(' ') == AnsiString::npos)
    d = AnsiString(size_t(digitos), '0');
  // Disabling first means every early return below leaves the field and caption disabled; only a
  // valid count enables them again.
  campo->SetEnabled(false);
  legenda->SetEnabled(false);
  if (!IsStrictInt(decimais, true)) return;  // still being typed
  if (!InteiroNaFaixa(decimais, 0, 6)) {
    host.Mostra("Erro", "Casas Decimais da Quantidade inválida!", 0);
    return;
  }
  // std::stoi cannot fail here since InteiroNaFaixa proved one to six digits in 0 to 6. Example: 7
  // digits and "2" give "00.000,00;0;_", and "0001234" shows as "00.012,34".
  campo->SetEditMask(MascaraDinheiro(digitos, std::stoi(decimais)));
  campo->SetText(d);
  campo->SetEnabled(true);
  legenda->SetEnabled(true);
}

// ---------------------------------------------------------------- one command

TComandoDoc::TComandoDoc(TStationHost& host, TGroupBox* pagina, int comando) : host_(host), pagina_(pagina) {
  // Without a printer object nothing is set, Param and Bytes add nothing, and Executa returns
  // kTrocaPortaFechada.
  if (TCmd920* ecf = host_.Ecf()) ecf->SetCmd(std::uint8_t(comando), 0);
}

// Always false, so callers chain adders with && and the first refusal stops the rest.
bool TComandoDoc::Recusa(const AnsiString& mensagem) {
  host_.Mostra("Erro", mensagem, 0);
  return false;
}

void TComandoDoc::Param(const AnsiString& valor) {
  if (TCmd920* ecf = host_.Ecf()) ecf->AddParam(valor);
}

bool TComandoDoc::Texto(const AnsiString& valor, const AnsiString& campo) {
  if (TextoProibido(valor)) return Recusa(MsgTextoProibido(campo));
  Param(valor);
  return true;
}

// Sent as typed, so "05" passes the check and goes with its leading zero.
bool TComandoDoc::Inteiro(const AnsiString& valor, long long minimo, long long maximo, const char* mensagem) {
  if (!InteiroNaFaixa(valor, minimo, maximo)) return Recusa(mensagem);
  Param(valor);
  return true;
}

// Example: digits "0000000001050" are sent as "1050"; all zeros become an empty text, refused or
// sent as "0".
bool TComandoDoc::Valor(TMaskEdit* campo, bool zeroInvalido, const char* mensagem) {
  AnsiString d;
  if (!Digitos(campo, d)) return Recusa(mensagem);
  AnsiString v = TiraZero(d);
  if (v.empty()) {
    if (zeroInvalido) return Recusa(mensagem);
    v = "0";
  }
  Param(v);
  return true;
}

bool TComandoDoc::Bytes(const std::string& bytes, const AnsiString& campo) {
  if (bytes.find('|') != std::string::npos) return Recusa(MsgTextoProibido(campo));
  // Zero bytes are not refused here: the bytes go with an explicit length.
  if (TCmd920* ecf = host_.Ecf()) ecf->AddParam(bytes.data(), int(bytes.size()));
  return true;
}

int TComandoDoc::Executa(TObject* ok) {
  if (!host_.Ecf()) return kTrocaPortaFechada;
  // The guard re-enables the page when Executa returns, after any navigation.
  Desabilita pagina(pagina_);
  int r = host_.Troca().ExecCmd();
  if (r == kTrocaOk) host_.Navega(ok);
  return r;
}

// ---------------------------------------------------------------- identification

TIdentificacao::TIdentificacao(TStationHost& host, TWinControl* parent, int x, int y, const TNomesIdent& n) {
  TForm* dono = &host.Janela();
  int top = y;
  if (n.ck) {
    Ck = mainwin::Make<TCheckBox>(dono, parent, n.ck, x, y, 220, 20, n.ckLegenda);
    Ck->OnClick = host.On([this](TObject* s) { CkClick(s); });
    // With a check box the fields start 26 pixels lower, below it.
    top += 26;
  }
  auto rotulo = [&](const char* sufixo, const char* texto, int yy) {
    return mainwin::Make<TLabel>(dono, parent, (AnsiString("lb") + n.doc + sufixo).c_str(), x, yy + 3, 70, 16,
                                 texto);
  };
  lbDoc = rotulo("Cap", "CPF/CNPJ:", top);
  Doc = mainwin::Make<TEdit>(dono, parent, n.doc, x + 75, top, 150, 21);
  Doc->SetMaxLength(14);
  lbNom = rotulo("NomCap", "Nome:", top + 28);
  Nom = mainwin::Make<TEdit>(dono, parent, n.nom, x + 75, top + 28, 300, 21);
  Nom->SetMaxLength(30);
  lbEnd = rotulo("EndCap", "Endereço:", top + 56);
  // End is held as a TCustomEdit so the memo and the edit share SetMaxLength and SetText.
  if (n.endMemo)
    End = mainwin::Make<TMemo>(dono, parent, n.end, x + 75, top + 56, 300, 44);
  else
    End = mainwin::Make<TEdit>(dono, parent, n.end, x + 75, top + 56, 300, 21);
  End->SetMaxLength(79);
  Limpar = mainwin::Make<TSpeedButton>(dono, parent, n.limpar, x + 235, top, 60, 22, "Limpar");
  Limpar->OnClick = host.On([this](TObject* s) { LimparClick(s); });
}

void TIdentificacao::CkClick(TObject*) {
  // With no check box on is false; CkClick is only bound when Ck exists.
  const bool on = Ck && Ck->Checked();
  for (TControl* c : std::initializer_list<TControl*>{lbDoc, lbNom, lbEnd, Doc, Nom, End, Limpar})
    c->SetEnabled(on);
}

void TIdentificacao::LimparClick(TObject*) {
  Doc->SetText("");
  Nom->SetText("");
  End->SetText("");
}

bool TIdentificacao::Adiciona(TComandoDoc& c) const {
  // Three empty texts keep the parameter count and order the same as when the fields are sent.
  if (Ck && !Ck->Checked()) {
    for (int i = 0; i < 3; ++i) c.Param("");
    return true;
  }
  // The && stops at the first refused field, so later fields are neither checked nor added.
  return c.Texto(Doc->Text(), "CPF/CNPJ") && c.Texto(Nom->Text(), "Nome") && c.Texto(End->Text(), "Endereço");
}

// ---------------------------------------------------------------- payment means

TEscolhaMPag::TEscolhaMPag(TStationHost& host, TWinControl* parent, int x, int y, const char* legenda,
                           std::array<const char*, 6> nomes, int tag) {
  TForm* dono = &host.Janela();
  Caixa = mainwin::Make<TGroupBox>(dono, parent, nomes[0], x, y, 330, 80, legenda);
  rbN = mainwin::Make<TRadioButton>(dono, Caixa, nomes[1], 10, 20, 130, 20, "Não Vinculado");
  rbV = mainwin::Make<TRadioButton>(dono, Caixa, nomes[2], 160, 20, 130, 20, "Vinculado");
  for (TRadioButton* rb : {rbN, rbV}) {
    rb->SetTag(tag);
    rb->OnClick = host.On([this](TObject* s) { SetPagamentoNV(s); });
  }
  TComboBox** listas[3] = {&cbN, &cbV, &cbF};
  // The three lists share one place; SetPagamentoNV keeps only one visible.
  for (int i = 0; i < 3; ++i) {
    *listas[i] = mainwin::Make<TComboBox>(dono, Caixa, nomes[3 + i], 10, 48, 310, 21);
    (*listas[i])->SetStyle(TComboBoxStyle::csDropDownList);
  }
  // Only the bound and unbound lists are registered for filling; cbF stays empty and disabled as a
  // placeholder.
  host.RegistraLista(TListaEscolha::MPagNaoVinculado, cbN);
  host.RegistraLista(TListaEscolha::MPagVinculado, cbV);
  cbF->SetEnabled(false);
  // No radio is checked yet, so this shows the placeholder cbF.
  SetPagamentoNV(nullptr);
}

void TEscolhaMPag::LegendaForma(TStationHost& host, const char* nome) {
  mainwin::Make<TLabel>(&host.Janela(), Caixa, nome, 10, 51, 45, 16, "Forma:");
  // All three lists move together because they overlap.
  for (TComboBox* cb : {cbN, cbV, cbF}) cb->SetBounds(60, 48, 260, 21);
}

void TEscolhaMPag::SetPagamentoNV(TObject*) {
  cbN->SetVisible(rbN->Checked());
  cbV->SetVisible(rbV->Checked());
  cbF->SetVisible(!rbN->Checked() && !rbV->Checked());
}

bool TEscolhaMPag::Adiciona(TComandoDoc& c, const TMsgsMPag& m) const {
  if (!rbN->Checked() && !rbV->Checked()) return c.Recusa(m.tipo);
  const TListaMPagGrupo& g = rbN->Checked() ? ListaMPag.NaoVinculado : ListaMPag.Vinculado;
  const TComboBox* cb = rbN->Checked() ? cbN : cbV;
  // The index is found by the shown text in the group's names, so list order need not match the
  // group; ItemIndex below 0 means nothing is chosen.
  const int i = cb->ItemIndex() < 0 ? -1 : g.Nome.IndexOf(cb->Text());
  if (i < 0) return c.Recusa(rbN->Checked() ? m.formaN : m.formaV);
  // Sends the group's register index at that name's position, not the list position.
  c.Param(g.Indice.Get(i));
  return true;
}

// ---------------------------------------------------------------- message fields

TCampoMensagem::TCampoMensagem(TStationHost& host, TWinControl* parent, int x, int y,
                               std::array<const char*, 4> nomes) {
  TForm* dono = &host.Janela();
  Memo = mainwin::Make<TMemo>(dono, parent, nomes[0], x, y, 380, 80);
  // Read-only, so the memo changes only through the editor and stays in step with buf_ and the
  // count.
  Memo->SetReadOnly(true);
  mainwin::Make<TLabel>(dono, parent, (AnsiString(nomes[1]) + "Cap").c_str(), x, y + 88, 45, 16, "Bytes:");
  Len = mainwin::Make<TLabel>(dono, parent, nomes[1], x + 48, y + 88, 60, 16, "0");
  Editar = mainwin::Make<TBitBtn>(dono, parent, nomes[2], x + 390, y, 80, 26, "Editar");
  Limpar = mainwin::Make<TBitBtn>(dono, parent, nomes[3], x + 390, y + 32, 80, 26, "Limpar");
  Editar->OnClick = host.On([this](TObject* s) { EditarClick(s); });
  Limpar->OnClick = host.On([this](TObject* s) { LimparClick(s); });
}

void TCampoMensagem::EditarClick(TObject*) {
  if (!EditorDeMensagem) return;
  TMensagemEditada m;
  // A cancel leaves the memo, buffer and count as they were.
  if (EditorDeMensagem(Memo->Text(), m) == mrCancel) return;
  // The buffer holds what fits; the count says what is sent.
  const size_t n = std::min(m.Bytes.size(), size_t(kTamanho));
  std::copy_n(m.Bytes.begin(), n, buf_.begin());
  Memo->SetText(m.Texto);
  Len->SetCaption(IntToStr(static_cast<long long>(n)));
}

void TCampoMensagem::LimparClick(TObject*) {
  // buf_ keeps its old bytes, but a count of 0 means none of them are sent.
  Memo->SetText("");
  Len->SetCaption("0");
}

int TCampoMensagem::Contagem() const {
  int n = 0;
  // The count is read back from the label: unparsable or negative gives 0 and larger is clipped to
  // kTamanho, so Adiciona never reads past buf_.
  if (!TryStrToInt(Len->Caption(), n) || n < 0) return 0;
  return std::min(n, kTamanho);
}

bool TCampoMensagem::Adiciona(TComandoDoc& c) const {
  // A std::string with an explicit length keeps any zero bytes in the message.
  return c.Bytes(std::string(buf_.data(), size_t(Contagem())), "Mensagem");
}

}  // namespace docs
