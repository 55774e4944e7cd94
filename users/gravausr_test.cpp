/*
 * Drives the taxpayer dialog and the search dialog through DialogTest's driver, checking the
 * messages shown, the record built and what reaches the VXQRV.dat store. In each test the dialog's
 * steps are given to drv().Modal first and then run when Mostra shows it; message boxes are
 * answered through drv().Box and recorded in drv().boxes. RowsFor opens the store file directly
 * with SQLite to count the rows kept for one CNPJ.
 */
#include "users/gravausr.h"

#include <sqlite3.h>

#include <cstring>

#include "users/guitest_util.h"

using vcl::AnsiString;
using namespace vcl;

namespace {

class GravaUsrTest : public DialogTest {
protected:
  // Types a whole record as a user would, entry by entry.
  void TypeRecord(const AnsiString& cnpj, const AnsiString& razao) {
    TfmGravaUsr& f = *fmGravaUsr;
    drv().Type(*f.meGravaUsrCNPJ, cnpj);
    drv().Type(*f.edGravaUsrIE, "123456789");
    drv().Type(*f.edGravaUsrRazaoSocial, razao);
    drv().Type(*f.edGravaUsrEndereco, "Rua das Flores, 10");
    drv().Type(*f.edGravaUsrCidade, "S\xE3o Paulo");
    drv().Type(*f.edGravaUsrCodMun, "123");
    drv().Type(*f.meGravaUsrCEP, "01310100");
    drv().Type(*f.meGravaUsrUF, "sp");
    drv().Type(*f.meGravaUsrTel, "11987654321");
    drv().Type(*f.edGravaUsrEmail, "fiscal@loja.com.br");
    drv().Type(*f.edGravaUsrRes, "Jos\xE9 Silva");
    drv().Type(*f.edGravaUsrResCPF, " 123.456.789-09 ");
  }
  int RowsFor(const char* cnpj) {
    _stUsr u;
    fmAutCad->GetUsr(cnpj, u);
    sqlite3* db = nullptr;
    sqlite3_open((dir_ + "VXQRV.dat").c_str(), &db);
    sqlite3_stmt* st = nullptr;
    // The count comes straight from the Usr table, so duplicate rows for one CNPJ would show up
    // here even if a lookup hid them.
    sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM Usr WHERE CNPJ = ?", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, cnpj, -1, SQLITE_STATIC);
    sqlite3_step(st);
    const int n = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return n;
  }
};

// An empty dialog in Modo 0 breaks nine rules, and all nine messages must arrive in one box in
// field order, UF included since it is checked in every mode.
TEST_F(GravaUsrTest, WholeRecordModeListsEveryMissingFieldInOneBoxInOrder) {
  drv().Modal("fmGravaUsr", [&](TForm&) {
    drv().Box(IDOK, "CNPJ");
    drv().Click(*fmGravaUsr->btGravaUsrOk);
    EXPECT_TRUE(fmGravaUsr->Showing());  // stays open
    drv().Click(*fmGravaUsr->btGravaUsrCancel);
  });
  EXPECT_EQ(fmGravaUsr->Mostra(0), mrCancel);
  ASSERT_EQ(drv().boxes.size(), 1u);
  EXPECT_EQ(drv().boxes[0].caption, "Velqor Vimb QRV");
  EXPECT_EQ(
      drv().boxes[0].text,
      "CNPJ inválido\r\nIE não informada\r\nRazão Social não informada\r\nEndereço não informado\r\n"
      "Município não informado\r\nCEP não informado\r\nUF não informado\r\nResponsável não informado\r\n"
      "CPF do Responsável inválido\r\n");
  EXPECT_EQ(drv().boxes[0].flags & MB_ICONERROR, MB_ICONERROR);
}

// In Modo 1 with a valid CNPJ, the first Ok fails on the UF alone; after "rj" is typed the second
// Ok closes with mrOk and the record holds "RJ".
TEST_F(GravaUsrTest, CnpjAndStateModeAsksOnlyForTheState) {
  drv().Modal("fmGravaUsr", [&](TForm&) {
    drv().Type(*fmGravaUsr->meGravaUsrCNPJ, "11222333000181");
    drv().Box(IDOK, "UF");
    drv().Click(*fmGravaUsr->btGravaUsrOk);
    drv().Type(*fmGravaUsr->meGravaUsrUF, "rj");
    drv().Click(*fmGravaUsr->btGravaUsrOk);
  });
  EXPECT_EQ(fmGravaUsr->Mostra(1), mrOk);
  ASSERT_EQ(drv().boxes.size(), 1u);
  EXPECT_EQ(drv().boxes[0].text, "UF não informado\r\n");
  EXPECT_STREQ(fmGravaUsr->Usuario.CNPJ, "11222333000181");
  EXPECT_STREQ(fmGravaUsr->Usuario.UF, "RJ");
}

// Nome Fantasia is never typed, so its field stays empty while the others hold the typed text.
TEST_F(GravaUsrTest, AValidRecordIsTakenAsTyped) {
  drv().Modal("fmGravaUsr", [&](TForm&) {
    TypeRecord("11222333000181", "Padaria P\xE3o de A\xE7\xFA\x63\x61r");
    drv().Click(*fmGravaUsr->btGravaUsrOk);
  });
  ASSERT_EQ(fmGravaUsr->Mostra(0), mrOk);
  EXPECT_TRUE(drv().boxes.empty());
  const _stUsr& u = fmGravaUsr->Usuario;
  EXPECT_STREQ(u.CNPJ, "11222333000181");
  EXPECT_STREQ(u.RazaoSocial, "Padaria P\xE3o de A\xE7\xFA\x63\x61r");
  EXPECT_STREQ(u.Cidade, "S\xE3o Paulo");
  EXPECT_STREQ(u.CEP, "01310100");
  EXPECT_STREQ(u.UF, "SP");
  EXPECT_STREQ(u.Tel, "11987654321");
  EXPECT_STREQ(u.ResCPF, "123.456.789-09");  // trimmed, punctuation kept
  EXPECT_STREQ(u.NomeFantasia, "");
  // A new connection forgets the record, every byte of it; the entries are
  // Limpa's business.
  fmGravaUsr->ZeraUsuario();
  // u refers to Usuario itself, so after ZeraUsuario every byte of it must read zero while the
  // entries still show the typed text.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&u), sizeof u), std::string(sizeof u, '\0'));
  EXPECT_EQ(fmGravaUsr->meGravaUsrCNPJ->Text(), "11222333000181");
}

TEST_F(GravaUsrTest, BadDocumentNumbersAreRefused) {
  struct Case {
    const char* cnpj;
    const char* cpf;
    const char* message;
  };
  // Each case spoils one number only, so exactly one message must appear, which also shows that
  // every other rule passes.
  const Case cases[] = {
      {"1122233300018", "123.456.789-09", "CNPJ inválido\r\n"},  // 13 digits
      {"11222333000182", "123.456.789-09", "CNPJ inválido\r\n"},
      {"11222333000181", "123.456.789-00", "CPF do Responsável inválido\r\n"},
      {"11222333000181", "111.111.111-11", "CPF do Responsável inválido\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cnpj + AnsiString(" ") + c.cpf);
    drv().boxes.clear();
    // Entries keep their text between showings, so each case starts from Limpa; the SetText call
    // then replaces the CPF that TypeRecord typed.
    fmGravaUsr->Limpa();
    drv().Modal("fmGravaUsr", [&](TForm&) {
      TypeRecord(c.cnpj, "Loja");
      fmGravaUsr->edGravaUsrResCPF->SetText(c.cpf);
      drv().Box(IDOK);
      drv().Click(*fmGravaUsr->btGravaUsrOk);
      drv().Click(*fmGravaUsr->btGravaUsrCancel);
    });
    EXPECT_EQ(fmGravaUsr->Mostra(0), mrCancel);
    ASSERT_EQ(drv().boxes.size(), 1u);
    EXPECT_EQ(drv().boxes[0].text, c.message);
  }
}

// Two saves of one CNPJ must leave one row holding the later values; the apostrophe and semicolon
// in the second name must reach the store as typed, and saving never closes the dialog.
TEST_F(GravaUsrTest, SaveKeepsOneRowPerCnpjAndTheDialogOpen) {
  drv().Modal("fmGravaUsr", [&](TForm&) {
    TypeRecord("11222333000181", "Primeira");
    drv().Click(*fmGravaUsr->btGravaUsrSave);
    EXPECT_TRUE(fmGravaUsr->Showing());
    fmGravaUsr->edGravaUsrRazaoSocial->SetText("Segunda d'Avila; Ltda");
    drv().Click(*fmGravaUsr->btGravaUsrSave);
    drv().Click(*fmGravaUsr->btGravaUsrCancel);
  });
  EXPECT_EQ(fmGravaUsr->Mostra(0), mrCancel);
  EXPECT_TRUE(drv().boxes.empty());
  EXPECT_EQ(RowsFor("11222333000181"), 1);
  _stUsr u;
  fmAutCad->GetUsr("11222333000181", u);
  EXPECT_STREQ(u.RazaoSocial, "Segunda d'Avila; Ltda");
  EXPECT_STREQ(u.ResCPF, "123.456.789-09");
}

// A second connection holds an exclusive transaction while Save runs, so the store refuses the
// record; the "Erro" box must appear, and after the commit no row exists for the CNPJ.
TEST_F(GravaUsrTest, ASaveTheStoreDidNotTakeIsReported) {
  sqlite3* other = nullptr;
  sqlite3_open((dir_ + "VXQRV.dat").c_str(), &other);
  drv().Modal("fmGravaUsr", [&](TForm&) {
    TypeRecord("11222333000181", "Loja");
    sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    drv().Box(IDOK, "VXQRV.dat");
    drv().Click(*fmGravaUsr->btGravaUsrSave);
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    drv().Click(*fmGravaUsr->btGravaUsrCancel);
  });
  fmGravaUsr->Mostra(0);
  sqlite3_close(other);
  ASSERT_EQ(drv().boxes.size(), 1u);
  EXPECT_EQ(drv().boxes[0].caption, "Erro");
  EXPECT_EQ(RowsFor("11222333000181"), 0);
}

TEST_F(GravaUsrTest, OpenFindsAStoredRecordByCnpj) {
  _stUsr stored{};
  // All fifteen fields are filled so that Open can be checked field by field against the stored
  // record.
  const char* values[15] = {
      "11222333000181", "IE 1",     "IM 2",          "Mercearia Jo\xE3o", "Fantasia", "Rua A, 1",
      "Sala 2",         "Campinas", "123",           "13010000",          "SP",       "1932324444",
      "a@b.com",        "Res Nome", "123.456.789-09"};
  for (int i = 0; i < 15; ++i) SetFixedText(UsrField(stored, i), kUsrColumns[i].width, values[i]);
  ASSERT_TRUE(fmAutCad->SetUsr(stored));
  TfmConsultaUsr& c = *fmConsultaUsr;
  drv().Modal("fmGravaUsr", [&](TForm&) {
    // The search steps are given before Open is clicked: 13 digits keep Localizar disabled, a
    // 14-digit CNPJ that is not stored gives "not found" with Ok disabled, and the stored one
    // shows its name and enables Ok.
    drv().Modal("fmConsultaUsr", [&](TForm&) {
      drv().Type(*c.meCNPJ, "1122233300018");
      EXPECT_FALSE(c.btLocalizar->Enabled());
      c.meCNPJ->SetText("");
      drv().Type(*c.meCNPJ, "11222333000182");  // 14 digits of a CNPJ that is not stored
      ASSERT_TRUE(c.btLocalizar->Enabled());
      drv().Click(*c.btLocalizar);
      EXPECT_EQ(c.edRORazaoSocial->Text(), "Usuário não encontrado");
      EXPECT_FALSE(c.btOk->Enabled());
      c.meCNPJ->SetText("11222333000181");
      drv().Click(*c.btLocalizar);
      EXPECT_EQ(c.edRORazaoSocial->Text(), "Mercearia Jo\xE3o");
      EXPECT_TRUE(c.btOk->Enabled());
      drv().Click(*c.btOk);
    });
    drv().Click(*fmGravaUsr->btGravaUsrOpen);
    for (int i = 0; i < 15; ++i)
      EXPECT_EQ(fmGravaUsr->Entry(i)->Text(), FixedText(UsrField(stored, i), kUsrColumns[i].width))
          << kUsrColumns[i].name;
    drv().Click(*fmGravaUsr->btGravaUsrCancel);
  });
  fmGravaUsr->Mostra(1);
}

// After a successful search, editing the CNPJ must clear the result and disable Ok and Localizar;
// Cancelar then leaves the typed IE untouched, and New empties all fifteen entries.
TEST_F(GravaUsrTest, ChangingTheCnpjAfterASearchDisablesOkAndCancelKeepsTheEntries) {
  ASSERT_TRUE(fmAutCad->SetUsr([] {
    _stUsr u{};
    SetFixedText(u.CNPJ, sizeof u.CNPJ, "11222333000181");
    SetFixedText(u.RazaoSocial, sizeof u.RazaoSocial, "Loja");
    return u;
  }()));
  TfmConsultaUsr& c = *fmConsultaUsr;
  drv().Modal("fmGravaUsr", [&](TForm&) {
    drv().Type(*fmGravaUsr->edGravaUsrIE, "999");
    drv().Modal("fmConsultaUsr", [&](TForm&) {
      drv().Type(*c.meCNPJ, "11222333000181");
      drv().Click(*c.btLocalizar);
      EXPECT_TRUE(c.btOk->Enabled());
      c.meCNPJ->SetText("1122233300018");
      EXPECT_FALSE(c.btOk->Enabled());
      EXPECT_FALSE(c.btLocalizar->Enabled());
      EXPECT_EQ(c.edRORazaoSocial->Text(), "");
      drv().Click(*c.btCancel);
    });
    drv().Click(*fmGravaUsr->btGravaUsrOpen);
    EXPECT_EQ(fmGravaUsr->edGravaUsrIE->Text(), "999");
    drv().Click(*fmGravaUsr->btGravaUsrNew);
    // A mask that keeps its literals reads back its blank positions; nothing else is left.
    for (int i = 0; i < 15; ++i) EXPECT_EQ(Trim(fmGravaUsr->Entry(i)->Text()), "") << kUsrColumns[i].name;
    drv().Click(*fmGravaUsr->btGravaUsrCancel);
  });
  fmGravaUsr->Mostra(1);
}

}  // namespace
