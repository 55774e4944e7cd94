// Start-up of the station: the application's title and every window and
// page module of the program, listed here in the program's fixed order. A
// new page module is its own files plus one line in this list.
#pragma once
#include "vcl/forms.h"

// Connects the device link's message pump and plain box to the window layer.
void LigaCamadaJanelas();
// Creates every form in order (the first, the main window, is the main form)
// and the main window's page modules.
void CriaFormularios();
// The whole program: initialise, create the forms, run; an exception that
// escapes is shown in the exception box ("Core Error" when it is not an
// Exception of the class library). Returns the exit code.
int ExecutaEstacao();
