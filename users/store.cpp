#include "users/store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "users/ciphers.h"
#include "vcl/files.h"

using vcl::AnsiString;

AnsiString PastaPrograma;
TfmAutCad* fmAutCad = nullptr;

#define USR_COL(f) \
  { #f, offsetof(_stUsr, f), sizeof(_stUsr::f) }
const UsrColumn kUsrColumns[15] = {
    USR_COL(CNPJ),     USR_COL(IE),   USR_COL(IM),     USR_COL(RazaoSocial), USR_COL(NomeFantasia),
    USR_COL(Endereco), USR_COL(Comp), USR_COL(Cidade), USR_COL(CodMun),      USR_COL(CEP),
    USR_COL(UF),       USR_COL(Tel),  USR_COL(Email),  USR_COL(Res),         USR_COL(ResCPF)};
#undef USR_COL

void SetFixedText(char* field, size_t width, const AnsiString& text) {
  if (width == 0) return;
  std::memset(field, 0, width);
  std::memcpy(field, text.data(), std::min(text.size(), width - 1));
}

AnsiString FixedText(const char* field, size_t width) { return AnsiString(field, strnlen(field, width)); }

// ---------------------------------------------------------------- SQL3

namespace {

std::function<void(const AnsiString&)>& StatementHook() {
  static std::function<void(const AnsiString&)> hook;
  return hook;
}

bool IsBusy(int rc) { return (rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED; }

// Prepares sql, waiting while the store is busy (counted in *waits).
int Prepare(sqlite3* db, const AnsiString& sql, sqlite3_stmt** st, int* waits) {
  for (;;) {
    *st = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()), st, nullptr);
    if (!IsBusy(rc) || *waits >= SQL3::BusyRetries) return rc;
    sqlite3_finalize(*st);
    ++*waits;
    vcl::Sleep(SQL3::BusyWaitMs);
  }
}

int Step(sqlite3_stmt* st, int* waits) {
  for (;;) {
    const int rc = sqlite3_step(st);
    if (!IsBusy(rc) || *waits >= SQL3::BusyRetries) return rc;
    ++*waits;
    vcl::Sleep(SQL3::BusyWaitMs);
  }
}

bool Bind(sqlite3_stmt* st, const std::vector<AnsiString>& params) {
  for (size_t i = 0; i < params.size(); ++i) {
    // Bytes go in as they are (Windows-1252), so they come back byte for byte.
    if (sqlite3_bind_text(st, int(i + 1), params[i].data(), int(params[i].size()), SQLITE_TRANSIENT) !=
        SQLITE_OK)
      return false;
  }
  return true;
}

}  // namespace

void SQL3::SetStatementHook(std::function<void(const AnsiString&)> hook) {
  StatementHook() = std::move(hook);
}

SQL3::SQL3(const AnsiString& fileName) : fileName_(fileName) {}

SQL3::~SQL3() { Clear(); }

