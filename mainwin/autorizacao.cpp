/*
 * Defines the hooks the online page module sets, and GetAD's call through the first.
 */
#include "mainwin/autorizacao.h"

TGetAD GetADOnline;
TMostraContribuinte MostraContribuinte;

int GetAD(uint8_t comando, const uint8_t dados[kDadosAutorizacao], vcl::AnsiString& autorizacao) {
  return GetADOnline ? GetADOnline(comando, dados, autorizacao) : 1;
}
