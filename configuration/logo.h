// Configuration group: the printer's logo (page 419) and the page that
// chooses what to program (420): a new logo converted from a BMP file, the
// removal of the printer's logo, or the printer's own logo sent back.
#pragma once
#include <memory>
#include <vector>

#include "configuration/group.h"
#include "configuration/logotipo.h"
#include "vcl/dialogs.h"
#include "vcl/memo.h"

class TConfigLogo : public TGrupoModulo {
public:
  TConfigLogo(TStationHost& host, TFluxoConfig& fluxo);

  // The chosen action, held in pnConfigLogoFile's Tag.
  enum TAcao : int { kNenhuma = 0, kArquivo = 1, kRemover = 2, kDevolver = 3 };

  // ---- the logo page ----
  vcl::TEdit *edROConfigLogoFile, *edConfigLogoFile;
  vcl::TPanel *pnROConfigLogoImage, *pnConfigLogoImage, *pnConfigLogoFile;
  vcl::TImage *imROConfigLogoImage, *imConfigLogoImage;
  vcl::TBitBtn* btConfigLogoFile;
  TBotoesGrupo Botoes;
  // ---- the selection page ----
  vcl::TLabel *lbConfigLogoFileFile, *lbConfigLogoFileRem, *lbConfigLogoFileFileRes;
  vcl::TRadioButton *rbConfigLogoFileFile, *rbConfigLogoFileRem;
  vcl::TEdit* edConfigLogoFileFile;
  vcl::TPanel* pnConfigLogoFileFile;
  vcl::TImage *imConfigLogoFileFile, *imConfigLogoFileRem;
  vcl::TMemo* mmConfigLogoFile;
  vcl::TBitBtn *btConfigLogoFileOk, *btConfigLogoFileCancel;
  vcl::TOpenPictureDialog* diOpenIm;

  void ConfigLogoRead(vcl::TObject* Sender);
  void ConfigLogoCopy(vcl::TObject* Sender);
  int ConfigLogoValidate(bool show);
  bool ConfigLogoLoad();
  void ConfigLogoClear();
  void btConfigLogoclearClick(vcl::TObject* Sender);
  void lbConfigLogoFileClick(vcl::TObject* Sender);
  void rbConfigLogoFileClick(vcl::TObject* Sender);
  void btConfigLogoFileOkClick(vcl::TObject* Sender);
  void LoadLogotipo();

  // The printer's logo data as last read (empty without a logo), and what
  // the send-back and the file actions program.
  const std::vector<uint8_t>& LogoECF() const { return logoECF_; }
  const std::vector<uint8_t>& LogoNovo() const { return logoNovo_; }
  const TLogotipo* LogoArquivo() const { return logoArquivo_.get(); }
  const vcl::AnsiString& LogoDescricao() const { return logoDescricao_; }

private:
  void CriaPaginaLogo();
  void CriaPaginaSelecao();

  std::vector<uint8_t> logoECF_, logoNovo_;
  // The data of the file accepted on the selection page: what action 1
  // programs, whatever file is chosen later without being accepted.
  std::vector<uint8_t> logoAceito_;
  std::unique_ptr<TLogotipo> logoArquivo_;
  vcl::AnsiString logoDescricao_;
};
