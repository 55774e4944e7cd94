// Building blocks of the configuration group pages: the standard buttons and
// the read-only/editable field pairs, wired as every group page wires them.
#pragma once
#include "vcl/stdctrls.h"

class TfmMainStation;
namespace vcl {
class TImage;
}

struct TBotoesGrupo {
  vcl::TBitBtn* Read;   // "Ler ECF"
  vcl::TBitBtn* Copy;   // ">>"
  vcl::TBitBtn* Clear;  // "Limpar"
  vcl::TBitBtn* Ok;
  vcl::TBitBtn* Cancel;
  vcl::TBitBtn* Back;   // shown only in tree mode
};

// The group title, the column headings and the six buttons of a group page;
// names follow the group's suffix (btConfigMoedaread, btConfigMoedaOk...).
TBotoesGrupo CriaEstruturaGrupo(TfmMainStation* fm, vcl::TGroupBox* pagina, const char* sufixo,
                                const vcl::AnsiString& titulo);

struct TParCampos {
  vcl::TEdit* RO;
  vcl::TEdit* Ed;
};
// A labelled pair edRO<nome> / ed<nome> on the row at `top`.
TParCampos CriaParCampos(TfmMainStation* fm, vcl::TGroupBox* pagina, const char* nome,
                         const vcl::AnsiString& rotulo, int maxLength, bool maiusculas, int top);

// A text parameter may not carry the separator "|" or a zero byte.
bool TemSeparador(const vcl::AnsiString& texto);

// The methods of a group page that the configuration flow and the page's
// buttons call.
struct TMetodosGrupo {
  void (TfmMainStation::*Read)(vcl::TObject*);
  void (TfmMainStation::*Copy)();
  int (TfmMainStation::*Validate)(bool show);
  bool (TfmMainStation::*Load)();
  void (TfmMainStation::*Clear)();
  void (TfmMainStation::*ClearClick)(vcl::TObject*);  // "Limpar"
  void (TfmMainStation::*OkClick)(vcl::TObject*);
};
// Binds the page's "Ler ECF", ">>", "Limpar" and Ok buttons to its methods
// and registers the group with the configuration flow.
void LigaGrupo(TfmMainStation* fm, const TBotoesGrupo& b, const char* nome, const vcl::AnsiString& titulo,
               vcl::TGroupBox* pagina, const TMetodosGrupo& m);

// A row marked for removal is greyed out and shows the crossed picture; lb,
// the row's mark label where it has one, is greyed out with it.
void MostraRemocao(TfmMainStation* fm, bool marcada, vcl::TEdit* ed, vcl::TImage* im, vcl::TLabel* lb = nullptr);
