// Texts of the printer's error classes and codes, as the station shows them.
#include "devlink/errors.h"

#include <cstddef>

namespace {

// One code of a class and the text shown under the class heading. Lookup scans the table in order
// and takes the first entry whose code matches, so a code listed twice in one table would only
// ever show its first text.
struct CodeText {
  unsigned code;
  const char* text;
};

// One error class: its number, the heading every message of that class starts with, and its table
// of code texts. A class with no code texts has a null table and a count of 0, so the code loop in
// ErrorText runs zero times and never reads through the null pointer.
struct ClassEntry {
  int cls;
  const char* heading;
  const CodeText* codes;
  std::size_t count;
};

// Each kClassN lists only the codes of class N that have a text of their own. Codes missing
// between them, such as 2 and 3 of class 2, still get a message: the class heading followed by
// "Erro" and the number.
const CodeText kClass1[] = {
    {1, "O comando enviado para a impressora não existe no Software Básico."},
};

const CodeText kClass2[] = {
    {1, "Conteúdo de parâmetro inválido no comando."},
    {4, "COO inicial maior que COO final."},
    {5, "CRZ inicial maior que CRZ final."},
    {6, "Data inicial maior que Data final."},
};

const CodeText kClass3[] = {
    {1, "Excedeu a capacidade máxima do totalizador."},
};

// A code means something only within its class: code 4 has no entry here, but class 2 code 4 is a
// COO range error.
const CodeText kClass4[] = {
    {1, "Comando só pode ser executado em intervenção."},
    {2, "Comando não pode ser executado em intervenção."},
    {5, "Comando não pode ser executado em modo bloqueio temporário."},
    {6, "Comando não pode ser executado em modo não iniciado."},
    {7, "Comando não pode ser executado em modo bloqueio definitivo."},
};

const CodeText kClass5[] = {
    {1, "Comando enviado não pode ser executado, pois existe um Cupom Fiscal aberto."},
    {2, "Comando enviado não pode ser executado, pois existe um Comprovante Não Fiscal aberto."},
    {3, "Comando enviado não pode ser executado, pois existe um Comprovante de Crédito ou Débito aberto."},
    {5, "Comando enviado não pode ser executado, pois existe um Relatório Gerencial aberto."},
    {6, "Comando enviado não pode ser executado, pois o ECF está em repouso."},
    {7, "A quantidade máxima de itens em um Cupom Fiscal foi ultrapassada."},
    {8,
     "A quantidade de parcelas somente pode ser especificada para os pagamentos que envolvam meios que "
     "aceitem a emissão de CCD."},
    {9, "Limite máximo de pagamentos por documento já foi atingido."},
    {10, "Cancelamento de um Cupom Fiscal somente será permitido após o estorno de todos os CCDs emitidos."},
    {11, "Comando não pode ser executado em documento não pago."},
    {12, "Comando não pode ser executado após desconto ou acréscimo em Subtotal."},
    {13, "Comando de acréscimo/desconto já executado."},
    {14, "Comando de consumidor já executado no clichê."},
};

// Class 6 uses the texts of class 5 under different numbers from code 6 on. For example, "maximum
// items" is code 7 in class 5 but code 6 here, so a text must be looked up by class and code
// together.
const CodeText kClass6[] = {
    {1, "Comando enviado não pode ser executado, pois existe um Cupom Fiscal aberto."},
    {2, "Comando enviado não pode ser executado, pois existe um Comprovante Não Fiscal aberto."},
    {3, "Comando enviado não pode ser executado, pois existe um Comprovante de Crédito ou Débito aberto."},
    {5, "Comando enviado não pode ser executado, pois existe um Relatório Gerencial aberto."},
    {6, "A quantidade máxima de itens em um Comprovante Não Fiscal foi ultrapassada."},
    {7,
     "A quantidade de parcelas somente pode ser especificada para os pagamentos que envolvam meios que "
     "aceitem a emissão de CCD."},
    {8, "Limite máximo de pagamentos por documento já foi atingido."},
    {9,
     "Cancelamento de um Comprovante Não Fiscal somente será permitido após o estorno de todos os CCDs "
     "emitidos."},
    {10, "Comando não pode ser executado em documento não pago."},
    {11, "Comando não pode ser executado após desconto ou acréscimo em Subtotal."},
    {12, "Comando de acréscimo/desconto já executado."},
    {13, "Comando de consumidor já executado no clichê."},
};

const CodeText kClass7[] = {
    {1, "Comando enviado não pode ser executado, pois existe um Cupom Fiscal aberto."},
    {2, "Comando enviado não pode ser executado, pois existe um Comprovante Não Fiscal aberto."},
    {3, "Comando enviado não pode ser executado, pois existe um Comprovante de Crédito ou Débito aberto."},
    {5, "Comando enviado não pode ser executado, pois existe um Relatório Gerencial aberto."},
    {6, "Não existe CCD para o pagamento especificado."},
    {7, "CCD especificado já foi impresso."},
    {8, "CCD especificado já foi re-impresso."},
    {9, "CCD especificado já foi estornado."},
    {11, "Limite máximo de CCD’s por cupom foi excedido."},
    {14, "Envio de texto genérico para CCD ou Relatório Gerencial já fechado."},
};

// The texts of classes 8 and 9 begin with a space, and it is kept. The shown message then has that
// space right after the blank line that follows the heading.
const CodeText kClass8[] = {
    {1, " Redução Z pendente ou já realizada na data."},
};

const CodeText kClass9[] = {
    {5, " Não foi localizado o número de série na MF."},
    {7, " Não foi localizado na MF o Símbolo da moeda."},
    {9, " Não foi localizado na MF o CNPJ/ IE ou IM do usuário."},
    {10, " Versão do Software básico inválida."},
};

const CodeText kClass13[] = {
    {1, "Qualquer alteração do relógio não permitida."},
    {2, "Entrada ou saída de verão não permitida."},
    {3, "Relógio com data/hora anterior ao último documento gravado na MFD."},
};

const CodeText kClass14[] = {
    {1, "Índice de alíquota de ICMS já existente."},
    {2, "Índice de alíquota de ISSQN já existente."},
    {3, "Índice de ISSQN não permitido."},
    {4, "Índice de Meio de pagamento já existente."},
    {5, "Índice de Não Fiscal já existente."},
    {6, "Índice de relatório gerencial já existente."},
    {7, "Excedida a quantidade máxima."},
};

// Class 16 is by far the longest table. Each lookup in it is a linear scan, which is cheap at this
// size, and the entries need no particular order.
const CodeText kClass16[] = {
    {1, "Falha mecânica reportada pela bios"},
    {4, "MFD esgotada"},
    {6, "MFD em falha (não responde)"},
    {8, "MFD não inicializada"},
    {9, "MFD já inicializada"},
    {12, "Erro inicializando MFD"},
    {13, "Faltam parâmetros obrigatórios na MF"},
    {15, "Superaquecimento da cabeça térmica"},
    {16, "Dados da MT inconsistentes"},
    {19, "Data inválida"},
    {22, "Não existem dados no intervalo solicitado"},
    {25, "Senha incorreta"},
    {26, "Casas decimais para quantidade inválida"},
    {27, "Casas decimais para valor unitário inválida"},
    {28, "Tipo de reimpressão inválido (1=por Data  2=por COO)"},
    {29, "Encontrado caracter não estampável"},
    {40, "Índice inválido"},
    {41, "Índice de pagamento inválido"},
    {47, "Não pode utilizar totalizadores de entrada e saída em um mesmo CNF"},
    {51, "Parâmetro não pode ser zero ou estar em branco"},
    {56, "CNPJ inválido"},
    {57, "MF vazia"},
    {58, "Referência final inferior a referência inicial"},
    {59, "Valores aceitos são 0 ou 1 apenas"},
    {60, "Configuração permitida apenas imediatamente após a RZ"},
    {67, "Data informada na RZ não pode ser aceita"},
    {69, "Falha irrecuperável ao ajustar o relógio"},
    {70, "MF esgotada"},
    {71, "Versão do SB gravada na MF incorreta"},
    {73, "Usuário não programado"},
    {74, "Campo admite apenas valores numéricos"},
    {75, "Encontrado campo em zero"},
    {76, "Encontrado campo em branco"},
    {77, "Valor da operação não pode ser zero"},
    {82, "CF não está aberto"},
    {83, "CNF não está aberto"},
    {84, "CCD/ CCD Estorno não está aberto"},
    {85, "RG não está aberto"},
    {86, "Não existe CCD ou RG aberto"},
    {90, "Carga tributária não programada"},
    {91, "Campo do código vazio"},
    {92, "Campo de descrição vazio"},
    {93, "Valor unitário ou quantidade em zero"},
    {94, "Item ainda não foi registrado"},
    {95, "Desconto não pode ser zero"},
    {97, "Item foi cancelado"},
    {98, "Operação inibida por configuração"},
    {99, "Opção inválida"},
    {100, "Desconto supera valor bruto"},
    {101, "Desconto final resulta em zero"},
    {102, "Valor bruto resulta em zero"},
    {103, "Overflow no valor do item"},
    {104, "Overflow no valor do desconto"},
    {105, "Overflow no valor do documento"},
    {107, "Ítem não teve desconto"},
    {108, "Ítem com desconto"},
    {109, "Utilizado quantidade com mais de 2 decimais"},
    {110, "Utilizado valor unitário com mais de 2 decimais"},
    {111, "Quantidade a cancelar deve ser inferior à vendida"},
    {113, "Subtotal não teve desconto"},
    {114, "Não em estado de totalização"},
    {115, "Não em estado de venda ou totalização"},
    {116, "Permitido apenas 1 desconto e 1 acréscimo"},
    {117, "Desconto supera subtotal"},
    {118, "Pagamento não programado"},
    {119, "Não em estado de pagamento ou totalização"},
    {126, "Cancelamento não foi possível"},
    {127, "Informação sobre o pagamento não mais disponível"},
    {128, "Foram emididos CCDs relativos a este pagamento"},
    {129, "RG não programado"},
    {130, "Totalizador Não-Fiscal não programado"},
    {131, "Segunda via não disponível"},
    {132, "Já emitiu segunda via"},
    {138, "Totalizador de Sangria e Suprimento inibidos neste CNF"},
    {140, "Relógio está travado"},
    {141, "Usuário sem CNPJ"},
    {142, "Usuário sem IM"},
    {143, "Nova configuração igual a atual"},
    {146, "Documento especificado não foi encontrado"},
    {149, "Século inválido"},
    {150, "Usuário já programado"},
    {151, "Pagamento já programado"},
    {152, "Totalizador Não-Fiscal já programado"},
    {153, "RG já programado"},
    {155, "Atingiu limite de totalizadores de cada tipo"},
    {157, "MFD em falha"},
    {158, "Razão Social excede 40 caracteres"},
    {159, "Nome Fantasia excede 40 caracteres"},
    {160, "Endereço excede 120 caracteres"},
    {166, "Efetivado igual ao estornado"},
    {167, "Este símbolo da moeda já está programado"},
    {176, "Informação programada é a mesma da atual"},
    {177, "Utilize índice de 1 a 5"},
    {178, "Tamanho da imagem inválido"},
    {179, "Última data gravada a mais de 1 mês"},
    {180, "Atingido o limite de documentos autorizados"},
    {184, "Opção deve ser T ou A"},
    {185, "Unidade de medida não encontrada"},
    {194, "Seleção inválida"},
    {196, "Caracter hexadecimal inválido. Deve ser de 0 a 9 ou A a F"},
    {197, "Chave não carregada"},
    {198, "Chave inválda"},
    {199, "IE inválida"},
    {200, "IM inválida"},
    {201, "Não é possível alterar dados"},
    {202, "CPF ou CPNJ inválido"},
    {203, "Já foram carregadas 5 chaves públicas do Fisco. Não há espaço para mais"},
    {204, "Validade do comando expirada"},
    {205, "Comando não permitido"},
    {206, "A execução deste comando precisa ser liberada pela senha de entrada em MIL"},
    {207,
     "Está se tentando enviar um bloco do SB (ou FW da MFD), sem ter iniciado o processo de atualização"},
    {208, "A Assinatura Digital do novo SB enviado não é válida"},
    {209, "Falha na atualização do FW da MFD"},
    {210, "Não conseguiu baixar nova versão de SB do servidor"},
    {211, "Modo transporte não suportado"},
    {212, "Parâmetros do usuário só podem ser alterados 1 vez"},
};

// Class 17 has texts only for codes 200 and 201. Any other code of this class, such as 5, shows
// "<< Erro Interno >>", a blank line and then "Erro 5".
const CodeText kClass17[] = {
    {200, "Erro interno. Alocação dinâmica de memória falhou (ssl)"},
    {201, "Erro interno. Alocação dinâmica de memória falhou (mem)"},
};

// The catalogue that ErrorText walks, matched on cls with the first match winning. Classes 10, 11,
// 12 and 15 have headings but no code tables. Classes 0 and 255 have no entry at all, so they fall
// through to the generic message.
const ClassEntry kClasses[] = {
    {1, "<< Comando Inválido >>", kClass1, sizeof(kClass1) / sizeof(kClass1[0])},
    {2, "<< Erro em parâmetro do comando >>", kClass2, sizeof(kClass2) / sizeof(kClass2[0])},
    {3, "<< Overflow de capacidade >>", kClass3, sizeof(kClass3) / sizeof(kClass3[0])},
    {4, "<< Erro de contexto >>", kClass4, sizeof(kClass4) / sizeof(kClass4[0])},
    {5, "<<Erro em Cupom Fiscal >>", kClass5, sizeof(kClass5) / sizeof(kClass5[0])},
    {6, "<< Erro em Comprovante Não Fiscal >>", kClass6, sizeof(kClass6) / sizeof(kClass6[0])},
    {7, "<<Erro em Relatório Gerencial ou CCD >>", kClass7, sizeof(kClass7) / sizeof(kClass7[0])},
    {8, "<< Erro em Redução Z >>", kClass8, sizeof(kClass8) / sizeof(kClass8[0])},
    {9, "<< Integridade >>", kClass9, sizeof(kClass9) / sizeof(kClass9[0])},
    {10, "<< Cheque/CMC-7 >>", nullptr, 0},
    {11, "<< Autenticação >>", nullptr, 0},
    {12, "<< Sem Papel >>", nullptr, 0},
    {13, "<< Relógio >>", kClass13, sizeof(kClass13) / sizeof(kClass13[0])},
    {14, "<< Programação >>", kClass14, sizeof(kClass14) / sizeof(kClass14[0])},
    {15, "<< Protocolo >>", nullptr, 0},
    {16, "<< Erro ECF>>", kClass16, sizeof(kClass16) / sizeof(kClass16[0])},
    {17, "<< Erro Interno >>", kClass17, sizeof(kClass17) / sizeof(kClass17[0])},
};

// The classes that show their heading alone for the codes 0 and 1 (11: only 0).
bool HeadingAlone(int cls, unsigned code) {
  // Decides whether a code in a table-less class shows its heading with nothing after it. For
  // example, class 12 code 1 gives just "<< Sem Papel >>", but class 12 code 3 gives the heading
  // plus "Erro 3". Class 11 code 1 is not alone, so it shows "Erro 1".
  switch (cls) {
    case 10:
    case 12:
    case 15: return code == 0 || code == 1;
    case 11: return code == 0;
    default: return false;
  }
}

}  // namespace

