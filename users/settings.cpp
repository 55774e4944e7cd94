/*
 * The station's settings text is read line by line into a TEcfSettings, with each value checked
 * before it is taken, and the result from the program folder's file is kept for the whole run. Bad
 * lines and refused values enter Errors under separate rules, which keeps the list short.
 * ImportIdentity then copies the identity values into the store, checking them once more and
 * skipping any the store already holds.
 */
#include "users/settings.h"

#include <algorithm>
#include <optional>

#include "devlink/textcheck.h"
#include "users/ciphers.h"
#include "users/store.h"

using vcl::AnsiString;

namespace {

const AnsiString kPrefix = "ecfstation.ini: ";
// Lines that are not settings at all are listed up to this many, then
// counted; a refused value is always listed (once per text).
constexpr size_t kMaxLineErrors = 20;

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// This is empty until EcfSettings or ReloadEcfSettings first reads the file; the function-local
// static keeps a single copy for the run.
std::optional<TEcfSettings>& Current() {
  static std::optional<TEcfSettings> s;
  return s;
}

}  // namespace

bool IsValidIdAut(const AnsiString& s) {
  // The value needs exactly six characters, each printable ASCII from 0x21 to 0x7E, so any space
  // refuses it.
  if (s.size() != 6) return false;
  for (char c : s)
    if (c < 0x21 || c > 0x7E) return false;
  return true;
}

bool IsValidStationCnpj(const AnsiString& s) {
  // The value needs fourteen characters, all of them digits because OnlyDigits must leave the
  // value unchanged, and ValidaCNPJCPF must then accept it.
  return s.size() == 14 && OnlyDigits(s) == s && ValidaCNPJCPF(s, true);
}

bool IsValidConfirmationWord(const AnsiString& s) {
  if (s.size() != 6) return false;
  for (char c : s)
    if (!IsLetter(c)) return false;
  return true;
}

bool IsValidHostName(const AnsiString& s) {
  if (s.empty() || s.size() > 253) return false;
  for (char c : s)
    if (!(IsLetter(c) || (c >= '0' && c <= '9') || c == '.' || c == '-')) return false;
  return s.front() != '.' && s.front() != '-';
}

TEcfSettings ParseSettings(const AnsiString& text) {
  TEcfSettings out;
  size_t lineErrors = 0;
  auto lineError = [&](const AnsiString& e) {
    // Every bad line is counted, but only the first kMaxLineErrors are kept; the rest are summed
    // up at the end.
    if (++lineErrors <= kMaxLineErrors) out.Errors.push_back(e);
  };
  auto refused = [&](const AnsiString& e) {
    // A refusal is added only once however often the same key fails, which works because its text
    // never holds the value.
    if (std::find(out.Errors.begin(), out.Errors.end(), e) == out.Errors.end()) out.Errors.push_back(e);
  };
  AnsiString section;
  int lineNo = 0;
  size_t pos = 0;
  // The <= makes the loop read the text after the last newline too; a text ending in a newline
  // yields one final empty line, which is skipped.
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == AnsiString::npos) end = text.size();
    // Trim also removes the \r of CRLF files along with the blanks.
    const AnsiString line = vcl::Trim(text.substr(pos, end - pos));
    pos = end + 1;
    ++lineNo;
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    const AnsiString where = "ecfstation.ini, linha " + vcl::IntToStr(lineNo) + ": ";
    if (line.front() == '[') {
      if (line.back() != ']') {
        lineError(where + "seção mal formada");
        // A malformed header drops the current section, so the keys that follow are reported as
        // unknown instead of being taken.
        section.clear();
        continue;
      }
      section = vcl::UpperCase(vcl::Trim(line.substr(1, line.size() - 2)));
      // An unknown section is reported but still set, so each of its keys falls to "chave
      // desconhecida".
      if (section != "ONLINE" && section != "ESTACAO" && section != "PALAVRAS")
        lineError(where + "seção desconhecida");
      continue;
    }
    const size_t eq = line.find('=');
    if (eq == AnsiString::npos) {
      lineError(where + "linha não reconhecida");
      continue;
    }
    // Keys are compared upper-cased; a key repeated later replaces an earlier accepted value.
    const AnsiString key = vcl::UpperCase(vcl::Trim(line.substr(0, eq)));
    const AnsiString value = vcl::Trim(line.substr(eq + 1));
    if (section == "ONLINE" && key == "HOST") {
      if (IsValidHostName(value))
        out.OnlineHost = value;
      else
        refused(kPrefix + "Host inválido (nome ou endereço IPv4)");
    } else if (section == "ESTACAO" && key == "IDAUT") {
      if (IsValidIdAut(value))
        out.IdAut = value;
      else
        refused(kPrefix + "IdAut inválido (6 caracteres, sem espaços)");
    } else if (section == "ESTACAO" && key == "CNPJ") {
      // A 14-digit value with at least two different digits fails only on its check digits and
      // gets that message; one whose digits are all equal, such as 00000000000000, gets the form
      // message instead.
      if (IsValidStationCnpj(value))
        out.CNPJ = value;
      else if (value.size() == 14 && OnlyDigits(value) == value &&
               value.find_first_not_of(value[0]) != AnsiString::npos)
        refused(kPrefix + "CNPJ inválido (dígitos verificadores incorretos)");
      else
        refused(kPrefix + "CNPJ inválido (14 dígitos, sem pontuação)");
    } else if (section == "ESTACAO" && key == "CH") {
      if (IsHexKeyText(value))
        out.CH = value;
      else
        refused(kPrefix + "CH inválida (16 dígitos hexadecimais, A-F maiúsculas)");
    } else if (section == "PALAVRAS" && key == "RESET") {
      if (IsValidConfirmationWord(value))
        out.ResetWord = value;
      else
        refused(kPrefix + "palavra Reset inválida (6 letras)");
    } else if (section == "PALAVRAS" && key == "REINICIO") {
      if (IsValidConfirmationWord(value))
        out.RestartWord = value;
      else
        refused(kPrefix + "palavra Reinicio inválida (6 letras)");
    } else {
      lineError(where + "chave desconhecida");
    }
  }
  // For example, 6001 bad lines give 20 listed lines followed by "… e mais 5981".
  if (lineErrors > kMaxLineErrors)
    out.Errors.push_back("… e mais " + vcl::IntToStr(int(lineErrors - kMaxLineErrors)));
  return out;
}

