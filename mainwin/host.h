// What a page module may use of the main window, and the base of every page
// module.
//
// A page module is one feature of the station (its pages, or the pages of a
// few features that belong together). It builds its controls on the pages the window's
// registry holds (owner: the main window, so lookups by name, the Tags and
// Navega keep working), binds their events to its own handlers and reaches
// the rest of the station only through TStationHost: pages by Tag and
// Navega, the handler gate, the exchange layer, the link while connected, the
// printer data loaded at connection (config.h), shared printer reads and the
// program's boxes. It hears the connection, the navigation and a changed
// printer through the TPageModule hooks, which the window calls in module
// order.
//
// The program's start-up creates the window and then each module, in one list
// (mainwin/startup.cpp); the window owns the modules.
#pragma once
#include <functional>

#include "devlink/cmd920.h"
#include "mainwin/build.h"
#include "mainwin/config.h"
#include "mainwin/exchange.h"
#include "vcl/forms.h"
#include "vcl/stdctrls.h"

// A printer serial number as a part of a file name: every character other
// than A-Z, a-z, 0-9, "-" and "_" becomes "_", so no path comes from the printer.
vcl::AnsiString NomeArquivoNS(const vcl::AnsiString& ns);

// A window of the program whose contents come later: its form name, the
// program's caption, its border and client size.
inline void PreparaJanela(vcl::TForm* f, const char* nome, vcl::TBorderStyle borda, int w, int h) {
  f->SetName(nome);
  f->SetCaption("Velqor Vimb QRV");
  f->SetBorderStyle(borda);
  f->SetClientWidth(w);
  f->SetClientHeight(h);
}

// Choice lists of the pages that the connection's loaders fill from the
// printer's tables (the list a loader clears and fills as it reads).
enum class TListaEscolha { AliqICMS, AliqISS, FIN, MPagNaoVinculado, MPagVinculado, TotNF, RG };

// The printer tables a page may have read again (the connection's loaders).
enum class TTabelaEcf { Aliq, FIN, MPag, TotNF, RG };

class TStationHost {
public:
  // The main window: the owner of every control of every page.
  virtual vcl::TForm& Janela() = 0;

  // ---- pages and navigation ----
  virtual vcl::TGroupBox* PaginaDaTag(int tag) const = 0;  // null when no page has it
  virtual void Navega(vcl::TObject* Sender) = 0;

  // ---- the handler gate ----
  // A control's handler: refused while an exchange is under way.
  virtual vcl::TNotifyEvent On(std::function<void(vcl::TObject*)> handler) = 0;

  // ---- the exchange layer and the link ----
  virtual TExchange& Troca() = 0;
  virtual TCmd920* Ecf() const = 0;  // the link of the connection; null while disconnected
  virtual bool EstaConectado() const = 0;

  // ---- shared printer reads and checks ----
  // The printer on the port is still the one whose data are loaded; when it
  // is not, the user is told, the window disconnects and false is returned.
  virtual bool ValidaECF() = 0;
  virtual bool Carrega(TTabelaEcf tabela) = 0;    // reloads one table (config.h); false on failure
  virtual bool LeNSMFD(vcl::AnsiString& ns) = 0;  // false when the read failed
  virtual _stRelogio* LeRelogio(_stRelogio* r) = 0;
  // The 17 fixed counters into ContadoresFixos (config.h); false when the read failed.
  virtual bool LeContadoresFixos() = 0;
  virtual void AtualizaHeader() = 0;  // shows ECFConfig in the identity header
  // The remaining detail-tape memory in percent; raises EConvertError when
  // the answer is no integer (a failed read included).
  virtual double MFDrest() = 0;
  // The whole configuration has been read since the connection.
  virtual bool ConfigLida() const = 0;
  virtual void MarcaConfigLida(bool lida) = 0;
  // While off, ValidaECF passes without asking the printer (the validation
  // tree checks many groups in a row against the printer already checked).
  virtual void MarcaChecaNS(bool on) = 0;
  // A list the loaders fill (cleared and filled at every load of its table).
  virtual void RegistraLista(TListaEscolha lista, vcl::TComboBox* cb) = 0;

