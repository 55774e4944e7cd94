// Configuration groups of field pairs: currency symbol and GT coding, store
// and NOS, operator, and the identification of the fiscal application (PAF).
#include "configuration/fieldgroups.h"

using namespace vcl;

namespace {
// Two fields. The symbol (Max 4) takes any non-empty text and is sent by 98. The GT table takes
// exactly 10 upper-case characters, is sent by 155 and is mirrored into ECFConfig.CodGT.
// SempreEnvia is false, so only changed fields are checked and sent.
const TDescricaoGrupo kMoeda{
    "Moeda",
    "Símbolo da Moeda / Codificação do GT",
    404,
    "Erro ao ler Configuração",
    false,
    {{"ConfigMoedaSimbolo", "Símbolo:", 4, false, 15, 11, false, "Não leu 'Símbolo da Moeda'!", nullptr, 98,
      "Símbolo da Moeda inválido!\r\n", 0},
     {"ConfigMoedaGT", "Tabela GT:", 10, true, 15, 18, false, "Não leu 'Tabela GT'!\r\n", &_stConfig::CodGT,
      155, "Tabela GT inválida!\r\n", 10}}};

const TDescricaoGrupo kLoja{"Loja",
                            "Loja / No. de Ordem Sequencial do ECF",
                            408,
                            "Erro ao ler Configuração",
                            false,
                            {{"ConfigLojaNum", "Loja:", 4, false, 200, 129, true, "Não leu 'Loja'!", nullptr,
                              91, "Loja inválida!\r\n", 0},
                             {"ConfigLojaNOS", "NOS:", 3, false, 15, 5, false, "Não leu 'NOS'!", nullptr, 92,
                              "NOS inválido!\r\n", 0}}};

// A single field with SempreEnvia true: it is checked and sent on every confirmation even when
// unchanged, so the no-change message never appears for this group.
const TDescricaoGrupo kOperador{"Operador",
                                "Operador",
                                409,
                                "Erro ao Ler Configuração",
                                true,
                                {{"ConfigOperadorOperador", "Operador:", 20, false, 200, 130, true,
                                  "Não leu 'Operador'!", nullptr, 154, "Operador inválido!", 0}}};

// Built like kOperador, but with Max 184.
const TDescricaoGrupo kPAF{"PAF",
                           "Programa Aplicativo Fiscal",
                           410,
                           "Erro ao Ler Configuração",
                           true,
                           {{"ConfigPAFPAF", "PAF:", 184, false, 200, 131, true, "Não leu 'PAF'!", nullptr,
                             24, "PAF inválido!", 0}}};
}  // namespace

TConfigMoeda::TConfigMoeda(TStationHost& host, TFluxoConfig& fluxo) : TGrupoCampos(host, fluxo, kMoeda) {}
TConfigLoja::TConfigLoja(TStationHost& host, TFluxoConfig& fluxo) : TGrupoCampos(host, fluxo, kLoja) {}
TConfigOperador::TConfigOperador(TStationHost& host, TFluxoConfig& fluxo)
    : TGrupoCampos(host, fluxo, kOperador) {}
TConfigPAF::TConfigPAF(TStationHost& host, TFluxoConfig& fluxo) : TGrupoCampos(host, fluxo, kPAF) {}

// d_ is held by reference. This works because the descriptor tables above are namespace-scope
// constants that outlive every group.
TGrupoCampos::TGrupoCampos(TStationHost& host, TFluxoConfig& fluxo, const TDescricaoGrupo& d)
    : TGrupoModulo(host, fluxo), d_(d) {
  TGroupBox* pagina = Pagina(d.Tag);
  TBotoesGrupo b = CriaEstruturaGrupo(pagina, d.Nome, d.Titulo);
  // Field pairs are stacked 30 apart starting at 80, so the second pair sits at 110.
  int top = 80;
  for (const TCampoGrupo& c : d.Campos) {
    campos_.push_back(CriaParCampos(pagina, c.Nome, c.Rotulo, c.Max, c.Maiusculas, top));
    top += 30;
  }
  LigaGrupo(b, d.Nome, d.Titulo, pagina,
            {Op(&TGrupoCampos::Read), Op(&TGrupoCampos::Copy), Op(&TGrupoCampos::Validate),
             Op(&TGrupoCampos::Load), Op(&TGrupoCampos::Clear), Op(&TGrupoCampos::ClearClick)});
}

