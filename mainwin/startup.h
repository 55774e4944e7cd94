// Start-up of the station: the application's title and every window of the
// program, created in the program's fixed order.
#pragma once

// Connects the device link's message pump and plain box to the window layer.
void LigaCamadaJanelas();
// Creates every form in order (the first, the main window, is the main form).
// A form whose part has not registered it is left out and traced.
void CriaFormularios();
// The whole program: initialise, create the forms, run; an exception that
// escapes is shown in the exception box ("Core Error" when it is not an
// Exception of the class library). Returns the exit code.
int ExecutaEstacao();
