// The exchange layer's window with nothing to show, for the layer run
// without one (its benchmark, the tests of its reading on a scripted
// clock): the boxes are kept, to tell what went wrong.
#pragma once
#include "mainwin/exchange.h"

class TBareExchangeWindow : public TExchangeWindow {
public:
  explicit TBareExchangeWindow(TExchangeLink& link) : link_(link) {}
  TExchangeLink* ExchangeLink() override { return &link_; }
  void ShowCmdPictures(int, int) override {}
  void ShowCmdVisible(bool) override {}
  void ShowCancelLabel(bool) override {}
  void RepaintCmdPictures() override {}
  int FileFrameWidth() const override { return 0; }
  void ShowFileStatus(const vcl::AnsiString&, bool, int) override {}
  void PlainBox(const vcl::AnsiString& text) override { boxes += text + "\n"; }
  void ProgramBox(const vcl::AnsiString& title, const vcl::AnsiString& text) override {
    boxes += title + ": " + text + "\n";
  }
  void AtualizaStatus() override {}
  vcl::AnsiString boxes;

private:
  TExchangeLink& link_;
};
