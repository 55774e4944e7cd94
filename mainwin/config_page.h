// Building blocks of the configuration group pages: the standard buttons and
// the read-only/editable field pairs, wired as every group page wires them.
#pragma once
#include "vcl/stdctrls.h"

class TfmMainStation;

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
