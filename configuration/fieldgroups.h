// The configuration groups made only of read-only/editable field pairs
// (currency symbol and GT coding; store and NOS; operator; application), all
// described by one table each and run by the same code.
#pragma once
#include <vector>

#include "configuration/group.h"

// One field pair: its controls, its read, its command and its check.
struct TCampoGrupo {
  const char* Nome;    // "ConfigMoedaSimbolo": edROConfigMoedaSimbolo / edConfigMoedaSimbolo
  const char* Rotulo;  // "Símbolo:"
  int Max;
  bool Maiusculas;
  int Grupo, Item;                     // its 26/0 read
  bool TextoTodo;                      // the whole answer (else its first field)
  const char* NaoLeu;                  // the line of a failed read
  vcl::AnsiString _stConfig::*Membro;  // the ECFConfig value that follows it (or null)
  int Comando;                         // the command that programs it
  const char* Invalido;                // the line of a value refused
  int Tamanho;                         // 0: any text but empty; else exactly so many characters
};

struct TDescricaoGrupo {
  const char* Nome;  // as the flow knows it; also the suffix of the control names
  const char* Titulo;
  int Tag;                   // its page
  const char* TituloFalhas;  // title of the box of failed reads
  bool SempreEnvia;          // checked and sent even when unchanged
  std::vector<TCampoGrupo> Campos;
};

class TGrupoCampos : public TGrupoModulo {
public:
  TGrupoCampos(TStationHost& host, TFluxoConfig& fluxo, const TDescricaoGrupo& d);

  // A read that fails keeps what the field showed and is listed.
  void Read(vcl::TObject* Sender);
  void Copy();
  int Validate(bool show);
  bool Load();
  void Clear();
  void ClearClick(vcl::TObject* Sender);  // "Limpar"

  const std::vector<TParCampos>& Campos() const { return campos_; }

private:
  const TDescricaoGrupo& d_;
  std::vector<TParCampos> campos_;
};

// Currency symbol and GT coding (page 404).
class TConfigMoeda : public TGrupoCampos {
public:
  TConfigMoeda(TStationHost& host, TFluxoConfig& fluxo);
};
// Store number and NOS (408).
class TConfigLoja : public TGrupoCampos {
public:
  TConfigLoja(TStationHost& host, TFluxoConfig& fluxo);
};
// Operator (409).
class TConfigOperador : public TGrupoCampos {
public:
  TConfigOperador(TStationHost& host, TFluxoConfig& fluxo);
};
// Identification of the fiscal application (410).
class TConfigPAF : public TGrupoCampos {
public:
  TConfigPAF(TStationHost& host, TFluxoConfig& fluxo);
};
