#include "users/store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

#include "users/ciphers.h"
#include "vcl/test_files.h"

using vcl::AnsiString;

namespace {

const AnsiString kNotAFileError =
    "Erro ao carregar VXQRV.dat.\r\nImpossível continuar!\r\n\r\n"
    "VXQRV.dat não é um arquivo comum (link, pasta ou dispositivo) e não é usado.";

// A program folder of the test's own, and a shortened busy wait.
class StoreTest : public ::testing::Test {
protected:
  void SetUp() override {
    char tmpl[] = "/tmp/users_store_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = AnsiString(tmpl) + "/";
    vcl::SetProgramFolder(dir_);
    vcl::SetSleepScale(0.001);
  }
  void TearDown() override {
    SQL3::SetStatementHook(nullptr);
    vcl::SetSleepScale(1.0);
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  AnsiString DbPath() const { return dir_ + "VXQRV.dat"; }

  // A second connection, as another program would hold it.
  sqlite3* Raw() {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(DbPath().c_str(), &db), SQLITE_OK);
    return db;
  }
  static void RawExec(sqlite3* db, const char* sql) {
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  }
  // Every value of one column, in rowid order, as stored bytes.
  std::vector<std::string> Column(const char* sql) {
    sqlite3* db = Raw();
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), SQLITE_OK) << sql;
    std::vector<std::string> out;
    while (st && sqlite3_step(st) == SQLITE_ROW) {
      auto t = sqlite3_column_text(st, 0);
      out.push_back(t ? std::string(reinterpret_cast<const char*>(t), sqlite3_column_bytes(st, 0))
                      : "<null>");
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
  }
  std::unique_ptr<TfmAutCad> Start(AnsiString* error = nullptr) {
    return std::make_unique<TfmAutCad>(nullptr, [error](const AnsiString& m) {
      if (error)
        *error = m;
      else
        ADD_FAILURE() << "unexpected load error";
    });
  }

  AnsiString dir_;
};

_stUsr Record(const AnsiString& cnpj, const AnsiString& razao) {
  _stUsr u{};
  SetFixedText(u.CNPJ, sizeof u.CNPJ, cnpj);
  SetFixedText(u.RazaoSocial, sizeof u.RazaoSocial, razao);
  SetFixedText(u.UF, sizeof u.UF, "SP");
  SetFixedText(u.Email, sizeof u.Email, "fiscal@loja.com.br");
  return u;
}

