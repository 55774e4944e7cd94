// The window side of the store owner: its creation at start-up (with the
// platform's box when the store cannot be used), the import of the station
// identity from ecfstation.ini, and the online connection test.
#pragma once
#include <functional>

#include "users/store.h"

namespace vcl {
class TForm;
}

// The main program's message box (owner, title, text, flags) -> modal result.
// Until that box is part of the build it defaults to the platform's message
// box with the same title and text; the main program points it at its own.
using TMostraMsgFn = std::function<int(vcl::TForm* owner, const vcl::AnsiString& titulo,
                                       const vcl::AnsiString& msg, int flags)>;
extern TMostraMsgFn UsersMostraMsg;

// The online connection test of the online-service window (its reply text,
// rearranged; raises on failure). Set by the online module; unset, the test
// fails with "Falha!".
extern std::function<vcl::AnsiString(vcl::TForm* owner)> UsersConTestOnline;

// Start-up: makes fmAutCad (owned by the application). When the store cannot
// be opened or made, shows "Erro ao carregar VXQRV.dat.\r\nImpossível
// continuar!" in the platform's box (caption: the application title) and
// tells the application to terminate. Otherwise imports the identity given
// in ecfstation.ini and shows, in one box, any setting that was refused.
void CriaFmAutCad();
