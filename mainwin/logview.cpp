/*
 * Writes the link's log into a rich edit: AddLine moves the selection to the end, adds a line
 * break unless the text is empty, and inserts each run of the line with its own colour and weight;
 * SetBlack resets both the current colour and the default colour.
 */
#include "mainwin/logview.h"

using namespace vcl;

void TVistaLog::AddLine(const AnsiString& line, int cls, bool colour) {
  re_->SetSelStart(re_->GetTextLen());
  re_->SetSelLength(0);
  if (re_->GetTextLen() > 0) re_->SetSelText("\r\n");
  TTextAttributes* a = re_->SelAttributes();
  for (const TLogRun& r : LogLineRuns(line, cls, colour)) {
    a->SetColor(RGB(r.colour.r, r.colour.g, r.colour.b));
    a->SetStyle(r.bold ? TFontStyles(fsBold) : TFontStyles(0));
    re_->SetSelText(r.text);
  }
  re_->ScrollToCaret();
}

void TVistaLog::SetBlack() {
  re_->SelAttributes()->SetColor(clBlack);
  re_->DefAttributes()->SetColor(clBlack);
}
