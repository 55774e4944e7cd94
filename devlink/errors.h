// The printer's error vocabulary: class and code to the text shown to the user.
#pragma once
#include "vcl/sysutils.h"

// Class 0: no error; class 255: errors the station finds itself (1 invalid
// answer, 2 no answer); 1..17: printer classes; anything else a generic text.
vcl::AnsiString ErrorText(int cls, unsigned code);

// Whether class and code name a reason: not class 0, nor 255 with code 0
// (the link's mark that nothing went wrong), whose texts say nothing.
bool ErrorHasReason(int cls, unsigned code);

// Number of code texts the printer classes list.
int ErrorCatalogueSize();
