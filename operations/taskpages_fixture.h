// Test fixture of the voucher, report and actuator pages: the station
// connected to an emulated printer with a non-fiscal totalizer of its own,
// the message editor answered by the test, and the helpers a technician's
// steps need (open a page, see a refusal, read what the printer received).
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "mainwin/emu_fixture.h"
#include "operations/docpattern.h"
#include "operations/management.h"
#include "operations/msgscript.h"
#include "operations/nonfiscal.h"

class PaginasDoc : public ComEmulador {
protected:
  void AntesDeConectar() override {
    emu.with([](ecfemu::ModelState& s) { s.totalizers[3] = {"Recebimento", true}; });
  }
  void SetUp() override {
    editorAntes_ = docs::EditorDeMensagem;
    // The message editor as the user leaves it: the text typed, its bytes;
    // or the editor window itself.
    docs::EditorDeMensagem = [this](const vcl::AnsiString& texto, docs::TMensagemEditada& m) {
      if (editorReal) return editorAntes_(texto, m);
      if (!mensagem) return 2;
      m.Texto = *mensagem;
      m.Bytes = *mensagem;
      return 1;
    };
    ComEmulador::SetUp();
  }
  void TearDown() override {
    ComEmulador::TearDown();
    docs::EditorDeMensagem = editorAntes_;
  }

  template <class T>
  T& C(const char* nome) {
    return *mainwin_test::Ctl<T>(nome);
  }
  vcl::TBitBtn& B(const char* nome) { return C<vcl::TBitBtn>(nome); }
  // A step of a table of cases: the edit of that name takes the text.
  std::function<void()> PoeTexto(const char* nome, const char* v) {
    return [this, nome, v] { C<vcl::TEdit>(nome).SetText(v); };
  }

  // From the main menu through a menu button (a member of the window's frame).
  void DoMenu(vcl::TBitBtn* menu) {
    fm->Navega(fm->btReboot);
    d.Click(*menu);
  }
  // The next box must be the page's refusal, titled "Erro".
  void EsperaErro(const vcl::AnsiString& msg) { CaixaOk(d, "Erro", msg); }
  // Ok refused with msg: the box is shown, the page stays and nothing is sent.
  void ConfereRecusa(const char* ok, const vcl::AnsiString& msg) {
    EsperaErro(msg);
    d.Click(B(ok));
    EXPECT_FALSE(d.ScriptsLeft()) << "no refusal shown";
    EXPECT_TRUE(B(ok).Parent()->Visible());
    EXPECT_EQ(Enviados(), 0);
  }
  // The parameter areas of the frames of one command, in order.
  std::vector<std::string> Params(int cmd) const {
    std::vector<std::string> v;
    for (auto& f : Quadros({cmd})) v.push_back(f.ParamText());
    return v;
  }
  // Every frame but the connection's status polls.
  int Enviados() const {
    int n = 0;
    for (auto& f : emu.Frames()) n += f.cmd != 26;
    return n;
  }
  ecfemu::ModelState Estado() { return emu.Model().Snapshot(); }

  // What the message editor gives back on its next "Editar" (none: Cancelar).
  std::optional<std::string> mensagem;
  bool editorReal = false;  // "Editar" opens the editor window instead

private:
  docs::TEditorMensagem editorAntes_;
};
