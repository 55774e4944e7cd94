// The two communication-log views of the log panel (ASCII and HEX), as the
// link's log writes to them.
#pragma once
#include "devlink/clog.h"
#include "vcl/memo.h"

class TVistaLog : public TCLogView {
public:
  explicit TVistaLog(vcl::TRichEdit* re) : re_(re) {}
  // Appends the line (its class colour and bold start when colour is on) and
  // keeps the newest line in view without taking the focus.
  void AddLine(const vcl::AnsiString& line, int cls, bool colour) override;
  void SetBlack() override;

private:
  vcl::TRichEdit* re_;
};
