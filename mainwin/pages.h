// The task pages of the main window: one group box per page, shown one at a
// time by Navega for the Tag of the control that leads to it. The list gives
// each page's member name, Tag and caption; the pages' own controls are built
// beside their handlers.
#pragma once

// Lists every page as X(member, Tag, caption), so each place that expands MAINSTATION_PAGES with
// its own X gets one entry per page from this one list. Tags 1 to 15 are the top-level pages, and
// a sub-page's Tag is its parent's Tag times 100 plus its own number: 101 to 113 fall under Cupom
// Fiscal (Tag 1), and 1301 to 1306 fall under Tag 13. The Vimb pages use 2000 and 2001, and the
// options page uses 3000. Captions carry a space at each end and are not unique: 103 and 113 share
// one, as do 452 and 455, so pages must be told apart by name or Tag.
#define MAINSTATION_PAGES(X)                                                                              \
  X(gbCF, 1, " Cupom Fiscal ")                                                                            \
  X(gbCNF, 2, " Comprovante Não-Fiscal ")                                                                 \
  X(gbIntervencao, 3, " Intervenção ")                                                                    \
  X(gbConfig, 4, " Configurações ")                                                                       \
  X(gbGui, 5, " Guilhotina ")                                                                             \
  X(gbGav, 6, " Gaveta ")                                                                                 \
  X(gbRG, 7, " Relatório Gerencial ")                                                                     \
  X(gbSFT, 8, " Sangria / Fundo de Troco ")                                                               \
  X(gbRel, 9, " Relatórios / Leituras ")                                                                  \
  X(gbFW, 10, " Firmware ")                                                                               \
  X(gbVerCmd, 11, " Versão de Comandos ")                                                                 \
  X(gbReboot, 12, " Reboot ")                                                                             \
  X(gbCCD, 13, " Comprovante de Crédito ou Débito ")                                                      \
  X(gbEstorno, 14, " Estorno de Meio de Pagamento ")                                                      \
  X(gbOnline, 15, " Serviço Online ")                                                                     \
  X(gbCFAbrir, 101, " Cupom Fiscal - Abrir ")                                                             \
  X(gbCFCan, 102, " Cupom Fiscal - Cancelar ")                                                            \
  X(gbCFItemReg, 103, " Cupom Fiscal - Item - Registrar ")                                                \
  X(gbCFItemCan, 104, " Cupom Fiscal - Item - Cancelar ")                                                 \
  X(gbCFItemDA, 105, " Cupom Fiscal - Item - Desconto/Acréscimo ")                                        \
  X(gbCFItemDACancel, 106, " Cupom Fiscal - Item - Desconto/Acréscimo  - Cancelar ")                      \
  X(gbCFSubtotalDA, 107, " Cupom Fiscal - Subtotal - Desconto/Acréscimo ")                                \
  X(gbCFSubtotalDACancel, 108, " Cupom Fiscal - Subtotal - Desconto/Acréscimo  - Cancelar ")              \
  X(gbCFPagamentoPagar, 109, " Cupom Fiscal - Pagamento - Pagar ")                                        \
  X(gbCFPagamentoEncerrar, 110, " Cupom Fiscal - Pagamento - Encerrar ")                                  \
  X(gbCFIdRodape, 111, " Cupom Fiscal - Identificar Consumidor no Rodapé ")                               \
  X(gbCFCancelEmitido, 112, " Cupom Fiscal - Cancelar CF já emitido ")                                    \
  X(gbCFItemRegReg, 113, " Cupom Fiscal - Item - Registrar ")                                             \
  X(gbCNFAbrir, 201, " Comprovante Não-Fiscal - Abrir ")                                                  \
  X(gbCNFCan, 202, " Comprovante Não-Fiscal - Cancelar ")                                                 \
  X(gbCNFItemReg, 203, " Comprovante Não-Fiscal - Item - Registrar ")                                     \
  X(gbCNFItemCan, 204, " Comprovante Não-Fiscal - Item - Cancelar ")                                      \
  X(gbCNFItemDA, 205, " Comprovante Não-Fiscal - Item - Desconto/Acréscimo ")                             \
  X(gbCNFItemDACancel, 206, " Comprovante Não-Fiscal - Item - Desconto/Acréscimo  - Cancelar ")           \
  X(gbCNFSubtotalDA, 207, " Comprovante Não-Fiscal - Subtotal - Desconto/Acréscimo ")                     \
  X(gbCNFSubtotalDACancel, 208, " Comprovante Não-Fiscal - Subtotal - Desconto/Acréscimo  - Cancelar ")   \
  X(gbCNFPagamentoPagar, 209, " Comprovante Não-Fiscal - Pagamento - Pagar ")                             \
  X(gbCNFPagamentoEncerrar, 210, " Comprovante Não-Fiscal - Pagamento - Encerrar ")                       \
  X(gbCNFIdRodape, 211, " Comprovante Não-Fiscal - Identificar Consumidor no Rodapé ")                    \
  X(gbCNFCancelEmitido, 212, " Comprovante Não-Fiscal - Cancelar CNF já emitido ")                        \
  X(gbIntervencaoRTC, 301, " Intervenção Técnica - Relógio ")                                             \
  X(gbIntervencaoHVEnt, 302, " Intervenção Técnica - Relógio - Entrar em Horário de Verão ")              \
  X(gbIntervencaoHVSai, 303, " Intervenção Técnica - Relógio - Sair do Horário de Verão ")                \
  X(gbIntervencaoMILout, 304, " Intervenção - Sair de MIL ")                                              \
  X(gbConfigNav, 401, " Configurações - Configurar ")                                                     \
  X(gbConfigNS, 402, " Configurações - Configurar - Programação de ECF - Identificação ")                 \
  X(gbConfigDoc, 403, " Configurações - Configurar - No. Doc. Autorizados ")                              \
  X(gbConfigMoeda, 404, " Configurações - Configurar - Programação de ECF - S. Moeda  / Cod. GT")         \
  X(gbConfigCliche, 406, " Configurações - Configurar - Programação de Usuário - Clichê ")                \
  X(gbConfigUser, 407, " Configurações - Configurar - Programação de Usuário - CNPJ / IE / IM ")          \
  X(gbConfigLoja, 408, " Configurações - Configurar - Programação de Loja - Loja / NOS ")                 \
  X(gbConfigOperador, 409, " Configurações - Configurar - Programação de Loja - Operador ")               \
  X(gbConfigPAF, 410, " Configurações - Configurar - Programação de Loja - Identificação do Aplicativo ") \
  X(gbConfigServer, 411, " Configurações - Configurar - Programação de Loja - Online")                    \
  X(gbConfigAliq, 412, " Configurações - Configurar - Registradores - Alíquotas ")                        \
  X(gbConfigFIN, 413, " Configurações - Configurar - Registradores - F / I / N / FS / IS / NS ")          \
  X(gbConfigMPag, 414, " Configurações - Configurar - Registradores - Meios de Pagamento ")               \
  X(gbConfigTotNF, 415, " Configurações - Configurar - Registradores - Totalizadores Não-Fiscais ")       \
  X(gbConfigOpt, 416, " Configurações - Configurar - Parâmetros - Opções de Impressão ")                  \
  X(gbConfigRG, 417, " Configurações - Configurar - Parâmetros - Relatório Gerencial ")                   \
  X(gbConfigCFe, 418, " Configurações - Configurar - CF-e ")                                              \
  X(gbConfigLogo, 419, " Configurações - Configurar - Logotipo ")                                         \
  X(gbConfigLogoFile, 420, " Configurações - Configurar - Logotipo  - Selecionar")                        \
  X(gbConfigZera, 451, " Configurações - Reiniciar Parâmetros de Configuração ")                          \
  X(gbConfigProg, 452, " Configurações - Programar ECF ")                                                 \
  X(gbConfigRead, 453, " Configurações - Ler toda a configuração do ECF ")                                \
  X(gbConfigLoadECF, 454, " Configurações - Carregar configuração do ECF ")                               \
  X(gbConfigProgLoad, 455, " Configurações - Programar ECF ")                                             \
  X(gbRGAbrir, 701, " Relatório Gerencial - Abrir ")                                                      \
  X(gbRGTexto, 702, " Relatório Gerencial - Texto Livre ")                                                \
  X(gbRGFechar, 703, " Relatório Gerencial - Fechar ")                                                    \
  X(gbSFTsan, 801, " Sangria / Fundo de Troco  - Sangria ")                                               \
  X(gbSFTfun, 802, " Sangria / Fundo de Troco - Fundo de Troco ")                                         \
  X(gbRelLX, 901, " Relatórios / Leituras - Leitura X ")                                                  \
  X(gbRelRZ, 902, " Relatórios / Leituras - Redução Z ")                                                  \
  X(gbRelLMF, 903, " Relatórios / Leituras - Leitura da Memória Fiscal ")                                 \
  X(gbRelBin, 905, " Relatórios / Leituras - Exportação MF / MFD / TDM ")                                 \
  X(gbRelXML, 906, " Relatórios / Leituras - Exportação XML ")                                            \
  X(gbRelKey, 907, " Relatórios / Leituras - Chave Pública ")                                             \
  X(gbSB, 1001, " Firmware - Software Básico ")                                                           \
  X(gbMFD, 1002, " Firmware - Memória ")                                                                  \
  X(gbSen, 1003, " Firmware - Sensores ")                                                                 \
  X(gbMFDrest, 1004, " Firmware - MFD restante ")                                                         \
  X(gbCCDAbrir, 1301, " Comprovante de Crédito ou Débito - Abrir ")                                       \
  X(gbCCDTexto, 1302, " Comprovante de Crédito ou Débito - Texto Livre ")                                 \
  X(gbCCDFechar, 1303, " Comprovante de Crédito ou Débito - Fechar ")                                     \
  X(gbCCD2aVia, 1304, " Comprovante de Crédito ou Débito - 2a. Via ")                                     \
  X(gbCCDReimpressao, 1305, " Comprovante de Crédito ou Débito - Reimpressão ")                           \
  X(gbCCDEstorno, 1306, " Comprovante de Crédito ou Débito - Estorno ")                                   \
  X(gbVimbComand, 2000, " Vimb Command ")                                                                 \
  X(gbVimbCmd, 2001, " Vimb Command - Envio de Comandos ")                                                \
  X(gbOpt, 3000, " Opções ")
