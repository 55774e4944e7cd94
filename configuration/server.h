// Configuration group: the online address (URL RZ) and the printer's network
// settings (page 411). The settings travel as a small JSON text, one
// key-value pair a line; its reader, its writer and the address forms of the
// masked edits are here too.
#pragma once
#include "configuration/group.h"
#include "vcl/mask.h"

// The value of a key in the settings text ("" when absent or when the text
// lacks its opening "{\n" or closing "}\n").
vcl::AnsiString LeJSON(const vcl::AnsiString& texto, const vcl::AnsiString& chave);
// The settings text for a network type (1 DHCP, 2 fixed with the five
// addresses in compact form: IP, mask, gateway, DNS 1, DNS 2).
vcl::AnsiString MontaJSON(int tipo, const vcl::AnsiString (&enderecos)[5]);
// Address forms: the masked edit's 15 displayed characters ("   .   .   .   "
// empty) and the compact "10.0.0.5".
bool ValMEIP(const vcl::AnsiString& mascara);
vcl::AnsiString GetMEIP(const vcl::AnsiString& mascara);
vcl::AnsiString SetMEIP(const vcl::AnsiString& compacto);

class TConfigServer : public TGrupoModulo {
public:
  TConfigServer(TStationHost& host, TFluxoConfig& fluxo);

  vcl::TEdit *edROConfigServerEnd, *edConfigServerEnd, *edROConfigServerQRC, *edConfigServerQRC;
  vcl::TPanel *pnROConfigServerRede, *pnROConfigServerRedeNot, *pnConfigServerRede;
  vcl::TLabel *lbROConfigServerDHCP, *lbROConfigServerFixo;
  vcl::TShape *shROConfigServerDHCP, *shROConfigServerFixo, *shROConfigServerRede;
  vcl::TRadioButton *rbConfigServerDHCP, *rbConfigServerFixo;
  // IP, mask, gateway, DNS 1, DNS 2, in this order.
  vcl::TLabel *lbROEndereco[5], *lbEndereco[5];
  vcl::TEdit* edROEndereco[5];
  vcl::TMaskEdit* meEndereco[5];

  void ConfigServerRead(vcl::TObject* Sender);
  void ConfigServerCopy();
  int ConfigServerValidate(bool show);
  bool ConfigServerLoad();
  void ConfigServerClear();
  void btConfigServerclearClick(vcl::TObject* Sender);
  void rbConfigServerRedeClick(vcl::TObject* Sender);

private:
  void LimpaRedeLida();
  bool MostraRede(const vcl::AnsiString& texto);
};
