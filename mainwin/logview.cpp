#include "mainwin/logview.h"

using namespace vcl;

void TVistaLog::AddLine(const AnsiString& line, int cls, bool colour) {
  re_->SetSelStart(re_->GetTextLen());
  re_->SetSelLength(0);
  if (re_->GetTextLen() > 0) re_->SetSelText("\r\n");
  TTextAttributes* a = re_->SelAttributes();
  if (colour) {
    TLogRgb c = LogClassColor(cls);
    a->SetColor(RGB(c.r, c.g, c.b));
    a->SetStyle(fsBold);
    re_->SetSelText(line.substr(0, kLogBoldChars));
    a->SetStyle(0);
    if (line.size() > size_t(kLogBoldChars)) re_->SetSelText(line.substr(kLogBoldChars));
  } else {
    a->SetColor(clBlack);
    a->SetStyle(0);
    re_->SetSelText(line);
  }
  re_->ScrollToCaret();
}

void TVistaLog::SetBlack() {
  re_->SelAttributes()->SetColor(clBlack);
  re_->DefAttributes()->SetColor(clBlack);
}