namespace {

bool IsRegularFile(const std::string& osPath) {
  struct stat st {};
  return ::lstat(osPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The path handed to SQLite: the folder with its links resolved (where the
// program was put is the installer's choice), then the file's own name,
// which SQLite must then find with no link anywhere along it.
bool ResolvedOsPath(const AnsiString& fileName, std::string* out) {
  const std::string path = vcl::ToOsPath(fileName);
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  char* real = ::realpath(dir.c_str(), nullptr);
  if (!real || name.empty()) {
    std::free(real);
    return false;
  }
  *out = real;
  std::free(real);
  if (out->back() != '/') *out += '/';
  *out += name;
  return true;
}

}  // namespace

bool SQL3::ForeignEntryAt(const AnsiString& fileName) {
  struct stat st {};
  return ::lstat(vcl::ToOsPath(fileName).c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

bool SQL3::Open() {
  Close();
  std::string path;
  if (!ResolvedOsPath(fileName_, &path)) return false;
  // A store this program creates is readable by its owner only: make the
  // empty file first (SQLite takes an empty file as a new database, and its
  // journal follows the file's permissions). O_EXCL makes nothing through a
  // link, not even one that leads nowhere.
  { const vcl::TFd made(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)); }
  if (!IsRegularFile(path)) return false;
  // No CREATE: the file is there now, and SQLite must not make one of its own
  // with other permissions. NOFOLLOW: a link put at the name (or at the
  // journal's) after the check above is refused all the same.
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_close(db);
    return false;
  }
  Db = db;
  return true;
}

void SQL3::Close() {
  if (Db) {
    sqlite3_close(Db);
    Db = nullptr;
  }
}

void SQL3::Clear() {
  Rows.clear();
  ColumnNames.clear();
  RowCount = 0;
  ColumnCount = 0;
  CurrentRow = 1;
  Close();
}

bool SQL3::Exec(const AnsiString& sql, const std::vector<AnsiString>& params) {
  Clear();
  Changes = 0;
  if (!Open()) return false;
  if (StatementHook()) StatementHook()(sql);
  int waits = 0;
  sqlite3_stmt* st = nullptr;
  bool failed = Prepare(Db, sql, &st, &waits) != SQLITE_OK || !st || !Bind(st, params);
  if (!failed) {
    int rc;
    while ((rc = Step(st, &waits)) == SQLITE_ROW) {
    }
    failed = rc != SQLITE_DONE;
  }
  sqlite3_finalize(st);
  if (!failed) Changes = sqlite3_changes(Db);
  Clear();
  return !failed;
}

int SQL3::Query(const AnsiString& sql, const std::vector<AnsiString>& params) {
  Clear();
  if (!Open()) return 1;
  if (StatementHook()) StatementHook()(sql);
  int waits = 0;
  sqlite3_stmt* st = nullptr;
  if (Prepare(Db, sql, &st, &waits) != SQLITE_OK || !st || !Bind(st, params)) {
    sqlite3_finalize(st);
    Clear();
    return 2;
  }
  auto takeNames = [&] {
    ColumnCount = sqlite3_column_count(st);
    for (int c = 0; c < ColumnCount; ++c) {
      const char* n = sqlite3_column_name(st, c);
      ColumnNames.push_back(n ? n : "");
    }
  };
  takeNames();
  int rc;
  while ((rc = Step(st, &waits)) == SQLITE_ROW) {
    std::vector<AnsiString> row;
    const int n = sqlite3_column_count(st);
    row.reserve(n);
    for (int c = 0; c < n; ++c) {
      const unsigned char* t = sqlite3_column_text(st, c);  // NULL gives empty text
      row.emplace_back(t ? AnsiString(reinterpret_cast<const char*>(t), sqlite3_column_bytes(st, c))
                         : AnsiString());
    }
    Rows.push_back(std::move(row));
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) {
    // A step error or a store that stayed busy: readers see no rows, and
    // writers know not to go on.
    Clear();
    return 3;
  }
  Close();
  CurrentRow = 1;
  RowCount = int(Rows.size());
  return 0;
}

AnsiString SQL3::Field(const AnsiString& name) const {
  for (size_t c = 0; c < ColumnNames.size(); ++c) {
    if (!vcl::SameText(ColumnNames[c], name)) continue;
    if (CurrentRow < 1 || CurrentRow > RowCount) return {};
    const auto& row = Rows[CurrentRow - 1];
    return c < row.size() ? row[c] : AnsiString();
  }
  return {};
}

// ---------------------------------------------------------------- TfmAutCad

const int TfmAutCad::kConfigWidth[3] = {7, 15, 17};
const char* const TfmAutCad::kConfigName[3] = {"IdAut", "CNPJ", "CH"};

namespace {
char* ConfigField(_stAut& a, int column) {
  switch (column) {
    case 0: return a.IdAut;
    case 1: return a.CNPJ;
    default: return a.CH;
  }
}
constexpr int kSenhaWidth = 51;

// Writes one row: the update when the row was seen, else the insert; when
// that changes nothing (someone else added or removed the row meanwhile),
// the other one. True when a row took the values.
bool UpdateOrInsert(SQL3& bd, bool exists, const AnsiString& update, const AnsiString& insert,
                    const std::vector<AnsiString>& params) {
  const AnsiString& first = exists ? update : insert;
  const AnsiString& second = exists ? insert : update;
  if (!bd.Exec(first, params)) return false;
  if (bd.Changes > 0) return true;
  return bd.Exec(second, params) && bd.Changes > 0;
}
}  // namespace

TfmAutCad::TfmAutCad(vcl::TComponent* AOwner, std::function<void(const AnsiString&)> onLoadError)
    : vcl::TComponent(AOwner) {
  SetName("fmAutCad");
  PastaPrograma = vcl::IncludeTrailingPathDelimiter(vcl::ProgramFolder());
  Aut = _stAut{};
  BD = new SQL3(PastaPrograma + "VXQRV.dat");
  if (CriaBD() != 0) {
    if (onLoadError)
      onLoadError(SQL3::ForeignEntryAt(PastaPrograma + "VXQRV.dat")
                      ? AnsiString(kLoadError) + "\r\n\r\n" + kNotAFile
                      : AnsiString(kLoadError));
    return;
  }
  for (int c = 0; c < 3; ++c) GetConfig(c);
}

TfmAutCad::~TfmAutCad() {
  delete BD;
  BD = nullptr;
  if (fmAutCad == this) fmAutCad = nullptr;
}

namespace {
// Any entry at all under that name (a folder, a link that leads nowhere):
// whatever was there before this start is never removed by it.
bool EntryExists(const AnsiString& path) {
  struct stat st {};
  return ::lstat(vcl::ToOsPath(path).c_str(), &st) == 0;
}
}  // namespace

int TfmAutCad::CriaBD() {
  if (!BD) return 1;
  const AnsiString path = BD->FileName();
  const bool existed = EntryExists(path);
  const bool journalExisted = EntryExists(path + "-journal");
  auto giveUp = [&] {
    delete BD;
    BD = nullptr;
    if (!existed) {
      vcl::DeleteFile(path);
      if (!journalExisted) vcl::DeleteFile(path + "-journal");
    }
    return 1;
  };
  if (!BD->Exec("CREATE TABLE IF NOT EXISTS Config(IdAut TEXT,CNPJ TEXT,CH TEXT)") ||
      !BD->Exec("CREATE TABLE IF NOT EXISTS Usuarios(Email TEXT,Senha TEXT,SalvaEmail TEXT,SalvaSenha "
                "TEXT,SalvaSessao TEXT)") ||
      !BD->Exec("CREATE TABLE IF NOT EXISTS Usr(CNPJ TEXT,IE TEXT,IM TEXT,RazaoSocial TEXT,NomeFantasia "
                "TEXT,Endereco TEXT,Comp TEXT,Cidade TEXT,CodMun TEXT,CEP TEXT,UF TEXT,Tel TEXT,Email "
                "TEXT,Res TEXT,ResCPF TEXT)"))
    return giveUp();
  // A count that could not be read is not "0": no row is added on a guess
  // (that could make a second one), and the start goes on with the store as
  // it is, like after any other failed read. Once the row is in, a value that
  // could not be set is not a reason to stop either: it reads back as empty.
  if (BD->Query("SELECT COUNT(*) AS Q FROM Config") == 0 && BD->Field("Q") == "0") {
    if (!BD->Exec("INSERT INTO Config (IdAut) VALUES ('')")) return giveUp();
    for (int c = 0; c < 3; ++c) SetConfig(c, "");
  }
  BD->Clear();
  return 0;
}

void TfmAutCad::EncConfig(uint8_t* bytes, int width, AnsiString& out) {
  ScrambleBytes(bytes, size_t(width));
  out = Base64Encode(bytes, size_t(width));
}

void TfmAutCad::DecConfig(const AnsiString& stored, char* out, int width) {
  if (stored.empty() || width <= 0) return;
  // Decoded into width bytes at most: a longer stored text (edited outside)
  // is cut, never written past the field.
  std::vector<uint8_t> buf(size_t(width) + 1, 0);
  Base64Decode(stored.c_str(), buf.data(), size_t(width));
  UnscrambleBytes(buf.data(), size_t(width));
  SetFixedText(out, size_t(width), FixedText(reinterpret_cast<const char*>(buf.data()), size_t(width)));
}

void TfmAutCad::GetConfig(int column) {
  if (!BD || column < 0 || column > 2) return;
  const AnsiString name = kConfigName[column];
  if (BD->Query("SELECT " + name + " FROM Config") != 0) return;
  const AnsiString v = BD->Field(name);
  BD->Clear();
  DecConfig(v, ConfigField(Aut, column), kConfigWidth[column]);
}

bool TfmAutCad::SetConfig(int column, const AnsiString& text) {
  if (column < 0 || column > 2) return false;
  const int w = kConfigWidth[column];
  if (text.size() > size_t(w - 1) || text.find('\0') != AnsiString::npos) return false;
  SetFixedText(ConfigField(Aut, column), size_t(w), text);
  if (!BD) return false;
  std::vector<uint8_t> scratch(size_t(w), 0);
  std::memcpy(scratch.data(), text.data(), text.size());
  AnsiString enc;
  EncConfig(scratch.data(), w, enc);
  // With no Config row nothing was stored, though the statement ran.
  return BD->Exec("UPDATE Config SET " + AnsiString(kConfigName[column]) + " = ?", {enc}) && BD->Changes > 0;
}

std::unique_ptr<vcl::TStringList> TfmAutCad::GetUsers() {
  auto list = std::make_unique<vcl::TStringList>();
  if (!BD || BD->Query("SELECT Email, Senha FROM Usuarios ORDER BY Email") != 0) return list;
  for (BD->CurrentRow = 1; BD->CurrentRow <= BD->RowCount; ++BD->CurrentRow) {
    list->Add(BD->Field("Email"));
    char senha[kSenhaWidth] = {};
    DecConfig(BD->Field("Senha"), senha, kSenhaWidth);
    list->Add(FixedText(senha, kSenhaWidth));
  }
  BD->Clear();
  return list;
}

bool TfmAutCad::SetUsers(const AnsiString& email, const AnsiString& senha) {
  if (!BD || senha.size() > size_t(kSenhaWidth - 1) || senha.find('\0') != AnsiString::npos) return false;
  // A failed read is not "no row": writing then could duplicate the login.
  if (BD->Query("SELECT Email FROM Usuarios WHERE Email = ?", {email}) != 0) return false;
  const bool exists = BD->RowCount > 0;
  BD->Clear();
  std::vector<uint8_t> scratch(kSenhaWidth, 0);
  std::memcpy(scratch.data(), senha.data(), senha.size());
  AnsiString enc;
  EncConfig(scratch.data(), kSenhaWidth, enc);
  const AnsiString update = "UPDATE Usuarios SET Senha = ?1 WHERE Email = ?2";
  // The insert checks again, in the same statement, that no row has this
  // e-mail, so a row added by someone else in between is updated instead.
  const AnsiString insert =
      "INSERT INTO Usuarios (Email, Senha) SELECT ?2, ?1 WHERE NOT EXISTS "
      "(SELECT 1 FROM Usuarios WHERE Email = ?2)";
  return UpdateOrInsert(*BD, exists, update, insert, {enc, email});
}

void TfmAutCad::GetUsr(const AnsiString& cnpj, _stUsr& out) {
  out = _stUsr{};
  if (!BD) return;
  AnsiString cols;
  for (int i = 0; i < 15; ++i) cols += AnsiString(i ? "," : "") + kUsrColumns[i].name;
  if (BD->Query("SELECT " + cols + " FROM Usr WHERE CNPJ = ?", {cnpj}) != 0 || BD->RowCount == 0) {
    BD->Clear();
    return;
  }
  BD->CurrentRow = 1;
  for (int i = 0; i < 15; ++i)
    SetFixedText(UsrField(out, i), kUsrColumns[i].width, BD->Field(kUsrColumns[i].name));
  BD->Clear();
}

bool TfmAutCad::SetUsr(const _stUsr& u) {
  if (!BD) return false;
  std::vector<AnsiString> v;
  for (int i = 0; i < 15; ++i) v.push_back(FixedText(UsrField(u, i), kUsrColumns[i].width));
  // A failed read is not "no row": writing then could duplicate the taxpayer.
  if (BD->Query("SELECT CNPJ FROM Usr WHERE CNPJ = ?", {v[0]}) != 0) return false;
  const bool exists = BD->RowCount > 0;
  BD->Clear();
  AnsiString set, cols, marks;
  for (int i = 0; i < 15; ++i) {
    const AnsiString n = vcl::IntToStr(i + 1);
    if (i) set += AnsiString(i > 1 ? "," : "") + kUsrColumns[i].name + " = ?" + n;
    cols += AnsiString(i ? "," : "") + kUsrColumns[i].name;
    marks += AnsiString(i ? "," : "") + "?" + n;
  }
  const AnsiString update = "UPDATE Usr SET " + set + " WHERE CNPJ = ?1";
  const AnsiString insert = "INSERT INTO Usr (" + cols + ") SELECT " + marks +
                            " WHERE NOT EXISTS (SELECT 1 FROM Usr WHERE CNPJ = ?1)";
  return UpdateOrInsert(*BD, exists, update, insert, v);
}
