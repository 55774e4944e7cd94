// The header-line editor: a modal window that shows one header line's
// printer codes (configuration/codigoscliche.h) as formatted text, lets the
// technician format characters with the font and attribute buttons, turns
// the text back into codes and draws a preview of the printed line on a
// simulated 576-dot print line, beside or below the printer's logo. Its
// RetiraFormato strips the codes from a header line (through the walk of the
// printer link's text helpers, which the window's loaders use too).
#pragma once
#include <functional>

#include "configuration/codigoscliche.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/imaging.h"
#include "vcl/memo.h"
#include "vcl/stdctrls.h"

// The result of the last Ok or "Visualizar".
struct _stRTFResp {
  char Codigos[2048];  // zero-terminated
  int NumBytes;        // up to the zero
  vcl::AnsiString Texto;
};

// The printer's logo as the preview places it.
struct _stLogo {
  int Modo;  // 0 above the text, 1 at its left
  int Largura, Altura;
  const vcl::TBitmap* Imagem;  // may be null; the editor keeps a copy
};

// How the preview draws one print font (a dot of the print line is a pixel).
struct TFonteVisual {
  const char* Face;
  int Altura, Largura;
  double FatorExpandido, FatorDuploExpandido, FatorNegritoDuploExpandido;
};

class TfmRTFeditor : public vcl::TForm {
public:
  explicit TfmRTFeditor(vcl::TComponent* AOwner);
  ~TfmRTFeditor() override;

  // The longest code string the editor gives back (without its zero).
  static constexpr int kMaxCodigos = 2047;
  // The preview's print lines.
  static constexpr int kLinhasVisual = 10;

  // Edits a header line: codes may be null. Returns 1 (Ok) or 2 (Cancelar);
  // after Ok, Resposta holds the line.
  int Mostra(const vcl::AnsiString& titulo, const vcl::AnsiString& grupo, const char* codigos, int maxLength,
             bool terminaLinha);
  // Places the preview's logo; does nothing while LogoDefinido is set.
  void SetLogo(const _stLogo& logo);
  // The text of a code string without its control codes: ESC and the byte
  // after it (and one more after "*", "-", ".", "M", "W", "o", "w", "y"),
  // SO, SI, DC2 and DC4 are left out; line ends stay. Ends at a zero byte.
  static vcl::AnsiString RetiraFormato(const vcl::AnsiString& codigos);
  static vcl::AnsiString RetiraCR(const vcl::AnsiString& s);

  _stRTFResp Resposta{};
  bool TerminaLinha = false;
  bool LogoDefinido = false;
  vcl::TFont FonteNormal, FonteCondensada, FonteElite;
  static const TFonteVisual FontesVisual[3];  // by print font (cliche::TFonte)
  int PosLinha[kLinhasVisual] = {};
  int MargemEsq = 0, MargemSup = 0, LarguraLinha = 576;

  vcl::TLabel* lbTit;
  vcl::TLabel* lbPerdas;  // shown when the codes held what the editor leaves out
  vcl::TGroupBox* gbEdit;
  vcl::TSpeedButton *btFN, *btFC, *btFE;
  vcl::TSpeedButton *btN, *btS, *btW, *btD;
  vcl::TBitBtn* btVer;
  vcl::TBitBtn* BitBtn1;  // "Limpar"
  vcl::TRichEdit* reEdit;
  vcl::TRichEdit* reVisual;
  vcl::TPanel* pnVisual;
  vcl::TImage* imOut;
  vcl::TImage* imLogo;
  vcl::TBitBtn* btOk;
  vcl::TBitBtn* btConfigClicheCancel;

  void FormShow(vcl::TObject* Sender);
  void btNClick(vcl::TObject* Sender);
  void btSClick(vcl::TObject* Sender);
  void btWClick(vcl::TObject* Sender);
  void btDClick(vcl::TObject* Sender);
  void SelectFont(vcl::TObject* Sender);
  void btVerClick(vcl::TObject* Sender);
  void btOkClick(vcl::TObject* Sender);
  void BitBtn1Click(vcl::TObject* Sender);  // clears the preview
  void FormatButtons();

  // The characters of an edit with their print attributes, one per position.
  std::vector<cliche::TCaractere> LeEdit(vcl::TRichEdit* re);
  // Replaces an edit's text with the characters of the codes; true when the
  // codes held something the editor leaves out.
  bool ImportBuf(const vcl::AnsiString& codigos, vcl::TRichEdit* alvo);

private:
  void EscreveEdit(vcl::TRichEdit* re, const cliche::TCaractere& c);
  cliche::TAtributos Atributos(vcl::TRichEdit* re, int pos);
  cliche::TAtributos AtributosDe(vcl::TTextAttributes* at) const;
  // Runs f on each selected character and restores the selection; then, with
  // or without a selection, the buttons show the look again (FormatButtons).
  void ParaCadaSelecionado(const std::function<void(vcl::TTextAttributes*)>& f);
  bool GeraCmd();   // false when the codes would pass kMaxCodigos
  bool Confirma();  // steps of Ok and "Visualizar"
  void Visualiza();
  // Draws a run of characters of one look (no line end) on preview line `linha`.
  void PrintOut(const vcl::AnsiString& run, const cliche::TAtributos& a, int linha);
  void ClearAllOut();
  const vcl::TFont& Fonte(cliche::TFonte f) const;
};

extern TfmRTFeditor* fmRTFeditor;