// Builds the text in three stages: the two station replies of class 255, then the class catalogue,
// then a generic text that names the raw class and code. The result uses CR LF line breaks, with a
// blank line between the heading and the detail.
vcl::AnsiString ErrorText(int cls, unsigned code) {
  // Class 0 and the station's other codes have no text of their own: they
  // fall to the last rule below, which names the class and the code, so no
  // message box is ever empty.
  if (cls == 255) {
    // Only codes 1 and 2 of class 255 have their own text. Class 255 code 3, for example, goes on
    // to the catalogue, finds no class 255, and ends as "<< Erro >>" followed by "Cat: 255" and
    // "Ret: 3".
    if (code == 1) return "Resposta inválida!";
    if (code == 2) return "ECF não respondeu";
  }
  // The class table is searched in order, and only the first entry with a matching class is used.
  // The loop returns from inside, so it never moves on to a later entry.
  for (const ClassEntry& e : kClasses) {
    if (e.cls != cls) continue;
    vcl::AnsiString text = e.heading;
    // This check comes before the code table. So if one of these classes were given a table, codes
    // 0 and 1 (code 0 only for class 11) would still show the heading alone.
    if (HeadingAlone(cls, code)) return text;
    for (std::size_t i = 0; i < e.count; ++i)
      if (e.codes[i].code == code) return text + "\r\n\r\n" + e.codes[i].text;
    // A known class with an unknown code still leads with its heading. For example, class 2 code 3
    // gives "<< Erro em parâmetro do comando >>", a blank line, then "Erro 3".
    return text + "\r\n\r\nErro " + std::to_string(code);
  }
  // Reached for any class not in the catalogue. For example, class 0 code 5 gives "<< Erro >>", a
  // blank line, "Cat: 0" and then "Ret: 5" on the next line.
  return "<< Erro >>\r\n\r\nCat: " + std::to_string(cls) + "\r\nRet: " + std::to_string(code);
}

// False for class 0 with any code and for class 255 with code 0; true for everything else,
// including classes missing from the catalogue such as 18. It does not consult the tables, and
// ErrorText still returns a text for the cases it rejects.
bool ErrorHasReason(int cls, unsigned code) { return cls != 0 && !(cls == 255 && code == 0); }

// Counts the per-code texts across all tables. Heading-only classes add 0, and the two station
// texts of class 255 are not counted. A text repeated under two classes, such as code 1 of classes
// 5 and 6, counts once for each class.
int ErrorCatalogueSize() {
  int n = 0;
  // count holds the table length worked out from sizeof, or 0 for classes without a table, so the
  // total follows the arrays above without being updated by hand.
  for (const ClassEntry& e : kClasses) n += static_cast<int>(e.count);
  return n;
}
