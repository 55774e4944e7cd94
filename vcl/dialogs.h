// File dialogs. Execute() keeps the current folder as it was; under a test
// driver the driver's script answers (see vcl/testing.h).
#pragma once
#include "vcl/forms.h"

namespace vcl {

enum TOpenOption : unsigned {
  ofReadOnly = 1,
  ofOverwritePrompt = 2,
  ofHideReadOnly = 4,
  ofNoChangeDir = 8,
  ofPathMustExist = 0x800,
  ofFileMustExist = 0x1000,
  ofCreatePrompt = 0x2000,
  ofEnableSizing = 0x800000
};
using TOpenOptions = unsigned;

class TOpenDialog : public TComponent {
public:
  explicit TOpenDialog(TComponent* AOwner) : TComponent(AOwner) {}
  AnsiString FileName() const { return fileName_; }
  void SetFileName(const AnsiString& s) { fileName_ = s; }
  AnsiString InitialDir() const { return initialDir_; }
  void SetInitialDir(const AnsiString& s) { initialDir_ = s; }
  AnsiString Title() const { return title_; }
  void SetTitle(const AnsiString& s) { title_ = s; }
  // "Desc (*.x)|*.x|Other|*.y;*.z"
  AnsiString Filter() const { return filter_; }
  void SetFilter(const AnsiString& s) { filter_ = s; }
  int FilterIndex() const { return filterIndex_; }
  void SetFilterIndex(int i) { filterIndex_ = i; }
  AnsiString DefaultExt() const { return defaultExt_; }  // without the dot
  void SetDefaultExt(const AnsiString& s) { defaultExt_ = s; }
  TOpenOptions Options() const { return options_; }
  void SetOptions(TOpenOptions o) { options_ = o; }
  // True with FileName set to the chosen path; false when cancelled.
  virtual bool Execute();

protected:
  virtual AnsiString Kind() const { return "open"; }
  bool Run(bool save);
  AnsiString WithDefaultExt(const AnsiString& path) const;
  AnsiString fileName_, initialDir_, title_, filter_, defaultExt_;
  int filterIndex_ = 1;
  TOpenOptions options_ = ofHideReadOnly | ofEnableSizing;
};

class TSaveDialog : public TOpenDialog {
public:
  using TOpenDialog::TOpenDialog;
  bool Execute() override;

protected:
  AnsiString Kind() const override { return "save"; }
};

class TOpenPictureDialog : public TOpenDialog {
public:
  using TOpenDialog::TOpenDialog;

protected:
  AnsiString Kind() const override { return "picture"; }
};

}  // namespace vcl
