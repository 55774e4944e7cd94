/*
 * Implements masked text entry. EditMaskEngine parses an edit mask into positions, each a literal
 * or an editable slot with a kind and a case rule, and keeps one value per position, 0 meaning
 * empty. It converts between that state and the shown text (empty slots as the blank character) or
 * the stored text (with or without literals), and applies typing, backspace, delete and range
 * clears. TMaskEdit wraps a QLineEdit: while a mask is set it handles keys, paste and cut itself,
 * updates the engine, then redraws the line with Show, using showing_ to tell its own changes from
 * the line edit's. On exit it checks required positions and takes the focus back if one is empty.
 */
#include "vcl/mask.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include <algorithm>

#include "vcl/qtbridge.h"

namespace vcl {

namespace {

// Works on the byte value, so characters above 0x7F are read as Windows-1252.
bool IsLetter(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  // Windows-1252 letters: the accented block and the few in 0x8A..0x9F.
  if (c >= 0xC0 && c != 0xD7 && c != 0xF7) return true;
  return c == 0x8A || c == 0x8C || c == 0x8E || c == 0x9A || c == 0x9C || c == 0x9E || c == 0x9F ||
         c == 0xAA || c == 0xBA;
}
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// The mask characters that make an editable position; any other character becomes a literal.
bool IsMaskChar(char c) {
  switch (c) {
    case '0':
    case '9':
    case '#':
    case 'L':
    case 'l':
    case 'A':
    case 'a':
    case 'C':
    case 'c': return true;
    default: return false;
  }
}

}  // namespace

// Parses the mask into positions. For "!99/99;1;_" it gives two digit slots, a literal '/', and
// two more digit slots, keeps literals in Text() and shows blanks as '_'. A new mask resets save_
// and blank_ to their defaults and empties every value.
void EditMaskEngine::SetEditMask(const AnsiString& m) {
  editMask_ = m;
  pos_.clear();
  save_ = true;
  blank_ = '_';
  // The mask part ends at the first ";" that is not escaped.
  size_t i = 0;
  // 0 is no case change, 1 upper case, 2 lower case; it applies to the editable positions that
  // follow.
  int caseMode = 0;
  for (; i < m.size(); ++i) {
    char c = m[i];
    if (c == ';') break;
    if (c == '\\') {
      if (i + 1 < m.size()) {
        ++i;
        // A backslash makes the next character a literal even if it is a mask character; a
        // trailing backslash adds nothing.
        pos_.push_back({0, m[i], 0});
      }
      continue;
    }
    if (c == '>') {
      if (i + 1 < m.size() && m[i + 1] == '<') {  // "<>" switches case rules off
        caseMode = 0;
        ++i;
      } else {
        caseMode = 1;
      }
      continue;
    }
    if (c == '<') {
      caseMode = 2;
      continue;
    }
    // '!' is read and dropped without making a position.
    if (c == '!') continue;
    if (IsMaskChar(c)) {
      pos_.push_back({c, 0, caseMode});
    } else if (c == '_') {
      // '_' in the mask stands for a literal space.
      pos_.push_back({0, ' ', 0});
    } else {
      pos_.push_back({0, c, 0});
    }
  }
  if (i < m.size()) {  // ";save;blank"
    ++i;
    // A save field of '0' drops the literals from Text() and any other character keeps them; an
    // empty field, as in ";;*", leaves the default.
    if (i < m.size() && m[i] != ';') {
      save_ = m[i] != '0';
      ++i;
    }
    if (i < m.size() && m[i] == ';') {
      ++i;
      // Only the first character after the second ';' becomes the blank.
      if (i < m.size()) blank_ = m[i];
    }
  }
  val_.assign(pos_.size(), 0);
}

// Literal positions have kind 0; positions out of range are not editable either.
bool EditMaskEngine::IsEditable(int p) const { return p >= 0 && p < Length() && pos_[p].kind != 0; }

bool EditMaskEngine::IsRequired(int p) const {
  if (!IsEditable(p)) return false;
  char k = pos_[p].kind;
  // Only the upper-case kinds must be filled for Validate to pass; '9', '#' and the lower-case
  // kinds may stay empty.
  return k == '0' || k == 'L' || k == 'A' || k == 'C';
}

bool EditMaskEngine::IsFilled(int p) const { return IsEditable(p) && val_[p] != 0; }

bool EditMaskEngine::Accepts(int p, char c, char& out) const {
  if (!IsEditable(p)) return false;
  unsigned char u = static_cast<unsigned char>(c);
  bool ok = false;
  switch (pos_[p].kind) {
    case '0':
    case '9': ok = IsDigit(u); break;
    case '#': ok = IsDigit(u) || c == '+' || c == '-'; break;
    case 'L':
    case 'l': ok = IsLetter(u); break;
    case 'A':
    case 'a': ok = IsLetter(u) || IsDigit(u); break;
    case 'C':
    // Any printable byte except the space is accepted, including those above 0x7F, since u is
    // unsigned.
    case 'c': ok = u >= 0x20 && c != ' '; break;
  }
  if (!ok) return false;
  out = c;
  // The case rule changes the stored character: with '>' in force a typed 'a' is stored as 'A'.
  if (pos_[p].caseMode == 1)
    out = AnsiUpperChar(c);
  else if (pos_[p].caseMode == 2)
    out = AnsiLowerCase(AnsiString(1, c))[0];
  return true;
}

// Builds each literal, each filled value, and the blank character for each empty slot, so the
// result always has Length() characters.
AnsiString EditMaskEngine::EditText() const {
  AnsiString s;
  s.reserve(pos_.size());
  for (int p = 0; p < Length(); ++p) {
    if (pos_[p].kind == 0)
      s += pos_[p].literal;
    else
      s += val_[p] ? val_[p] : blank_;
  }
  return s;
}

void EditMaskEngine::SetEditText(const AnsiString& s) {
  for (int p = 0; p < Length(); ++p) {
    if (pos_[p].kind == 0) continue;
    char out = 0;
    val_[p] = 0;
    // Positional: character p of s goes to position p; the blank character or a refused one leaves
    // it empty, and characters at literal positions are ignored.
    if (p < int(s.size()) && s[p] != blank_ && Accepts(p, s[p], out)) val_[p] = out;
  }
}

AnsiString EditMaskEngine::Text() const {
  AnsiString s;
  // With save_ the text has Length() characters, with empty slots as spaces.
  if (save_) {
    for (int p = 0; p < Length(); ++p) {
      if (pos_[p].kind == 0)
        s += pos_[p].literal;
      else
        s += val_[p] ? val_[p] : ' ';
    }
    return s;
  }
  // Without save_ only editable values are kept, up to the last filled one: for "99/99;0" with 1
  // and 2 typed the result is "12", and an empty slot before a filled one becomes a space.
  int last = -1;
  for (int p = 0; p < Length(); ++p)
    if (val_[p]) last = p;
  for (int p = 0; p <= last; ++p)
    if (pos_[p].kind != 0) s += val_[p] ? val_[p] : ' ';
  return s;
}

void EditMaskEngine::SetText(const AnsiString& s) {
  // Clearing first leaves positions past the end of s empty.
  Clear();
  if (save_) {  // the text carries the literals: one character per position
    for (int p = 0; p < Length() && p < int(s.size()); ++p) {
      char out = 0;
      if (pos_[p].kind != 0 && Accepts(p, s[p], out)) val_[p] = out;
    }
    return;
  }
  size_t i = 0;
  // Without literals each character of s goes to the next editable position; a refused character
  // leaves that position empty and is still used up.
  for (int p = 0; p < Length() && i < s.size(); ++p) {
    if (pos_[p].kind == 0) continue;
    char out = 0;
    if (Accepts(p, s[i], out)) val_[p] = out;
    ++i;
  }
}

void EditMaskEngine::Clear() { val_.assign(pos_.size(), 0); }

// Reports the first required empty position, where TMaskEdit puts the caret.
bool EditMaskEngine::Validate(int* firstMissing) const {
  for (int p = 0; p < Length(); ++p) {
    if (IsRequired(p) && !val_[p]) {
      if (firstMissing) *firstMissing = p;
      return false;
    }
  }
  return true;
}

bool EditMaskEngine::HasRequired() const {
  for (int p = 0; p < Length(); ++p)
    if (IsRequired(p)) return true;
  return false;
}

// Returns Length() when no editable position is at or after p.
int EditMaskEngine::NextEditable(int p) const {
  if (p < 0) p = 0;
  while (p < Length() && pos_[p].kind == 0) ++p;
  return p;
}

// Returns -1 when no editable position is at or before p.
int EditMaskEngine::PrevEditable(int p) const {
  if (p >= Length()) p = Length() - 1;
  while (p >= 0 && pos_[p].kind == 0) --p;
  return p;
}

bool EditMaskEngine::TypeChar(int& caret, char c) {
  if (caret < 0) caret = 0;
  // Typing the literal that stands at the caret steps over it.
  if (caret < Length() && pos_[caret].kind == 0 && pos_[caret].literal == c) {
    ++caret;
    return true;
  }
  // Otherwise literals before the next slot are skipped: typing '5' at caret 2 fills position 3.
  int p = NextEditable(caret);
  if (p >= Length()) return false;
  char out = 0;
  if (!Accepts(p, c, out)) return false;
  val_[p] = out;
  // The caret goes past the new value and then past any literals that follow; after the last slot
  // it rests at p + 1.
  caret = p + 1;
  int n = NextEditable(caret);
  if (n < Length()) caret = n;
  return true;
}

void EditMaskEngine::ClearRange(int start, int len) {
  // Only editable positions in [start, start + len) are emptied; literals stay.
  for (int p = std::max(0, start); p < start + len && p < Length(); ++p)
    if (pos_[p].kind != 0) val_[p] = 0;
}

void EditMaskEngine::Backspace(int& caret, int selLen) {
  // With a selection the range is emptied and the caret stays at its start.
  if (selLen > 0) {
    ClearRange(caret, selLen);
    return;
  }
  // Empties the nearest editable position before the caret and puts the caret on it; at the start
  // nothing happens.
  int p = PrevEditable(caret - 1);
  if (p < 0) return;
  val_[p] = 0;
  caret = p;
}

void EditMaskEngine::DeleteKey(int& caret, int selLen) {
  if (selLen > 0) {
    ClearRange(caret, selLen);
    return;
  }
  // Empties the slot at or after the caret without moving it.
  int p = NextEditable(caret);
  if (p < Length()) val_[p] = 0;
}

void EditMaskEngine::TypeText(int& caret, const AnsiString& s) {
  // A refused character is skipped and the rest are still typed.
  for (char c : s) TypeChar(caret, c);
}

}  // namespace vcl

