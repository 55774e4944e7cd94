// What the online side lends the configuration pages: the online
// authorisation of the commands the printer accepts only with
// one (programming its user, entering MIL, leaving MIT): the pages that send
// such a command ask GetAD first and add the text it grants as the command's
// last parameter. The online page module provides it at its creation.
#pragma once
#include <cstdint>
#include <functional>

#include "users/store.h"
#include "vcl/sysutils.h"

constexpr int kDadosAutorizacao = 128;

// Command number, its 128 bytes of data, out the authorisation text:
// 0 granted, 1 refused or failed (the user was told), 2 cancelled without a
// word (the login dialog, or the main window's close while it waited).
using TGetAD = std::function<int(uint8_t comando, const uint8_t* dados, vcl::AnsiString& autorizacao)>;
extern TGetAD GetADOnline;

// GetADOnline, or 1 when no online module is there.
int GetAD(uint8_t comando, const uint8_t dados[kDadosAutorizacao], vcl::AnsiString& autorizacao);

// The taxpayer dialog of the local store (mode 0 the whole record, 1 only
// CNPJ and state): the modal result, the record in `usuario` after Ok. Set
// with the online page module; its callers take an unset one as Cancelar (2).
using TMostraContribuinte = std::function<int(int modo, _stUsr& usuario)>;
extern TMostraContribuinte MostraContribuinte;
