// The program's icon and the fiscal test window's own icon, drawn here so the
// program carries no picture files.
#pragma once

#include "vcl/imaging.h"

// Edge of both icons in pixels; the window layer scales them for the title
// bar and the task list.
constexpr int kIconSize = 32;

// A printer with a receipt strip on a blue tile.
void DrawProgramIcon(vcl::TBitmap* bmp);
// The same printer on a green tile with a check mark: the fiscal printer's test.
void DrawFiscalIcon(vcl::TBitmap* bmp);

// Gives the application the program's icon (shown by every window without an
// icon of its own and by the message boxes).
void SetProgramIcon();