TEST_F(StoreTest, FirstStartMakesTablesAndAnEncodedEmptyConfigRowOwnerOnly) {
  auto s = Start();
  ASSERT_TRUE(s->Loaded());
  EXPECT_EQ(PastaPrograma, dir_);
  struct stat st {};
  ASSERT_EQ(stat(DbPath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(Column("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"),
            (std::vector<std::string>{"Config", "Usr", "Usuarios"}));
  EXPECT_EQ(Column("SELECT length(IdAut) || ',' || length(CNPJ) || ',' || length(CH) FROM Config"),
            std::vector<std::string>{"12,20,24"});
  EXPECT_STREQ(s->Aut.IdAut, "");
  EXPECT_STREQ(s->Aut.CNPJ, "");
  EXPECT_STREQ(s->Aut.CH, "");
}

TEST_F(StoreTest, AStoreWithoutConfigRowGetsOneAndKeepsItsOtherRows) {
  sqlite3* db = Raw();
  RawExec(db, "CREATE TABLE Config(IdAut TEXT,CNPJ TEXT,CH TEXT)");
  RawExec(db,
          "CREATE TABLE Usr(CNPJ TEXT,IE TEXT,IM TEXT,RazaoSocial TEXT,NomeFantasia TEXT,Endereco TEXT,"
          "Comp TEXT,Cidade TEXT,CodMun TEXT,CEP TEXT,UF TEXT,Tel TEXT,Email TEXT,Res TEXT,ResCPF TEXT)");
  RawExec(db, "INSERT INTO Usr (CNPJ, RazaoSocial) VALUES ('11222333000181', 'Loja')");
  sqlite3_close(db);
  auto s = Start();
  ASSERT_TRUE(s->Loaded());
  EXPECT_EQ(Column("SELECT COUNT(*) FROM Config"), std::vector<std::string>{"1"});
  EXPECT_EQ(Column("SELECT RazaoSocial FROM Usr"), std::vector<std::string>{"Loja"});
}

TEST_F(StoreTest, EveryStartLeavesAnExistingStoreAsItIs) {
  {
    auto s = Start();
    ASSERT_TRUE(s->SetConfig(0, "AB1234"));
    ASSERT_TRUE(s->SetUsers("a@b.com", "segredo"));
    ASSERT_TRUE(s->SetUsr(Record("11222333000181", "Loja")));
  }
  chmod(DbPath().c_str(), 0640);  // an existing file keeps its permissions too
  auto s = Start();
  EXPECT_STREQ(s->Aut.IdAut, "AB1234");
  EXPECT_EQ(Column("SELECT COUNT(*) FROM Config"), std::vector<std::string>{"1"});
  EXPECT_EQ(Column("SELECT Email FROM Usuarios"), std::vector<std::string>{"a@b.com"});
  EXPECT_EQ(Column("SELECT RazaoSocial FROM Usr"), std::vector<std::string>{"Loja"});
  struct stat st {};
  stat(DbPath().c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(StoreTest, AFileThatIsNotAStoreIsReportedAndKept) {
  const std::string junk = "this is not a database, just text\n";
  ASSERT_TRUE(vcltest::PutFile(DbPath(), junk.data(), junk.size()));
  AnsiString error;
  auto s = Start(&error);
  EXPECT_FALSE(s->Loaded());
  EXPECT_EQ(error, "Erro ao carregar VXQRV.dat.\r\nImpossível continuar!");
  std::vector<uint8_t> after;
  ASSERT_TRUE(vcl::ReadFileBytes(DbPath(), after));
  EXPECT_EQ(std::string(after.begin(), after.end()), junk);
  // The other operations of an unloaded store answer empty and report writes as failed.
  EXPECT_EQ(s->GetUsers()->Count(), 0);
  EXPECT_FALSE(s->SetUsers("a@b.com", "x"));
  EXPECT_FALSE(s->SetUsr(Record("11222333000181", "Loja")));
}

TEST_F(StoreTest, AStoreSpoiledAfterStartAnswersEmptyAndRefusesWrites) {
  auto s = Start();
  ASSERT_TRUE(s->SetConfig(0, "AB1234"));
  ASSERT_TRUE(vcltest::PutFile(DbPath(), "spoiled spoiled spoiled spoiled!", 32));
  EXPECT_EQ(s->GetUsers()->Count(), 0);
  _stUsr u;
  s->GetUsr("11222333000181", u);
  EXPECT_STREQ(u.CNPJ, "");
  s->GetConfig(0);
  EXPECT_STREQ(s->Aut.IdAut, "AB1234");  // a failed read keeps what was held
  EXPECT_FALSE(s->SetUsers("a@b.com", "x"));
  EXPECT_FALSE(s->SetUsr(Record("11222333000181", "Loja")));
  EXPECT_FALSE(s->SetConfig(1, "11222333000181"));
  EXPECT_EQ(vcl::FileSize(DbPath()), 32);
}

TEST_F(StoreTest, AnUnreachableFolderIsReportedAndNothingIsLeft) {
  // The program "folder" is a plain file, so nothing can be made below it.
  ASSERT_TRUE(vcltest::PutFile(dir_ + "notafolder", "x", 1));
  vcl::SetProgramFolder(dir_ + "notafolder/");
  AnsiString error;
  auto s = Start(&error);
  EXPECT_FALSE(s->Loaded());
  EXPECT_EQ(error, TfmAutCad::kLoadError);
}

TEST_F(StoreTest, AFileMadeByAFailedStartIsRemoved) {
  // The store goes bad after this start made it: the start gives up and
  // removes what it made.
  SQL3::SetStatementHook([this](const AnsiString& sql) {
    if (sql.find("CREATE TABLE IF NOT EXISTS Usr") != AnsiString::npos)
      vcltest::PutFile(DbPath(), "garbage garbage garbage garbage", 31);
  });
  AnsiString error;
  auto s = Start(&error);
  EXPECT_FALSE(s->Loaded());
  EXPECT_EQ(error, TfmAutCad::kLoadError);
  EXPECT_FALSE(vcl::FileExists(DbPath()));
}

TEST_F(StoreTest, ConfigValuesKeepTheirWidthsAndGoldenEncoding) {
  auto s = Start();
  ASSERT_TRUE(s->SetConfig(0, "AB1234"));
  ASSERT_TRUE(s->SetConfig(1, "11222333000181"));
  ASSERT_TRUE(s->SetConfig(2, "0123456789ABCDEF"));
  EXPECT_EQ(Column("SELECT length(IdAut) || ',' || length(CNPJ) || ',' || length(CH) FROM Config"),
            std::vector<std::string>{"12,20,24"});
  // The empty value at width 7: seven zero bytes scrambled, then Base64.
  uint8_t zeros[7] = {};
  AnsiString enc;
  TfmAutCad::EncConfig(zeros, 7, enc);
  EXPECT_EQ(enc, "lpeUlZKTkA==");
  // Too long for its field: refused, nothing changes.
  EXPECT_FALSE(s->SetConfig(0, "AB12345"));
  EXPECT_FALSE(s->SetConfig(3, "x"));
  auto again = Start();
  EXPECT_STREQ(again->Aut.IdAut, "AB1234");
  EXPECT_STREQ(again->Aut.CNPJ, "11222333000181");
  EXPECT_STREQ(again->Aut.CH, "0123456789ABCDEF");
}

// Stored texts as a store written earlier holds them (worked out by hand
// from the format: the value zero-filled to its width, each byte through the
// nibble map and the position term, then Base64). They must read back the
// same, and writing the same values must give the same texts.
TEST_F(StoreTest, AStoreWrittenEarlierReadsBackTheSame) {
  struct Golden {
    const char* table;
    const char* column;
    AnsiString value;
    const char* stored;
  };
  const Golden g[] = {
      {"Config", "IdAut", "AB1234", "gbGGtqLakA=="},
      {"Config", "CNPJ", "11222333000181", "hIW3trGjoKGbmpmPF4mY"},
      {"Config", "CH", "0123456789ABCDEF", "k4W3pdvF9+UTBYu7o9vL+4Y="},
      {"Usuarios", "Senha", "s\xE9nha'1",
       "og58G4vkgpGen5ydmpuYmYaHhIWCg4CBjo+MjYqLiIm2t7S1srOwsb6/vL26u7i5pqek"},
  };
  sqlite3* db = Raw();
  RawExec(db, "CREATE TABLE Config(IdAut TEXT,CNPJ TEXT,CH TEXT)");
  RawExec(db,
          "CREATE TABLE Usuarios(Email TEXT,Senha TEXT,SalvaEmail TEXT,SalvaSenha TEXT,SalvaSessao TEXT)");
  const std::string insConfig = std::string("INSERT INTO Config VALUES ('") + g[0].stored + "','" +
                                g[1].stored + "','" + g[2].stored + "')";
  RawExec(db, insConfig.c_str());
  const std::string insUser =
      std::string("INSERT INTO Usuarios (Email, Senha) VALUES ('a@b.com','") + g[3].stored + "')";
  RawExec(db, insUser.c_str());
  sqlite3_close(db);

  auto s = Start();
  EXPECT_STREQ(s->Aut.IdAut, "AB1234");
  EXPECT_STREQ(s->Aut.CNPJ, "11222333000181");
  EXPECT_STREQ(s->Aut.CH, "0123456789ABCDEF");
  EXPECT_EQ(s->GetUsers()->Items(), (std::vector<AnsiString>{"a@b.com", g[3].value}));

  // Writing the same values again gives the same stored texts.
  sqlite3* clear = Raw();
  RawExec(clear, "UPDATE Config SET IdAut = NULL, CNPJ = NULL, CH = NULL");
  RawExec(clear, "UPDATE Usuarios SET Senha = NULL");
  sqlite3_close(clear);
  for (int c = 0; c < 3; ++c) ASSERT_TRUE(s->SetConfig(c, g[c].value));
  ASSERT_TRUE(s->SetUsers("a@b.com", g[3].value));
  for (const auto& x : g) {
    SCOPED_TRACE(x.column);
    const std::string q = std::string("SELECT ") + x.column + " FROM " + x.table;
    EXPECT_EQ(Column(q.c_str()), std::vector<std::string>{x.stored});
  }
}

TEST_F(StoreTest, DecodingNeverOverrunsItsField) {
  struct {
    char field[7];
    char guard[8];
  } out;
  std::memset(&out, 'G', sizeof out);
  // A value stored at a larger width (edited outside): 40 scrambled bytes.
  uint8_t big[40];
  std::memset(big, 'x', sizeof big);
  AnsiString enc;
  TfmAutCad::EncConfig(big, sizeof big, enc);
  TfmAutCad::DecConfig(enc, out.field, 7);
  EXPECT_EQ(std::string(out.field, 7), std::string("xxxxxx\0", 7));
  EXPECT_EQ(std::string(out.guard, 8), "GGGGGGGG");
  // An empty stored text leaves the field as it was.
  TfmAutCad::DecConfig("", out.field, 7);
  EXPECT_EQ(std::string(out.field, 6), "xxxxxx");
}

TEST_F(StoreTest, LoginsAreKeptByExactEmailAndReadInByteOrder) {
  auto s = Start();
  EXPECT_EQ(s->GetUsers()->Count(), 0);
  const AnsiString pw50(50, 'p');
  ASSERT_TRUE(s->SetUsers("ana@x.com", "um"));
  ASSERT_TRUE(s->SetUsers("Zeca@x.com", pw50));
  ASSERT_TRUE(s->SetUsers("o'brien\";--@x.com", "a'b;c\"d"));
  ASSERT_TRUE(s->SetUsers("ANA@x.com", ""));                  // differs only in case: a row of its own
  ASSERT_TRUE(s->SetUsers("ana@x.com", "dois"));              // same e-mail: only the password changes
  ASSERT_TRUE(s->SetUsers("jo\xE3o@x.com", "s\xE9nha"));      // Windows-1252 bytes
  EXPECT_FALSE(s->SetUsers("x@x.com", AnsiString(51, 'p')));  // longer than its field: refused
  auto l = s->GetUsers();
  const std::vector<AnsiString> want = {"ANA@x.com",          "",        "Zeca@x.com",    pw50,
                                        "ana@x.com",          "dois",    "jo\xE3o@x.com", "s\xE9nha",
                                        "o'brien\";--@x.com", "a'b;c\"d"};
  EXPECT_EQ(l->Items(), want);
  EXPECT_EQ(Column("SELECT COUNT(*) FROM Usuarios"), std::vector<std::string>{"5"});
  EXPECT_EQ(Column("SELECT length(Senha) FROM Usuarios WHERE Email = 'Zeca@x.com'"),
            std::vector<std::string>{"68"});
  // Stored byte for byte, not converted.
  EXPECT_EQ(Column("SELECT hex(Email) FROM Usuarios WHERE Email LIKE 'jo%'"),
            std::vector<std::string>{"6A6FE36F40782E636F6D"});
  EXPECT_EQ(Column("SELECT SalvaEmail IS NULL AND SalvaSenha IS NULL AND SalvaSessao IS NULL FROM Usuarios"),
            std::vector<std::string>(5, "1"));
}

TEST_F(StoreTest, TaxpayerRecordsOneRowPerCnpj) {
  auto s = Start();
  _stUsr got;
  std::memset(&got, 'Z', sizeof got);
  s->GetUsr("11222333000181", got);
  EXPECT_STREQ(got.CNPJ, "");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&got), sizeof got), std::string(sizeof got, '\0'));

  _stUsr a = Record("11222333000181", "Padaria P\xE3o d'Ouro; Ltda");
  SetFixedText(a.Endereco, sizeof a.Endereco, AnsiString(120, 'e'));
  ASSERT_TRUE(s->SetUsr(a));
  _stUsr b = Record("11222333000181", "Outra Raz\xE3o");
  SetFixedText(b.ResCPF, sizeof b.ResCPF, "123.456.789-09");
  ASSERT_TRUE(s->SetUsr(b));
  ASSERT_TRUE(s->SetUsr(Record("99888777000169", "Segunda")));
  EXPECT_EQ(Column("SELECT COUNT(*) FROM Usr WHERE CNPJ = '11222333000181'"), std::vector<std::string>{"1"});
  s->GetUsr("11222333000181", got);
  EXPECT_EQ(std::memcmp(&got, &b, sizeof got), 0);
  s->GetUsr("99888777000169", got);
  EXPECT_STREQ(got.RazaoSocial, "Segunda");
  // Quotes and semicolons are values like any other.
  ASSERT_TRUE(s->SetUsr(a));
  s->GetUsr("11222333000181", got);
  EXPECT_EQ(std::memcmp(&got, &a, sizeof got), 0);
  s->GetUsr("11222333000181' OR '1'='1", got);
  EXPECT_STREQ(got.CNPJ, "");
}

TEST_F(StoreTest, OverLongColumnsEditedOutsideAreCutToTheirFields) {
  auto s = Start();
  sqlite3* db = Raw();
  const std::string sql =
      "INSERT INTO Usr (CNPJ, CodMun, CEP, UF, RazaoSocial) VALUES ('11222333000181', "
      "'12345', '01310100', 'SPX', '" +
      std::string(300, 'r') + "')";
  RawExec(db, sql.c_str());
  sqlite3_close(db);
  _stUsr got;
  s->GetUsr("11222333000181", got);
  EXPECT_STREQ(got.CodMun, "123");
  EXPECT_STREQ(got.CEP, "01310100");
  EXPECT_STREQ(got.UF, "SP");
  EXPECT_EQ(std::string(got.RazaoSocial), std::string(40, 'r'));
  EXPECT_STREQ(got.NomeFantasia, "");
}

// Holds the store with an exclusive lock, as another program could.
struct Locker {
  sqlite3* db = nullptr;
  explicit Locker(const AnsiString& path) { sqlite3_open(path.c_str(), &db); }
  ~Locker() {
    Unlock();
    sqlite3_close(db);
  }
  void Lock() {
    if (!sqlite3_get_autocommit(db)) return;  // already held
    ASSERT_EQ(sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  void Unlock() {
    if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  }
};

TEST_F(StoreTest, NothingIsWrittenAfterAFailedRead) {
  auto s = Start();
  ASSERT_TRUE(s->SetUsr(Record("11222333000181", "Antiga")));
  ASSERT_TRUE(s->SetUsers("a@b.com", "velha"));
  Locker other(DbPath());
  // The store is busy exactly while the record is looked up, and free again
  // for the write that follows: the write must not happen.
  int writes = 0;
  SQL3::SetStatementHook([&](const AnsiString& sql) {
    if (sql.rfind("SELECT", 0) == 0)
      other.Lock();
    else {
      other.Unlock();
      ++writes;
    }
  });
  EXPECT_FALSE(s->SetUsr(Record("11222333000181", "Nova")));
  EXPECT_FALSE(s->SetUsr(Record("99888777000169", "Outra")));
  EXPECT_FALSE(s->SetUsers("a@b.com", "nova"));
  EXPECT_FALSE(s->SetUsers("c@d.com", "nova"));
  other.Unlock();
  SQL3::SetStatementHook(nullptr);
  EXPECT_EQ(writes, 0);
  EXPECT_EQ(Column("SELECT RazaoSocial FROM Usr"), std::vector<std::string>{"Antiga"});
  auto l = s->GetUsers();
  EXPECT_EQ(l->Items(), (std::vector<AnsiString>{"a@b.com", "velha"}));
}

TEST_F(StoreTest, ABusyStoreIsGivenUpAfterItsBoundAndReportedOnWrite) {
  auto s = Start();
  ASSERT_TRUE(s->SetUsers("a@b.com", "x"));
  Locker other(DbPath());
  other.Lock();
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(s->GetUsers()->Count(), 0);
  const auto waited = std::chrono::steady_clock::now() - t0;
  // Ten waits of one (scaled) second were made before giving up.
  EXPECT_GE(waited,
            std::chrono::microseconds(int(SQL3::BusyRetries * SQL3::BusyWaitMs * 1000 * 0.001 * 0.9)));
  EXPECT_FALSE(s->SetUsr(Record("11222333000181", "Loja")));
  EXPECT_FALSE(s->SetConfig(0, "AB1234"));
  other.Unlock();
  EXPECT_EQ(s->GetUsers()->Count(), 2);
}

TEST_F(StoreTest, ABusyStoreThatFreesItselfInTimeIsWaitedFor) {
  auto s = Start();
  ASSERT_TRUE(s->SetUsers("a@b.com", "x"));
  vcl::SetSleepScale(0.05);  // waits of 50 ms, 500 ms in all
  Locker other(DbPath());
  other.Lock();
  std::atomic<bool> done{false};
  std::thread t([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    other.Unlock();
    done = true;
  });
  EXPECT_TRUE(s->SetUsers("b@b.com", "y"));
  t.join();
  EXPECT_TRUE(done);
  EXPECT_EQ(s->GetUsers()->Count(), 4);
}

// A Config count that cannot be read is not "0": the start adds no row on a
// guess and goes on with the store as it is; the row comes at a later start.
TEST_F(StoreTest, AConfigCountThatCannotBeReadAddsNoRowAndDoesNotEndTheStart) {
  sqlite3* db = Raw();
  RawExec(db, "CREATE TABLE Config(IdAut TEXT,CNPJ TEXT,CH TEXT)");
  RawExec(db,
          "CREATE TABLE Usuarios(Email TEXT,Senha TEXT,SalvaEmail TEXT,SalvaSenha TEXT,SalvaSessao TEXT)");
  RawExec(db, "INSERT INTO Usuarios (Email) VALUES ('a@b.com')");
  sqlite3_close(db);
  {
    Locker other(DbPath());
    SQL3::SetStatementHook([&](const AnsiString& sql) {
      if (sql.rfind("SELECT COUNT", 0) == 0) other.Lock();
    });
    auto s = Start();  // any load error fails the test
    EXPECT_TRUE(s->Loaded());
    SQL3::SetStatementHook(nullptr);
    other.Unlock();
    EXPECT_EQ(Column("SELECT COUNT(*) FROM Config"), std::vector<std::string>{"0"});
    EXPECT_EQ(Column("SELECT Email FROM Usuarios"), std::vector<std::string>{"a@b.com"});
  }
  auto later = Start();
  EXPECT_EQ(Column("SELECT length(IdAut) || ',' || length(CNPJ) || ',' || length(CH) FROM Config"),
            std::vector<std::string>{"12,20,24"});
}

// Once the new Config row is in, a value that cannot be set ends nothing: the
// made store is kept and its values read back as empty.
TEST_F(StoreTest, AConfigValueNotSetAtCreationDoesNotEndTheStart) {
  Locker other(DbPath());
  SQL3::SetStatementHook([&](const AnsiString& sql) {
    if (sql.rfind("UPDATE Config SET CNPJ", 0) == 0) other.Lock();
  });
  auto s = Start();
  EXPECT_TRUE(s->Loaded());
  SQL3::SetStatementHook(nullptr);
  other.Unlock();
  EXPECT_TRUE(vcl::FileExists(DbPath()));
  EXPECT_EQ(Column("SELECT length(IdAut) || ',' || (CNPJ IS NULL) FROM Config"),
            std::vector<std::string>{"12,1"});
  auto again = Start();
  EXPECT_STREQ(again->Aut.IdAut, "");
  EXPECT_STREQ(again->Aut.CNPJ, "");
  EXPECT_STREQ(again->Aut.CH, "");
}

// What stood under the store's name before this start (here a link that
// leads nowhere) is left in place when the start gives up.
TEST_F(StoreTest, AFailedStartRemovesNothingItDidNotMake) {
  ASSERT_EQ(symlink((dir_ + "missing/folder/VXQRV.dat").c_str(), DbPath().c_str()), 0);
  ASSERT_EQ(symlink((dir_ + "kept").c_str(), (DbPath() + "-journal").c_str()), 0);
  AnsiString error;
  auto s = Start(&error);
  EXPECT_FALSE(s->Loaded());
  EXPECT_EQ(error, kNotAFileError);
  struct stat st {};
  EXPECT_EQ(lstat(DbPath().c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(lstat((DbPath() + "-journal").c_str(), &st), 0);
}

// Only a regular file is ever the store. Whatever else stands at its name is
// refused with the reason, stays as it was, and nothing is written through
// it: not into another program's database, not at a link's target (where the
// owner-only rule would not hold). A link at the journal's name beside a new
// store is only a stale journal: it goes, the store is made, and its target
// is not written either.
TEST_F(StoreTest, OnlyARegularFileIsEverTheStore) {
  const AnsiString other = dir_ + "other.db";
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(other.c_str(), &db), SQLITE_OK);
    RawExec(db, "CREATE TABLE Notes(Body TEXT)");
    RawExec(db, "INSERT INTO Notes VALUES ('keep me')");
    sqlite3_close(db);
  }
  std::vector<uint8_t> otherBefore;
  ASSERT_TRUE(vcl::ReadFileBytes(other, otherBefore));
  const AnsiString nowhere = dir_ + "nowhere.dat";
  struct Case {
    const char* what;
    std::function<int(const std::string& name)> make;
    bool refused;
  };
  const Case cases[] = {
      {"link to another database", [&](const std::string& n) { return symlink(other.c_str(), n.c_str()); },
       true},
      {"link that leads nowhere", [&](const std::string& n) { return symlink(nowhere.c_str(), n.c_str()); },
       true},
      {"folder", [](const std::string& n) { return mkdir(n.c_str(), 0700); }, true},
      {"pipe", [](const std::string& n) { return mkfifo(n.c_str(), 0600); }, true},
      {"link at the journal's name",
       [&](const std::string& n) { return symlink(other.c_str(), (n + "-journal").c_str()); }, false},
  };
  int i = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const AnsiString folder = dir_ + "case" + vcl::IntToStr(i++) + "/";
    ASSERT_TRUE(vcl::CreateDir(folder));
    vcl::SetProgramFolder(folder);
    const std::string name = folder + "VXQRV.dat";
    ASSERT_EQ(c.make(name), 0);
    struct stat before {};
    const bool hadEntry = lstat(name.c_str(), &before) == 0;
    AnsiString error;
    auto s = Start(c.refused ? &error : nullptr);
    EXPECT_EQ(s->Loaded(), !c.refused);
    struct stat after {};
    if (c.refused) {
      EXPECT_EQ(error, kNotAFileError);
      ASSERT_TRUE(hadEntry);
      ASSERT_EQ(lstat(name.c_str(), &after), 0);
      EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
    } else {
      EXPECT_TRUE(s->SetConfig(0, "AB1234"));
    }
    std::vector<uint8_t> otherAfter;
    ASSERT_TRUE(vcl::ReadFileBytes(other, otherAfter));
    EXPECT_EQ(otherAfter, otherBefore);
    EXPECT_NE(lstat(nowhere.c_str(), &after), 0);
  }
}

// Links on the way to the program's folder are the installer's business: the
// store below them is made and used as anywhere else.
TEST_F(StoreTest, AFolderReachedThroughALinkHoldsTheStore) {
  ASSERT_TRUE(vcl::CreateDir(dir_ + "real"));
  ASSERT_EQ(symlink((dir_ + "real").c_str(), (dir_ + "via").c_str()), 0);
  vcl::SetProgramFolder(dir_ + "via/");
  {
    auto s = Start();
    ASSERT_TRUE(s->Loaded());
    EXPECT_TRUE(s->SetConfig(0, "AB1234"));
  }
  struct stat st {};
  ASSERT_EQ(lstat((dir_ + "real/VXQRV.dat").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_STREQ(Start()->Aut.IdAut, "AB1234");
}

// A Config table without its row takes no value: the write says so, as the
// other writes do, and what is held in memory is still the text given.
TEST_F(StoreTest, AConfigWriteWithNoRowToTakeItFails) {
  auto s = Start();
  sqlite3* db = Raw();
  RawExec(db, "DELETE FROM Config");
  sqlite3_close(db);
  for (int c = 0; c < 3; ++c) EXPECT_FALSE(s->SetConfig(c, "")) << c;
  EXPECT_FALSE(s->SetConfig(0, "AB1234"));
  EXPECT_STREQ(s->Aut.IdAut, "AB1234");
  EXPECT_EQ(Column("SELECT COUNT(*) FROM Config"), std::vector<std::string>{"0"});
}

TEST_F(StoreTest, FieldIgnoresCaseAndUnknownNamesGiveEmptyText) {
  Start();
  SQL3 q(DbPath());
  ASSERT_EQ(q.Query("SELECT COUNT(*) AS Q FROM Config"), 0);
  EXPECT_EQ(q.Field("q"), "1");
  EXPECT_EQ(q.Field("nada"), "");
  EXPECT_EQ(q.Query("SELECT Email FROM Usuarios"), 0);  // no rows: names known, empty values
  EXPECT_EQ(q.RowCount, 0);
  EXPECT_EQ(q.ColumnCount, 1);
  EXPECT_EQ(q.Field("Email"), "");
  EXPECT_EQ(q.Query("SELEKT nonsense"), 2);
  EXPECT_EQ(q.RowCount, 0);
  EXPECT_FALSE(q.Exec("INSERT INTO Nowhere VALUES (1)"));
}

TEST_F(StoreTest, APathOutsideAsciiReachesTheFileSystemInUtf8) {
  const AnsiString folder = dir_ + "Esta\xE7\xE3o/";  // "Estação" in Windows-1252
  ASSERT_TRUE(vcl::CreateDir(folder));
  vcl::SetProgramFolder(folder);
  auto s = Start();
  ASSERT_TRUE(s->Loaded());
  struct stat st {};
  EXPECT_EQ(stat((dir_ + "Esta\xC3\xA7\xC3\xA3o/VXQRV.dat").c_str(), &st), 0);
}

}  // namespace
