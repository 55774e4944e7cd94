// The local store "VXQRV.dat" beside the program: the station identity
// (Config), the kept portal logins (Usuarios) and the taxpayer records (Usr).
// SQL3 opens the file for each statement and closes it again; every value a
// statement carries is bound, never pasted into the statement's text. The
// store is only ever a regular file: a link, a folder or a device at its name
// is refused, never followed or written through.
// No Qt and no windows here: the store is tested on its own.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "vcl/classes.h"
#include "vcl/sysutils.h"

namespace vcl {
class TForm;
}

// The station identity: zero-terminated fixed-width texts.
struct _stAut {
  char IdAut[7];  // 6 characters
  char CNPJ[15];  // 14 digits
  char CH[17];    // 16 upper-case hexadecimal digits: the online key
};

// A taxpayer record: 15 zero-terminated fixed-width texts, field i is
// column i of table Usr. A plain value, copied whole; the online service
// receives its 434 bytes as they lie in memory.
struct _stUsr {
  char CNPJ[15];
  char IE[21];
  char IM[21];
  char RazaoSocial[41];
  char NomeFantasia[41];
  char Endereco[121];
  char Comp[21];
  char Cidade[41];
  char CodMun[4];
  char CEP[9];
  char UF[3];
  char Tel[13];
  char Email[41];
  char Res[21];
  char ResCPF[21];
};
static_assert(sizeof(_stUsr) == 434, "_stUsr is sent byte for byte");
static_assert(sizeof(_stAut) == 39);

// Copies text into a fixed field of the given width: at most width - 1
// characters, zero-filled to the end. Longer text is cut, never overrun.
void SetFixedText(char* field, size_t width, const vcl::AnsiString& text);
// The text of a fixed field up to its first zero (or its whole width).
vcl::AnsiString FixedText(const char* field, size_t width);

// The fields of _stUsr in column order, with their widths.
struct UsrColumn {
  const char* name;
  size_t offset;
  size_t width;
};
extern const UsrColumn kUsrColumns[15];
inline char* UsrField(_stUsr& u, int i) { return reinterpret_cast<char*>(&u) + kUsrColumns[i].offset; }
inline const char* UsrField(const _stUsr& u, int i) {
  return reinterpret_cast<const char*>(&u) + kUsrColumns[i].offset;
}

class SQL3 {
public:
  explicit SQL3(const vcl::AnsiString& fileName);
  ~SQL3();
  SQL3(const SQL3&) = delete;
  SQL3& operator=(const SQL3&) = delete;

  // Opens the file, made owner-only when nothing is at its name; true when
  // open. Links in the folder's path are resolved first; the file itself (and
  // SQLite's journal beside it) must not be a link.
  bool Open();
  void Close();
  void Clear();
  // Runs one statement that returns no rows; true when it ran.
  bool Exec(const vcl::AnsiString& sql, const std::vector<vcl::AnsiString>& params = {});
  // Runs one query into the in-memory result: 0 done, 1 the file could not be
  // opened, 2 the statement could not be prepared, 3 a step failed or the
  // store stayed busy (the result is then empty).
  int Query(const vcl::AnsiString& sql, const std::vector<vcl::AnsiString>& params = {});
  // Value of the first column named so (ignoring case) in row CurrentRow;
  // empty text when there is no such column or row.
  vcl::AnsiString Field(const vcl::AnsiString& name) const;

  const vcl::AnsiString& FileName() const { return fileName_; }
  // Something other than a regular file stands at the name: a link (even one
  // that leads nowhere), a folder, a device or a pipe.
  static bool ForeignEntryAt(const vcl::AnsiString& fileName);
  int CurrentRow = 1;
  int RowCount = 0;
  int ColumnCount = 0;
  int Changes = 0;  // rows changed by the last successful Exec
  std::vector<vcl::AnsiString> ColumnNames;
  std::vector<std::vector<vcl::AnsiString>> Rows;

  // A busy store is retried every BusyWaitMs (through vcl::Sleep, so tests
  // scale it) and given up after BusyRetries waits: 10 s in all.
  static constexpr unsigned BusyWaitMs = 1000;
  static constexpr int BusyRetries = 10;

  // Test seam: called with each statement's text just before it runs.
  static void SetStatementHook(std::function<void(const vcl::AnsiString&)> hook);

private:
  struct sqlite3* Db = nullptr;
  vcl::AnsiString fileName_;
};

// The store's folder: the program's folder with its trailing "/"; empty until
// the store owner is constructed.
extern vcl::AnsiString PastaPrograma;

// The store owner: creates or opens the store at start-up, holds the station
// identity and offers the store's operations. Never shown, so it is a
// component (owned by the application at start-up) rather than a window.
class TfmAutCad : public vcl::TComponent {
public:
  // Steps of start-up: program folder, zero identity, the store object,
  // CriaBD, then the identity read from Config. When the store cannot be
  // opened or made, onLoadError receives the message to show (the caller ends
  // the program) and BD is null.
  explicit TfmAutCad(vcl::TComponent* AOwner = nullptr,
                     std::function<void(const vcl::AnsiString&)> onLoadError = {});
  ~TfmAutCad() override;  // FormDestroy

  static constexpr const char* kLoadError = "Erro ao carregar VXQRV.dat.\r\nImpossível continuar!";
  // Added below kLoadError when the name holds no regular file.
  static constexpr const char* kNotAFile =
      "VXQRV.dat não é um arquivo comum (link, pasta ou dispositivo) e não é usado.";

  int CriaBD();  // 0 ready, 1 failure
  bool Loaded() const { return BD != nullptr; }

  // Column 0 IdAut, 1 CNPJ, 2 CH.
  void GetConfig(int column);
  // Copies text into Aut and stores its encoding; true when the Config row
  // took it (false also when there is no row to take it; Aut is updated all
  // the same). Text too long for the field, or a column outside 0..2, is
  // refused and changes nothing.
  bool SetConfig(int column, const vcl::AnsiString& text);
  static void EncConfig(uint8_t* bytes, int width, vcl::AnsiString& out);
  static void DecConfig(const vcl::AnsiString& stored, char* out, int width);

  // Kept portal logins, in byte order of the e-mail: e-mail, password, ...
  std::unique_ptr<vcl::TStringList> GetUsers();
  // Keeps a login (password at most 50 characters); true when kept. Nothing
  // is written after a failed read.
  bool SetUsers(const vcl::AnsiString& email, const vcl::AnsiString& senha);

  void GetUsr(const vcl::AnsiString& cnpj, _stUsr& out);
  bool SetUsr(const _stUsr& u);  // true when stored

  // The online connection test, shown under "Teste de Conexão" (window library).
  void ConTest(vcl::TForm* owner);

  SQL3* BD = nullptr;
  _stAut Aut{};

private:
  static const int kConfigWidth[3];
  static const char* const kConfigName[3];
};

extern TfmAutCad* fmAutCad;