// ======================= TMaskEdit =======================

namespace vcl {

namespace {
QLineEdit* Line(const TMaskEdit* e) { return static_cast<QLineEdit*>(e->Widget()); }
bool IsControlChar(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }
}  // namespace

TMaskEdit::TMaskEdit(TComponent* AOwner, TWinControl* AParent) : TCustomEdit(AOwner, AParent, NoLineEdit{}) {
  auto* w = new QLineEdit();
  w->setContextMenuPolicy(Qt::NoContextMenu);  // paste goes through the typing rules
  // Drag and drop are turned off so dropped text cannot skip the typing rules either.
  w->setDragEnabled(false);
  w->setAcceptDrops(false);
  // Edits the line edit makes by itself (backspace without a mask...).
  QObject::connect(w, &QLineEdit::textEdited, w, [this](const QString& t) {
    // Changes made by Show or by the setters are not user edits.
    if (showing_) return;
    if (engine_.IsMasked()) {
      // Not expected (every key is taken above); keep the engine as the truth.
      int caret = Line(this)->cursorPosition();
      // Reading the line back position by position makes the engine and the line agree again.
      engine_.SetEditText(FromQ(t));
      Show(caret);
    }
    modified_ = true;
    TextChanged();
  });
  AttachWidget(w);
  SetBounds(Left(), Top(), 121, 21);
}

TMaskEdit::~TMaskEdit() {
  // Drops the line edit's connections so the textEdited handler, which uses this, no longer runs.
  if (Widget()) Widget()->disconnect();
}

void TMaskEdit::Show(int caret, int selLen) {
  QLineEdit* w = Line(this);
  if (!w) return;
  showing_ = true;
  QString t = ToQ(engine_.EditText());
  if (w->text() != t) w->setText(t);
  // The caret is kept within the text, and a selection is cut off at its end.
  caret = std::clamp(caret, 0, int(t.size()));
  if (selLen > 0)
    w->setSelection(caret, std::min(selLen, int(t.size()) - caret));
  else
    w->setCursorPosition(caret);
  showing_ = false;
}

void TMaskEdit::SetEditMask(const AnsiString& m) {
  if (m == engine_.EditMask()) return;
  const AnsiString before = EditText();
  // Text() is taken under the old mask and put back under the new one, so the entered values
  // survive a change of literals.
  const AnsiString keep = Text();
  engine_.SetEditMask(m);
  showing_ = true;
  if (engine_.IsMasked()) {
    engine_.SetText(keep);
    Show(0);
  } else {
    // Without a mask the stored text is shown as it stands.
    Line(this)->setText(ToQ(keep));
  }
  showing_ = false;
  modified_ = false;
  // OnChange fires only when the shown text differs.
  if (EditText() != before) TextChanged();
}

AnsiString TMaskEdit::EditText() const {
  if (engine_.IsMasked()) return engine_.EditText();
  return FromQ(Line(this)->text());
}

void TMaskEdit::SetEditText(const AnsiString& s) {
  const AnsiString before = EditText();
  if (engine_.IsMasked()) {
    engine_.SetEditText(s);
    Show(0);
  } else {
    showing_ = true;
    Line(this)->setText(ToQ(s));
    showing_ = false;
    ShowStart();
  }
  modified_ = false;
  if (EditText() != before) TextChanged();
}

AnsiString TMaskEdit::DoGetText() const {
  // With a mask, Text is the engine's stored form, with or without literals as the mask says.
  if (engine_.IsMasked()) return engine_.Text();
  return FromQ(Line(this)->text());
}

void TMaskEdit::DoSetText(const AnsiString& s) {
  if (engine_.IsMasked()) {
    engine_.SetText(s);
    Show(0);
  } else {
    showing_ = true;
    Line(this)->setText(ToQ(s));  // kept whole: MaxLength limits typing only
    showing_ = false;
    ShowStart();
  }
  modified_ = false;
}

void TMaskEdit::TextChanged() {
  if (OnChange) Dispatch(this, [this] { OnChange(this); });
}

void TMaskEdit::ValidateEdit() {
  int missing = -1;
  if (!engine_.IsMasked() || engine_.Validate(&missing)) return;
  // The caret goes to the first empty required position before the error.
  Show(missing);
  throw EDBEditError("Valor inválido para a máscara");
}

bool TMaskEdit::ReadOnly() const { return Line(this)->isReadOnly(); }
void TMaskEdit::SetReadOnly(bool v) { Line(this)->setReadOnly(v); }

int TMaskEdit::SelStart() const {
  QLineEdit* w = Line(this);
  // With a selection the start is its left end rather than the caret.
  return w->hasSelectedText() ? w->selectionStart() : w->cursorPosition();
}

void TMaskEdit::SetSelStart(int v) {
  QLineEdit* w = Line(this);
  w->setCursorPosition(std::clamp(v, 0, int(w->text().size())));
}

int TMaskEdit::SelLength() const {
  QLineEdit* w = Line(this);
  return w->hasSelectedText() ? int(w->selectedText().size()) : 0;
}

void TMaskEdit::SetSelLength(int v) {
  QLineEdit* w = Line(this);
  int start = SelStart();
  // The length is limited to what lies after the start; zero or less leaves just the caret.
  int len = std::clamp(v, 0, int(w->text().size()) - start);
  if (len > 0)
    w->setSelection(start, len);
  else
    w->setCursorPosition(start);
}

AnsiString TMaskEdit::SelText() const { return FromQ(Line(this)->selectedText()); }

void TMaskEdit::SetSelText(const AnsiString& s) {
  const AnsiString before = EditText();
  if (engine_.IsMasked()) {
    int caret = SelStart();
    // The selection is emptied, then s is typed from its start through the mask rules.
    engine_.ClearRange(caret, SelLength());
    engine_.TypeText(caret, s);
    Show(caret);
  } else {
    showing_ = true;
    Line(this)->insert(ToQ(s));
    showing_ = false;
  }
  if (EditText() != before) TextChanged();
}

void TMaskEdit::SelectAll() { Line(this)->selectAll(); }

void TMaskEdit::UserEdited(const AnsiString& before) {
  if (EditText() == before) return;
  modified_ = true;
  TextChanged();
}

void TMaskEdit::InsertTyped(const AnsiString& s0) {
  if (ReadOnly()) return;
  AnsiString s = ApplyCharCase(s0);
  const AnsiString before = EditText();
  if (engine_.IsMasked()) {
    // A key the mask refuses changes nothing, not even the selection.
    EditMaskEngine trial = engine_;
    int caret = SelStart();
    int sel = SelLength();
    if (sel > 0) trial.ClearRange(caret, sel);
    bool any = false;
    // TypeChar comes first in the expression so every character is typed even after one has been
    // taken.
    for (char c : s) any = trial.TypeChar(caret, c) || any;
    if (!any) return;
    engine_ = trial;
    Show(caret);
  } else {
    QLineEdit* w = Line(this);
    QString cur = w->text();
    int start = SelStart();
    int sel = SelLength();
    // With MaxLength set, room is what remains once the selection is removed: MaxLength 5, 4
    // characters and 1 selected leave 2. Without it all of s fits.
    int room = maxLength_ > 0 ? maxLength_ - (int(cur.size()) - sel) : int(s.size());
    if (room <= 0) return;
    if (int(s.size()) > room) s.resize(size_t(room));
    QString next = cur.left(start) + ToQ(s) + cur.mid(start + sel);
    showing_ = true;
    w->setText(next);
    w->setCursorPosition(start + int(s.size()));
    showing_ = false;
  }
  UserEdited(before);
}

bool TMaskEdit::KeyDownFilter(uint16_t& vk, TShiftState shift) {
  if (TWinControl::KeyDownFilter(vk, shift)) return true;
  if (!engine_.IsMasked()) return false;
  const bool ctrl = shift & ssCtrl;
  if (vk == VK_BACK) {
    // Taken here whatever text the key event carries; OnKeyPress still sees #8.
    char k = 8;
    if (TWinControl::KeyPressFilter(k)) return true;
    if (ReadOnly()) return true;
    const AnsiString before = EditText();
    int caret = SelStart();
    engine_.Backspace(caret, SelLength());
    Show(caret);
    UserEdited(before);
    return true;
  }
  // Shift+Delete is left for the cut branch below.
  if (vk == VK_DELETE && !(shift & ssShift)) {
    if (ReadOnly()) return true;
    const AnsiString before = EditText();
    int caret = SelStart();
    engine_.DeleteKey(caret, SelLength());
    Show(caret);
    UserEdited(before);
    return true;
  }
  // Undo/redo of the line edit would bypass the mask.
  if (ctrl && (vk == 'Z' || vk == 'Y')) return true;
  if ((ctrl && vk == 'V') || ((shift & ssShift) && vk == VK_INSERT)) {
    InsertTyped(FromQ(QApplication::clipboard()->text()));
    return true;
  }
  // Cut copies the selection even when read-only, and empties it only when editing is allowed.
  if ((ctrl && vk == 'X') || ((shift & ssShift) && vk == VK_DELETE)) {
    if (SelLength() > 0) {
      QApplication::clipboard()->setText(Line(this)->selectedText());
      if (!ReadOnly()) {
        const AnsiString before = EditText();
        int caret = SelStart();
        engine_.ClearRange(caret, SelLength());
        Show(caret);
        UserEdited(before);
      }
    }
    return true;
  }
  return false;
}

bool TMaskEdit::KeyPressFilter(char& key) {
  // The program's OnKeyPress sees the key first; Key = 0 swallows it.
  if (TWinControl::KeyPressFilter(key)) return true;
  if (key == 27) {
    // Escape abandons the user's changes (then the form may use it).
    if (engine_.IsMasked() && modified_) {
      const AnsiString before = EditText();
      engine_.SetEditText(enterText_);
      Show(0);
      modified_ = false;
      if (EditText() != before) TextChanged();
      return true;
    }
    return false;
  }
  // Enter goes on unhandled.
  if (key == 13) return false;
  if (key == 0x16) {  // Ctrl+V: through the typing rules
    InsertTyped(FromQ(QApplication::clipboard()->text()));
    return true;
  }
  // Other control characters go on unhandled; every printable key is typed through the mask.
  if (IsControlChar(key)) return false;
  InsertTyped(AnsiString(1, key));
  return true;
}

void TMaskEdit::DoEnter() {
  if (refocusing_) return;  // back after a refused exit: the same visit goes on
  // The text shown on entry is what Escape goes back to.
  enterText_ = EditText();
  TCustomEdit::DoEnter();
}

void TMaskEdit::DoExit() {
  int missing = -1;
  // Only a changed masked entry with an empty required position refuses the exit.
  if (engine_.IsMasked() && modified_ && !engine_.Validate(&missing)) {
    // The entry takes the focus back (the control that was to get it sees no
    // OnEnter), then the error goes to the application, once per attempt to
    // leave (one user action may report the focus change twice).
    Show(missing);
    refocusing_ = true;
    if (QWidget* w = InputWidget()) w->setFocus(Qt::OtherFocusReason);
    if (TForm* f = ParentForm(); f && f->ActiveControl() != this) f->SetActiveControl(this);
    refocusing_ = false;
    // A second report of the same attempt only takes the focus back and raises no second error.
    if (refused_) return;
    refused_ = true;
    if (QWidget* w = Widget()) {
      QPointer<QWidget> guard(w);
      // refused_ is cleared on the next pass of the event loop, and only if the widget still
      // exists, so the next attempt to leave reports again.
      QTimer::singleShot(0, w, [this, guard] {
        if (guard) refused_ = false;
      });
    }
    Dispatch(this, [] { throw EDBEditError("Valor inválido para a máscara"); });
    return;
  }
  TCustomEdit::DoExit();
}

}  // namespace vcl
