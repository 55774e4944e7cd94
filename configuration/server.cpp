// Configuration group: the online address (URL RZ) and the printer's network
// settings, with the JSON text they travel in.
#include "configuration/server.h"

using namespace vcl;

namespace {
const char* const kTitulo = "Online";
// The display of a masked address edit with every digit place blank. Vazio compares against it to
// find an empty edit, and SetMEIP returns it when it refuses a compact address.
const char* const kMascaraVazia = "   .   .   .   ";
// The URL edit's maximum length and the validation bound: 1024 characters are accepted and 1025
// are refused.
constexpr size_t kMaxUrl = 1024;

struct TEndereco {
  const char*
      Nome;  // ConfigServerIP: lbROConfigServerIP, edROConfigServerIP, lbConfigServerIP, meConfigServerIP
  const char* Rotulo;
  const char* Chave;     // its key in the settings text
  const char* Invalido;  // the line of an address refused
};
// The order is IP, mask, gateway, DNS 1, DNS 2. It sets the index of each row's controls, the key
// order MontaJSON writes, and the order of error lines. Indices 3 and 4 (the DNS entries) may be
// left blank.
const TEndereco kEnderecos[5] = {
    {"ConfigServerIP", "IP:", "IP", "IP inválido!\r\n"},
    {"ConfigServerMasc", "Masc.:", "Masc", "Masc. inválida!\r\n"},
    {"ConfigServerGateway", "Gateway:", "Gateway", "Gateway inválido!\r\n"},
    {"ConfigServerDNS1", "DNS 1:", "DNS1", "DNS 1 inválido!\r\n"},
    {"ConfigServerDNS2", "DNS 2:", "DNS2", "DNS 2 inválido!\r\n"},
};

// Trims spaces from both ends only, so "  0" becomes "0" and an all-space group becomes "".
// Interior spaces stay, so "1 2" reaches the number check unchanged.
AnsiString SemBrancos(const AnsiString& s) {
  size_t a = s.find_first_not_of(' ');
  if (a == AnsiString::npos) return "";
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// The four groups of a mask form as numbers; false when one is not a number.
bool GruposMascara(const AnsiString& m, int (&g)[4]) {
  if (m.size() != 15) return false;
  for (int i = 0; i < 4; ++i) {
    // Each trimmed group is tested, so "010", " 10" and "10 " all give 10. A blank group "   "
    // trims to "" and is refused.
    AnsiString s = SemBrancos(m.substr(4 * i, 3));
    if (!IsStrictInt(s)) return false;
    // A group has at most three characters here, so stoi cannot overflow.
    g[i] = std::stoi(s);
  }
  return true;
}

// The whole display must be blank; a partly filled edit does not count as empty.
bool Vazio(TMaskEdit* me) { return me->EditText() == kMascaraVazia; }
}  // namespace

// Reads the pairs between the first "{\n" and the following "}\n". Each pair is expected on its
// own line. The pairs are rewritten so that every one ends in ",\n", and a value runs from its key
// up to the next ",\n".
AnsiString LeJSON(const AnsiString& texto, const AnsiString& chave) {
  size_t a = texto.find("{\n");
  if (a == AnsiString::npos) return "";
  AnsiString pares = texto.substr(a + 2);
  size_t b = pares.find("}\n");
  if (b == AnsiString::npos) return "";
  pares.resize(b);
  // Drops the line end before the closing brace. For "{\n\"TipoIP\":1\n}\n" the pairs become
  // "\"TipoIP\":1" here, then "\"TipoIP\":1,\n" after the next two steps. With a trailing comma
  // already present, only "\n" is added. An empty "{\n}\n" becomes ",\n", where no key is found.
  if (!pares.empty()) pares.pop_back();  // the last pair's line end
  if (pares.empty() || pares.back() != ',') pares += ',';
  pares += '\n';
  // The leading quote keeps the key "IP" from matching the end of "TipoIP".
  AnsiString k = "\"" + chave + "\":";
  size_t p = pares.find(k);
  if (p == AnsiString::npos) return "";
  p += k.size();
  // The ",\n" added above guarantees the search ends inside the text, even for the last pair.
  AnsiString v = pares.substr(p, pares.find(",\n", p) - p);
  if (!v.empty() && v[0] == '"') v = v.size() >= 2 ? v.substr(1, v.size() - 2) : "";
  return v;
}

AnsiString MontaJSON(int tipo, const AnsiString (&enderecos)[5]) {
  // Any type other than 2 writes the DHCP text, and the addresses are ignored.
  if (tipo != 2) return "{\n\"TipoIP\":1\n}\n";
  AnsiString t = "{\n\"TipoIP\":2,\n";
  for (int i = 0; i < 5; ++i)
    t += "\"" + AnsiString(kEnderecos[i].Chave) + "\":\"" + enderecos[i] + "\"" + (i < 4 ? ",\n" : "\n");
  return t + "}\n";
}

// Accepts a well-formed display whose groups are all at most 255, so "256.  0.  0.  1" is refused.
bool ValMEIP(const AnsiString& mascara) {
  int g[4];
  if (!GruposMascara(mascara, g)) return false;
  for (int v : g)
    if (v > 255) return false;
  return true;
}

AnsiString GetMEIP(const AnsiString& mascara) {
  int g[4];
  if (!GruposMascara(mascara, g)) return "";
  return std::to_string(g[0]) + "." + std::to_string(g[1]) + "." + std::to_string(g[2]) + "." +
         std::to_string(g[3]);
}

AnsiString SetMEIP(const AnsiString& compacto) {
  AnsiString m;
  size_t p = 0;
  for (int i = 0; i < 4; ++i) {
    // The first three groups end at a dot and the fourth takes the rest. So "10.0.0.5.1" puts
    // "5.1" in the last group, and a missing dot ends the conversion blank.
    size_t f = i < 3 ? compacto.find('.', p) : compacto.size();
    if (f == AnsiString::npos) return kMascaraVazia;
    AnsiString s = compacto.substr(p, f - p);
    // A group wider than the mask's three places does not fit.
    if (!IsStrictInt(s) || s.size() > 3) return kMascaraVazia;
    // Normalises the group and drops leading zeros: "005" becomes "5". A group like "0010" was
    // already refused by the width check.
    AnsiString n = std::to_string(std::stoi(s));
    m += AnsiString(3 - n.size(), ' ') + n + (i < 3 ? "." : "");
    p = f + 1;
  }
  return ValMEIP(m) ? m : AnsiString(kMascaraVazia);
}

TConfigServer::TConfigServer(TStationHost& host, TFluxoConfig& fluxo) : TGrupoModulo(host, fluxo) {
  TGroupBox* pg = Pagina(411);
  TBotoesGrupo b = CriaEstruturaGrupo(pg, "Server", kTitulo);
  // Both URL edits are limited to kMaxUrl characters.
  TParCampos url = CriaParCampos(pg, "ConfigServerEnd", "URL RZ:", int(kMaxUrl), false, 80);
  edROConfigServerEnd = url.RO;
  edConfigServerEnd = url.Ed;
  // The QR-code row exists but is never shown.
  TParCampos qrc = CriaParCampos(pg, "ConfigServerQRC", "URL QR Code:", int(kMaxUrl), false, 110);
  edROConfigServerQRC = qrc.RO;
  edConfigServerQRC = qrc.Ed;
  // The hidden QR edit still travels as the second parameter of command 90, so clearing the page
  // also clears it.
  for (TControl* c : {static_cast<TControl*>(Dono()->FindComponent("lbConfigServerQRC")),
                      static_cast<TControl*>(qrc.RO), static_cast<TControl*>(qrc.Ed)})
    c->SetVisible(false);

  Cria<TLabel>(pg, "lbConfigServerRede", 20, 128, 100, 14, "Rede:");
  // The Tag holds the network type last read: -1 when nothing has been read, 0 when the network is
  // not configured, otherwise the TipoIP value. ConfigServerCopy and ConfigServerValidate compare
  // against it.
  pnROConfigServerRede = Cria<TPanel>(pg, "pnROConfigServerRede", 130, 110, 260, 50);
  pnROConfigServerRede->SetTag(-1);
  // Each label shares its circle's position, and the leading spaces of its text leave room for the
  // circle.
  struct {
    TShape** circulo;
    TLabel** rotulo;
    const char* nomeCirculo;
    const char* nomeRotulo;
    const char* texto;
    int top;
  } tipos[] = {
      {&shROConfigServerDHCP, &lbROConfigServerDHCP, "shROConfigServerDHCP", "lbROConfigServerDHCP",
       "      DHCP", 6},
      {&shROConfigServerFixo, &lbROConfigServerFixo, "shROConfigServerFixo", "lbROConfigServerFixo",
       "      Usuário ", 28},
  };
  for (auto& t : tipos) {
    *t.circulo = Cria<TShape>(pnROConfigServerRede, t.nomeCirculo, 8, t.top, 14, 14);
    (*t.circulo)->SetShape(TShapeType::stCircle);
    *t.rotulo = Cria<TLabel>(pnROConfigServerRede, t.nomeRotulo, 8, t.top, 120, 14, t.texto);
    (*t.rotulo)->SetEnabled(false);
  }
  // A filled marker that MostraRede moves onto the circle of the type read. It is hidden while
  // nothing is shown.
  shROConfigServerRede = Cria<TShape>(pnROConfigServerRede, "shROConfigServerRede", 8, 6, 14, 14);
  shROConfigServerRede->SetShape(TShapeType::stCircle);
  shROConfigServerRede->Brush()->SetColor(clNavy);
  shROConfigServerRede->SetVisible(false);
  // Has the same bounds as the read panel, so it covers that panel while visible. The caption
  // shows "Não configurada" for type 0, or is blank when nothing was read.
  pnROConfigServerRedeNot = Cria<TPanel>(pg, "pnROConfigServerRedeNot", 130, 110, 260, 50);
  pnROConfigServerRedeNot->SetCaption("");

  // Its Tag later holds the change bits set by validation and read by ConfigServerLoad.
  pnConfigServerRede = Cria<TPanel>(pg, "pnConfigServerRede", 410, 110, 260, 50);
  rbConfigServerDHCP = Cria<TRadioButton>(pnConfigServerRede, "rbConfigServerDHCP", 8, 6, 120, 17, "DHCP");
  rbConfigServerFixo =
      Cria<TRadioButton>(pnConfigServerRede, "rbConfigServerFixo", 8, 28, 120, 17, "Usuário");
  // Both radio buttons share one handler, which enables the address rows only for the fixed type.
  rbConfigServerDHCP->OnClick = On(&TConfigServer::rbConfigServerRedeClick);
  rbConfigServerFixo->OnClick = On(&TConfigServer::rbConfigServerRedeClick);

  int top = 170;
  for (int i = 0; i < 5; ++i) {
    AnsiString n = kEnderecos[i].Nome;
    lbROEndereco[i] = Cria<TLabel>(pg, ("lbRO" + n).c_str(), 20, top + 3, 100, 14, kEnderecos[i].Rotulo);
    edROEndereco[i] = CriaLido(pg, "edRO" + n, 130, top, 140, 21);
    lbEndereco[i] = Cria<TLabel>(pg, ("lb" + n).c_str(), 410, top + 3, 60, 14, kEnderecos[i].Rotulo);
    meEndereco[i] = Cria<TMaskEdit>(pg, ("me" + n).c_str(), 480, top, 120, 21);
    // The mask's blank character is a space, which is why an empty edit displays as spaces and
    // dots.
    meEndereco[i]->SetEditMask("999.999.999.999;0; ");
    meEndereco[i]->SetMaxLength(15);
    // The rows start disabled until the fixed-type radio button is checked.
    lbEndereco[i]->SetEnabled(false);
    meEndereco[i]->SetEnabled(false);
    top += 30;
  }
  // Starts the read side in the state where nothing has been read.
  LimpaRedeLida();

  LigaGrupo(b, "Server", kTitulo, pg,
            {Op(&TConfigServer::ConfigServerRead), Op(&TConfigServer::ConfigServerCopy),
             Op(&TConfigServer::ConfigServerValidate), Op(&TConfigServer::ConfigServerLoad),
             Op(&TConfigServer::ConfigServerClear), Op(&TConfigServer::btConfigServerclearClick)});
}

// Does not touch the covering panel; each caller decides whether to show it.
void TConfigServer::LimpaRedeLida() {
  pnROConfigServerRede->SetTag(-1);
  shROConfigServerRede->SetVisible(false);
  lbROConfigServerDHCP->SetEnabled(false);
  lbROConfigServerFixo->SetEnabled(false);
  for (int i = 0; i < 5; ++i) {
    lbROEndereco[i]->SetEnabled(false);
    edROEndereco[i]->SetEnabled(false);
    edROEndereco[i]->SetText("");
  }
}

// An answer that is not a settings text leaves what the panel showed.
bool TConfigServer::MostraRede(const AnsiString& texto) {
  // An empty answer counts as type 0 but is shown differently from an explicit 0.
  int tipo = 0;
  if (!texto.empty()) {
    AnsiString t = LeJSON(texto, "TipoIP");
    // A missing TipoIP reads as "" and is refused. Limiting it to nine digits keeps stoi within an
    // int.
    if (!IsStrictInt(t) || t.size() > 9) return false;  // bounded: the type is kept in a Tag
    tipo = std::stoi(t);
  }
  // Clearing happens only after parsing succeeds, so a refused answer leaves the previous values
  // on screen.
  LimpaRedeLida();
  // An empty answer shows the cover with a blank caption and leaves the Tag at -1. An explicit 0
  // shows "Não configurada" and sets the Tag to 0.
  if (texto.empty() || tipo == 0) {
    pnROConfigServerRedeNot->SetCaption(texto.empty() ? "" : "Não configurada");
    pnROConfigServerRedeNot->SetVisible(true);
    if (!texto.empty()) pnROConfigServerRede->SetTag(0);
    return true;
  }
  pnROConfigServerRede->SetTag(tipo);
  pnROConfigServerRedeNot->SetVisible(false);
  lbROConfigServerDHCP->SetEnabled(true);
  lbROConfigServerFixo->SetEnabled(true);
  // Only type 2 counts as fixed. Any other nonzero type, such as 3, is marked on the DHCP circle.
  TShape* circulo = tipo == 2 ? shROConfigServerFixo : shROConfigServerDHCP;
  shROConfigServerRede->SetTop(circulo->Top());
  shROConfigServerRede->SetVisible(true);
  for (int i = 0; i < 5; ++i) {
    lbROEndereco[i]->SetEnabled(tipo == 2);
    edROEndereco[i]->SetEnabled(tipo == 2);
    // The addresses are filled even for DHCP, where the text has no such keys and they read as "".
    edROEndereco[i]->SetText(LeJSON(texto, kEnderecos[i].Chave));
  }
  return true;
}

void TConfigServer::ConfigServerRead(TObject*) {
  AnsiString falhas, t;
  // If the URL read fails, the edit keeps its previous text.
  if (LeItem(21, 2, false, t))
    edROConfigServerEnd->SetText(t);
  else
    falhas += "Não leu 'URL RZ'!";
  // Short-circuiting means MostraRede runs only on a successful read. Both failures are shown in
  // one box.
  if (!LeItem(99, 203, true, t) || !MostraRede(t)) falhas += "Não leu 'Rede'!";
  MostraFalhas("Erro ao ler Configuração", falhas);
}

void TConfigServer::ConfigServerCopy() {
  edConfigServerEnd->SetText(edROConfigServerEnd->Text());
  // Type 1 checks DHCP; type 2 checks fixed and converts each read address. Any other Tag (-1, 0
  // or 3) leaves neither radio button checked.
  int tipo = pnROConfigServerRede->Tag();
  if (tipo == 1) {
    rbConfigServerDHCP->SetChecked(true);
  } else if (tipo == 2) {
    rbConfigServerFixo->SetChecked(true);
    // Read addresses that SetMEIP refuses become blank masks.
    for (int i = 0; i < 5; ++i) meEndereco[i]->SetEditText(SetMEIP(edROEndereco[i]->Text()));
  } else {
    rbConfigServerDHCP->SetChecked(false);
    rbConfigServerFixo->SetChecked(false);
    rbConfigServerRedeClick(nullptr);  // unchecking raises no click
  }
}

int TConfigServer::ConfigServerValidate(bool show) {
  if (!host_.ValidaECF()) return kValidaErro;
  bool dhcp = rbConfigServerDHCP->Checked(), fixo = rbConfigServerFixo->Checked();
  // The URL is checked only when it differs from the one read, so an unchanged URL is never
  // refused.
  bool mudouUrl = edConfigServerEnd->Text() != edROConfigServerEnd->Text();
  // Both addresses go out with the URL; one that cannot travel is refused here.
  auto naoCabe = [](TEdit* e) { return e->Text().size() > kMaxUrl || TemSeparador(e->Text()); };
  AnsiString erros;
  if (mudouUrl && naoCabe(edConfigServerEnd)) erros += "URL RZ inválida!\r\n";
  if (mudouUrl && naoCabe(edConfigServerQRC)) erros += "URL QR Code inválida!\r\n";
  if (!dhcp && !fixo) erros += "Tipo de Rede não informado!\r\n";
  // IP, mask and gateway are required. DNS 1 and DNS 2 are checked only when not blank.
  if (fixo)
    for (int i = 0; i < 5; ++i)
      if ((i < 3 || !Vazio(meEndereco[i])) && !ValMEIP(meEndereco[i]->EditText()))
        erros += kEnderecos[i].Invalido;
  if (!erros.empty()) {
    // With show false, the same result code is returned but no message is shown.
    if (show) host_.ConfigMsg(kTitulo, erros, 2);
    return kValidaErro;
  }
  // A read Tag of -1 or 0 never equals 1 or 2, so an unread or unconfigured network always counts
  // as changed.
  bool mudouRede = (dhcp ? 1 : 2) != pnROConfigServerRede->Tag();
  if (fixo)
    for (int i = 0; i < 5; ++i)
      if (GetMEIP(meEndereco[i]->EditText()) != edROEndereco[i]->Text()) mudouRede = true;
  // Bit 1 marks a URL change and bit 2 a network change. ConfigServerLoad acts on these bits, so
  // validation must run before it.
  pnConfigServerRede->SetTag((mudouUrl ? 1 : 0) | (mudouRede ? 2 : 0));
  if (!mudouUrl && !mudouRede) {
    if (show) host_.ConfigMsg(kTitulo, "Nenhum valor alterado", 1);
    return kValidaSemMudanca;
  }
  AnsiString avisos;
  if (mudouUrl && edConfigServerEnd->Text().empty()) avisos += "URL RZ em branco!\r\n";
  // A blank DNS is only a warning, and only when the fixed network is being changed.
  if (mudouRede && fixo && Vazio(meEndereco[3])) avisos += "DNS 1 em branco!\r\n";
  if (mudouRede && fixo && Vazio(meEndereco[4])) avisos += "DNS 2 em branco!\r\n";
  if (!avisos.empty()) {
    if (show) host_.ConfigMsg(kTitulo, avisos, 1);
    return kValidaAvisos;
  }
  return kValidaOk;
}

// A refused URL does not stop the network settings.
bool TConfigServer::ConfigServerLoad() {
  int mudou = pnConfigServerRede->Tag();
  bool ok = true;
  if (mudou & 1) {
    Ecf()->SetCmd(90, 0);
    Ecf()->AddParam(edConfigServerEnd->Text());
    Ecf()->AddParam(edConfigServerQRC->Text());
    // The result is combined after the call, so a failure here still lets the network command
    // below run.
    ok = Troca().ExecCmd() == kTrocaOk && ok;
  }
  if (mudou & 2) {
    AnsiString enderecos[5];
    // Blank masks give "", so an empty DNS is written as "".
    for (int i = 0; i < 5; ++i) enderecos[i] = GetMEIP(meEndereco[i]->EditText());
    Ecf()->SetCmd(255, 110);
    Ecf()->AddParam(MontaJSON(rbConfigServerFixo->Checked() ? 2 : 1, enderecos));
    // The call comes first so that it runs even when the URL command already failed.
    ok = Troca().ExecCmd() == kTrocaOk && ok;
  }
  return ok;
}

void TConfigServer::ConfigServerClear() {
  // Only the read side is cleared, and the network Tag goes back to -1. The edit side stays as it
  // was.
  LimpaRedeLida();
  edROConfigServerEnd->SetText("");
  edROConfigServerQRC->SetText("");
  pnROConfigServerRedeNot->SetCaption("");
  pnROConfigServerRedeNot->SetVisible(true);
}

void TConfigServer::btConfigServerclearClick(TObject*) {
  edConfigServerEnd->SetText("");
  edConfigServerQRC->SetText("");
  rbConfigServerDHCP->SetChecked(false);
  rbConfigServerFixo->SetChecked(false);
  for (TMaskEdit* me : meEndereco) me->SetEditText(kMascaraVazia);
  // Calling the handler directly disables the address rows now that neither radio button is
  // checked.
  rbConfigServerRedeClick(nullptr);
}

void TConfigServer::rbConfigServerRedeClick(TObject*) {
  bool fixo = rbConfigServerFixo->Checked();
  for (int i = 0; i < 5; ++i) {
    lbEndereco[i]->SetEnabled(fixo);
    meEndereco[i]->SetEnabled(fixo);
  }
}
