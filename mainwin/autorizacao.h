// The online authorisation of the commands the printer accepts only with
// one (programming its user, entering MIL, leaving MIT): the pages that send
// such a command ask GetAD first and add the text it grants as the command's
// last parameter. The online page module provides it at its creation.
#pragma once
#include <cstdint>
#include <functional>

#include "vcl/sysutils.h"

constexpr int kDadosAutorizacao = 128;

// Command number, its 128 bytes of data, out the authorisation text:
// 0 granted, 1 refused or failed (the user was told), 2 login cancelled.
using TGetAD = std::function<int(uint8_t comando, const uint8_t* dados, vcl::AnsiString& autorizacao)>;
extern TGetAD GetADOnline;

// GetADOnline, or 1 when no online module is there.
int GetAD(uint8_t comando, const uint8_t dados[kDadosAutorizacao], vcl::AnsiString& autorizacao);