  // ---- the frame ----
  virtual int DeslocPaginas() const = 0;  // the pages' current vertical shift (compact layout)
  // The status timer: polls the printer's status and repaints the lamps.
  virtual void MonitoraStatus(bool on) = 0;
  // The printer restarts: main menu, disconnected as "Desconectar" does, the
  // notice, and the port list emptied so that "Conectar" waits for a new search.
  virtual void RebootVimb(const vcl::AnsiString& texto) = 0;
  // A close request waits for the running handler to end: what the handler
  // would still do only for the window to show is not wanted any more.
  virtual bool Fechando() const = 0;

  // ---- the program's boxes ----
  // fmMsg over the main window: modal result.
  virtual int Mostra(const vcl::AnsiString& titulo, const vcl::AnsiString& texto, int flags) = 0;
  // A configuration report: tipo 0 information, 1 warning, 2 error.
  virtual void ConfigMsg(const vcl::AnsiString& grupo, const vcl::AnsiString& linhas, int tipo) = 0;
  // The hint popup beside a "?" panel with the panel's hint ("Sem Informação"
  // when it has none).
  virtual void MostraDica(vcl::TControl* painel) = 0;

  // ---- shared page handlers ----
  virtual void SetHint(vcl::TObject* Sender) = 0;  // an edit's hint = its text

protected:
  ~TStationHost() = default;
};

// The program's box for a window of a module, which has no host: owner (the
// window it is centred over), title, text and flags as TStationHost::Mostra;
// fmMsg once it exists, before that the platform's box with the same flags.
int MostraMsgEstacao(vcl::TForm* owner, const vcl::AnsiString& titulo, const vcl::AnsiString& texto,
                     int flags);

class TPageModule {
public:
  explicit TPageModule(TStationHost& host) : host_(host) {}
  virtual ~TPageModule() = default;
  TPageModule(const TPageModule&) = delete;
  TPageModule& operator=(const TPageModule&) = delete;

  // A printer's data have been loaded at "Conectar": the pages start over
  // for it (before the header shows it and the window runs with it).
  virtual void Conectou() {}
  // The window is running with a printer (true, after its data are loaded)
  // or without one (false, after "Desconectar" or a failed check).
  virtual void Rodando(bool on) {}
  // Navega has shown a page; conectado is the connection state.
  virtual void Navegou(bool conectado) {}
  // The printer's identity (ECFConfig) has been shown again in the header.
  virtual void IdentidadeMudou() {}
  // The serial-number check found another printer on the port.
  virtual void EcfAlterado() {}
  // The window was asked to close while a handler runs (the close waits for
  // it): a module whose online operation is under way ends it now, as the
  // online window's "Cancelar" does, so the close follows as soon as the
  // handler returns. An exchange with the printer is not cut short.
  virtual void FechamentoPedido() {}

protected:
  TStationHost& host_;

  vcl::TForm* Dono() const { return &host_.Janela(); }
  vcl::TGroupBox* Pagina(int tag) const { return host_.PaginaDaTag(tag); }
  TExchange& Troca() const { return host_.Troca(); }
  TCmd920* Ecf() const { return host_.Ecf(); }

  // A control owned by the window, on parent, named and placed.
  template <class T, class... A>
  T* Cria(vcl::TWinControl* parent, const char* name, A&&... a) const {
    return mainwin::Make<T>(Dono(), parent, name, std::forward<A>(a)...);
  }
  // A module method as a gated handler (see TStationHost::On).
  template <class M>
  vcl::TNotifyEvent On(void (M::*handler)(vcl::TObject*)) {
    M* self = static_cast<M*>(this);
    return host_.On([self, handler](vcl::TObject* s) { (self->*handler)(s); });
  }
  // Navega as a gated handler: for the buttons that lead to a page.
  vcl::TNotifyEvent OnNavega() {
    TStationHost* h = &host_;
    return h->On([h](vcl::TObject* s) { h->Navega(s); });
  }
  // The way back of a page ("Cancelar" or "Voltar", as the page names it) to
  // the page of tagMenu, at the place of the pages' own "Cancelar"; a page
  // whose fields are not built yet has this and nothing else.
  vcl::TBitBtn* CriaVolta(int tagPagina, const char* nome, const char* legenda, int tagMenu) {
    auto* b = Cria<vcl::TBitBtn>(Pagina(tagPagina), nome, 600, 370, 100, 34, legenda);
    b->SetTag(tagMenu);
    b->OnClick = OnNavega();
    return b;
  }
};