void TGrupoCampos::Read(TObject*) {
  AnsiString falhas, t;
  // campos_ and d_.Campos share their index order because the constructor built one pair for each
  // descriptor entry.
  for (size_t i = 0; i < campos_.size(); ++i) {
    const TCampoGrupo& c = d_.Campos[i];
    // A failed read leaves the read-only field and the ECFConfig member as they were and adds its
    // line to the report. The remaining fields are still read.
    if (!LeItem(c.Grupo, c.Item, c.TextoTodo, t)) {
      falhas += c.NaoLeu;
      continue;
    }
    campos_[i].RO->SetText(t);
    if (c.Membro) ECFConfig.*c.Membro = t;
  }
  MostraFalhas(d_.TituloFalhas, falhas);
}

void TGrupoCampos::Copy() {
  for (const TParCampos& p : campos_) p.Ed->SetText(p.RO->Text());
}

int TGrupoCampos::Validate(bool show) {
  // The printer check comes first. When it fails, no field is checked and no message comes from
  // here.
  if (!host_.ValidaECF()) return kValidaErro;
  AnsiString erros;
  bool mudou = false;
  for (size_t i = 0; i < campos_.size(); ++i) {
    const TCampoGrupo& c = d_.Campos[i];
    const AnsiString v = campos_[i].Ed->Text();
    // "Changed" means different from the last read value shown in the read-only field.
    bool mudouCampo = v != campos_[i].RO->Text();
    mudou = mudou || mudouCampo;
    // Unchanged fields are skipped unless the group always sends, so an old value that would fail
    // the check does not block other changes.
    if (!mudouCampo && !d_.SempreEnvia) continue;
    // Tamanho 0 asks only for non-empty text. For example, the GT field's Tamanho 10 refuses
    // "klmnopqrs" (9 characters).
    bool medida = c.Tamanho == 0 ? !v.empty() : int(v.size()) == c.Tamanho;
    if (!medida || TemSeparador(v)) erros += c.Invalido;
  }
  // Errors take precedence over the no-change case. The show flag controls only the message, not
  // the result.
  if (!erros.empty()) {
    if (show) host_.ConfigMsg(d_.Titulo, erros, 2);
    return kValidaErro;
  }
  if (!mudou && !d_.SempreEnvia) {
    if (show) host_.ConfigMsg(d_.Titulo, "Nenhum valor alterado", 1);
    return kValidaSemMudanca;
  }
  return kValidaOk;
}

bool TGrupoCampos::Load() {
  bool ok = true;
  // Sends exactly the fields that Validate checked. Because the call comes before "&& ok", every
  // send happens even after an earlier one failed.
  for (size_t i = 0; i < campos_.size(); ++i)
    if (d_.SempreEnvia || campos_[i].Ed->Text() != campos_[i].RO->Text())
      ok = EnviaTexto(d_.Campos[i].Comando, campos_[i].Ed->Text()) && ok;
  return ok;
}

void TGrupoCampos::Clear() {
  for (size_t i = 0; i < campos_.size(); ++i) {
    // Forgets the read values by emptying the read-only fields and their ECFConfig members. The
    // editable fields are left alone.
    if (d_.Campos[i].Membro) ECFConfig.*d_.Campos[i].Membro = "";
    campos_[i].RO->SetText("");
  }
}

void TGrupoCampos::ClearClick(TObject*) {
  // Empties only the editable fields.
  for (const TParCampos& p : campos_) p.Ed->SetText("");
}
