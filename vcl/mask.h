// The edit-mask rules of TMaskEdit as plain logic, so they can be tested
// without a window. A mask is "mask;save-literals;blank" in the VCL notation:
//   0 required digit    9 optional digit     # optional digit or sign
//   L required letter   l optional letter    A/a letter or digit
//   C required any      c optional any       > upper case  < lower case  <> none
//   \ next character is literal   _ a literal blank   ! accepted, no effect
// "/" and ":" are the pt-BR separators, so they stay literal "/" and ":".
// Every other character is a literal shown in place.
#pragma once
#include "vcl/stdctrls.h"

namespace vcl {

class EditMaskEngine {
public:
  // Parses an edit mask; an empty mask means "no mask" (IsMasked() false).
  void SetEditMask(const AnsiString& editMask);
  const AnsiString& EditMask() const { return editMask_; }
  bool IsMasked() const { return !pos_.empty(); }
  bool SaveLiterals() const { return save_; }
  char Blank() const { return blank_; }
  int Length() const { return int(pos_.size()); }

  bool IsEditable(int p) const;
  bool IsRequired(int p) const;
  bool IsFilled(int p) const;
  // Whether c may go into position p; out receives it after the case rule.
  bool Accepts(int p, char c, char& out) const;

  // Displayed text: literals in place, unfilled positions as the blank char.
  AnsiString EditText() const;
  void SetEditText(const AnsiString& s);
  // Program text: without literals when save is 0 (unfilled positions
  // between typed ones as blanks, unfilled trailing ones left out); the
  // displayed text with blanks for unfilled positions when save is 1.
  AnsiString Text() const;
  void SetText(const AnsiString& s);
  void Clear();

  // Every required position filled? firstMissing gets the first one that is not.
  bool Validate(int* firstMissing = nullptr) const;
  bool HasRequired() const;

  // ---- editing in overwrite mode (positions are display positions) ----
  int NextEditable(int p) const;  // first editable >= p, or Length()
  int PrevEditable(int p) const;  // last editable <= p, or -1
  // Puts c at the first editable position at or after caret; on success the
  // caret moves past it. A literal typed where it stands just moves on.
  bool TypeChar(int& caret, char c);
  void ClearRange(int start, int len);  // unfills the editable positions
  // Backspace / Delete: with a selection they clear it; else one position.
  void Backspace(int& caret, int selLen);
  void DeleteKey(int& caret, int selLen);
  // Pasted or typed text: characters go in order; rejected ones are dropped.
  void TypeText(int& caret, const AnsiString& s);

private:
  struct Pos {
    char kind = 0;     // 0 literal, else the mask character
    char literal = 0;  // literal character shown
    int caseMode = 0;  // 0 none, 1 upper, 2 lower
  };
  AnsiString editMask_;
  std::vector<Pos> pos_;
  std::vector<char> val_;  // 0 = unfilled
  bool save_ = true;
  char blank_ = '_';
};

// A masked edit. Without a mask it is a plain edit. With one, every key goes
// to OnKeyPress first (Key = 0 swallows it), then the mask takes it: typing
// overwrites positions, literals are skipped, characters that do not fit a
// position are refused. Text / EditText as in EditMaskEngine. OnChange runs on
// every change of the displayed text, in code too. Once the user changed the
// entry, leaving it with a required position unfilled raises EDBEditError and
// keeps the focus; Escape then restores the text it had on entering.
class TMaskEdit : public TCustomEdit {
public:
  TMaskEdit(TComponent* AOwner, TWinControl* AParent = nullptr);
  ~TMaskEdit() override;
  AnsiString EditMask() const { return engine_.EditMask(); }
  void SetEditMask(const AnsiString& m);  // keeps the typed characters where they fit
  bool IsMasked() const { return engine_.IsMasked(); }
  AnsiString EditText() const;
  void SetEditText(const AnsiString& s);
  // Throws EDBEditError when a required position is unfilled (caret moved there).
  void ValidateEdit();
  const EditMaskEngine& Engine() const { return engine_; }

  bool ReadOnly() const override;
  void SetReadOnly(bool v) override;
  int SelStart() const override;
  void SetSelStart(int v) override;
  int SelLength() const override;
  void SetSelLength(int v) override;
  AnsiString SelText() const override;
  void SetSelText(const AnsiString& s) override;
  void SelectAll() override;
  bool Modified() const override { return modified_; }
  void SetModified(bool v) override { modified_ = v; }
  // ---- layer hooks ----
  bool KeyDownFilter(uint16_t& vk, TShiftState shift) override;
  bool KeyPressFilter(char& key) override;
  void InsertTyped(const AnsiString& s) override;
  void DoEnter() override;
  void DoExit() override;

protected:
  AnsiString DoGetText() const override;
  void DoSetText(const AnsiString& s) override;
  void TextChanged() override;

private:
  void Show(int caret, int selLen = 0);  // engine -> widget
  void UserEdited(const AnsiString& before);
  EditMaskEngine engine_;
  AnsiString enterText_;
  bool modified_ = false;
  bool showing_ = false;
  bool refocusing_ = false;
  bool refused_ = false;
};

}  // namespace vcl
