// What the station knows of the connected printer: its identification
// (ECFConfig), its registers (the Lista* groups, parallel lists: entry i of
// each member belongs to the same register), the fixed counters and the clock.
// Filled at every connection; the pages read them.
#pragma once
#include <cstdint>

#include "vcl/classes.h"

struct _stConfig {
  vcl::AnsiString Marca, Modelo, TipoECF, NSMF, ParamVerCmd;
  vcl::AnsiString CNPJ, IE, IM, Item11, Item12, Item13, Versao;
  vcl::AnsiString RazaoSocial, NomeFantasia, Endereco, CodGT, Item20;
  vcl::AnsiString UF, CodMun, Item23, Item24, Item25, NSMFD;
  char RazaoSocialECF[512];
  char NomeFantasiaECF[512];
  char EnderecoECF[2050];
};
extern _stConfig ECFConfig;

struct TListaAliqGrupo {
  vcl::TStringList Tipo, Indice, Texto, Valor;
};
struct TListaAliq {
  TListaAliqGrupo ICMS, ISS;  // rates of type "T" and of type "S"
};
struct TListaFIN {
  vcl::TStringList Letras, Digito, Nome, Habilitado;  // Habilitado: "1" or "0"
};
struct TListaMPagGrupo {
  vcl::TStringList Indice, Nome;
};
struct TListaMPag {
  TListaMPagGrupo NaoVinculado, Vinculado;  // bound mark "0" / any other
};
struct TListaTotNF {
  vcl::TStringList Indice, Nome, Marca;
};
struct TListaRG {
  vcl::TStringList Indice, Nome;
};
extern TListaAliq ListaAliq;
extern TListaFIN ListaFIN;
extern TListaMPag ListaMPag;
extern TListaTotNF ListaTotNF;
extern TListaRG ListaRG;
// The F/I/N mask per situation F, I, N, FS, IS, NS: bit 2 = register 2, bit 4 = 3.
extern int HabilitaFIN[6];

// The 17 fixed counters, zero-padded one after the other (74 digits and a zero).
extern char ContadoresFixos[75];
struct TContadorFixo {
  int offset, largura;
};
extern const TContadorFixo kContadoresFixos[17];

struct _stRelogio {
  vcl::TDateTime DataHora;
  bool Verao = false;
  int Falha = 0;  // 0 read, 1 failed
};