TEcfSettings ReadSettingsFile(const AnsiString& path) {
  if (!vcl::FileExists(path)) return TEcfSettings{};
  std::vector<uint8_t> bytes;
  if (!vcl::ReadFileBytes(path, bytes)) {
    TEcfSettings s;
    s.Errors.push_back(kPrefix + "não foi possível ler o arquivo");
    return s;
  }
  return ParseSettings(AnsiString(bytes.begin(), bytes.end()));
}

const TEcfSettings& EcfSettings() {
  if (!Current()) ReloadEcfSettings();
  return *Current();
}

void ReloadEcfSettings() {
  Current() = ReadSettingsFile(vcl::IncludeTrailingPathDelimiter(vcl::ProgramFolder()) + kSettingsFileName);
}

std::vector<AnsiString> ImportIdentity(TfmAutCad& store, const TEcfSettings& s) {
  std::vector<AnsiString> errors;
  // These are parallel arrays indexed by c, and c is also what SetConfig receives: 0 for IdAut, 1
  // for CNPJ, 2 for CH.
  const AnsiString* values[3] = {&s.IdAut, &s.CNPJ, &s.CH};
  const char* names[3] = {"IdAut", "CNPJ", "CH"};
  const char* fields[3] = {store.Aut.IdAut, store.Aut.CNPJ, store.Aut.CH};
  const size_t widths[3] = {sizeof store.Aut.IdAut, sizeof store.Aut.CNPJ, sizeof store.Aut.CH};
  // Checked here again, whoever filled the settings: nothing unchecked ever
  // reaches the store's identity (the value itself is never repeated).
  bool (*const valid[3])(const AnsiString&) = {IsValidIdAut, IsValidStationCnpj, IsHexKeyText};
  for (int c = 0; c < 3; ++c) {
    // An empty value means the value was not given; a value equal to the store's fixed-width field
    // is skipped, so a second import writes nothing.
    if (values[c]->empty() || FixedText(fields[c], widths[c]) == *values[c]) continue;
    if (!valid[c](*values[c])) {
      errors.push_back(kPrefix + "valor de " + names[c] + " inválido, não gravado em VXQRV.dat");
      continue;
    }
    // A failed store write is reported for that value, and the loop goes on to the next.
    if (!store.SetConfig(c, *values[c]))
      errors.push_back(AnsiString("Não foi possível gravar ") + names[c] + " de " + kSettingsFileName +
                       " em VXQRV.dat");
  }
  return errors;
}
