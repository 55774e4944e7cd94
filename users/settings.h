// The station's own settings: the read-only file "ecfstation.ini" in the
// program's folder. The program never writes it. Example:
//
//   [Online]
//   Host=servico.exemplo.com.br
//   [Estacao]
//   IdAut=AB1234
//   CNPJ=11222333000181
//   CH=0123456789ABCDEF
//   [Palavras]
//   Reset=ZeraCf
//   Reinicio=ReInic
//
// Sections and keys ignore case; blank lines and lines starting with ";" or
// "#" are skipped. A missing file means all defaults. A value that fails its
// check is not taken (the default stays) and is listed in Errors, which never
// repeats a secret value (the key and the two words). Errors stays short
// whatever the file holds: each refusal once, the first lines that are not
// settings, then "… e mais N" for the rest of those.
#pragma once
#include <vector>

#include "vcl/sysutils.h"

class TfmAutCad;

constexpr const char* kSettingsFileName = "ecfstation.ini";
// Defaults of the two confirmation words the printer requires (reset of the
// configuration, command 255/2; restart, command 255/255).
constexpr const char* kDefaultResetWord = "ZeraCf";
constexpr const char* kDefaultRestartWord = "ReInic";

struct TEcfSettings {
  vcl::AnsiString OnlineHost;  // empty: none (online operations then fail to resolve it)
  // Station identity to import into the store; empty: not given.
  vcl::AnsiString IdAut;                              // 6 printable characters, no blanks
  vcl::AnsiString CNPJ;                               // 14 digits with valid check digits
  vcl::AnsiString CH;                                 // 16 upper-case hexadecimal digits (secret)
  vcl::AnsiString ResetWord = kDefaultResetWord;      // 6 letters (secret)
  vcl::AnsiString RestartWord = kDefaultRestartWord;  // 6 letters (secret)
  std::vector<vcl::AnsiString> Errors;                // refused values and bad lines, capped as above
};

TEcfSettings ParseSettings(const vcl::AnsiString& text);
TEcfSettings ReadSettingsFile(const vcl::AnsiString& path);

// The settings of this run, read once from the program's folder.
const TEcfSettings& EcfSettings();
// Reads the file again (tests, after vcl::SetProgramFolder).
void ReloadEcfSettings();

bool IsValidIdAut(const vcl::AnsiString& s);
bool IsValidStationCnpj(const vcl::AnsiString& s);
bool IsValidConfirmationWord(const vcl::AnsiString& s);
bool IsValidHostName(const vcl::AnsiString& s);

// Writes the identity values the settings give into the store's Config row
// (SetConfig), skipping those the store already holds. Each value is checked
// again first. Returns one error line per value refused or not taken.
std::vector<vcl::AnsiString> ImportIdentity(TfmAutCad& store, const TEcfSettings& s);
