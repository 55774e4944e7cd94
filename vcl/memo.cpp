/*
 * Implements TMemo on QPlainTextEdit and TRichEdit on QTextEdit, plus TTextAttributes, which reads
 * and writes rich-edit character formats. Both controls share a Lines object (DocLines) that edits
 * the Qt document directly, key filters for Enter, paste and MaxLength, and a widget subclass that
 * sends pasted or dropped text through InsertTyped. Each control keeps a quiet counter: changes
 * made in code raise it so the textChanged handler neither marks the text modified nor reports it,
 * and the code path reports the change itself afterwards. TMemo translates Qt positions to Windows
 * positions, where a line end counts two, while TRichEdit uses Qt positions as they are.
 */
#include "vcl/memo.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>

#include "vcl/qtbridge.h"

namespace vcl {

namespace {

// Custom character-format properties: the face name and colour as the program
// set them (fontconfig may draw another family; the colour must read back).
constexpr int kFaceProp = QTextFormat::UserProperty + 101;
constexpr int kColorProp = QTextFormat::UserProperty + 102;

// Qt's paragraph and line separators as "\n".
QString PlainBreaks(QString t) {
  // Each separator becomes exactly one '\n', so the length is unchanged and Qt positions still
  // index the result.
  for (QChar& c : t)
    if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) c = u'\n';
  return t;
}

// The document's text with "\n" between blocks, no-break spaces kept.
QString RawText(const QTextDocument* d) { return PlainBreaks(d->toRawText()); }

// Each '\n' becomes "\r\n", so "a\nb" (3 characters) becomes "a\r\nb" (4); the reserve allows for
// about one line end per 16 characters.
AnsiString ToCrLf(const QString& t) {
  AnsiString s = FromQ(t);
  AnsiString out;
  out.reserve(s.size() + s.size() / 16);
  for (char c : s) {
    if (c == '\n')
      out += "\r\n";
    else
      out += c;
  }
  return out;
}

// Lines of an edit, working on its document so formats around them stay.
class DocLines : public TStrings {
public:
  // `edit` runs a change of the document as the owner's own (not the user's)
  // and then reports it.
  using Edit = std::function<void(const std::function<void()>&)>;
  DocLines(std::function<QTextDocument*()> doc, std::function<AnsiString()> getText,
           std::function<void(const AnsiString&)> setText, Edit edit)
      : doc_(std::move(doc)),
        getText_(std::move(getText)),
        setText_(std::move(setText)),
        edit_(std::move(edit)) {}

  // "a\nb\n" holds three blocks, the last one empty, so Count is 2; an empty document has one
  // empty block and Count 0.
  int Count() const override {
    QTextDocument* d = doc_();
    int n = d->blockCount();
    if (n > 0 && d->lastBlock().text().isEmpty()) --n;  // a final line end opens no line
    return n;
  }
  AnsiString Get(int i) const override {
    if (i < 0 || i >= Count()) IndexError(i);
    return FromQ(doc_()->findBlockByNumber(i).text());
  }
  void Put(int i, const AnsiString& s) override {
    if (i < 0 || i >= Count()) IndexError(i);
    // The cursor selects from the start of block i to its end, so only that line's text is
    // replaced and its line break stays.
    edit_([&] {
      QTextCursor c(doc_()->findBlockByNumber(i));
      c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
      c.insertText(ToQLines(s));
    });
  }
  void Insert(int i, const AnsiString& s) override {
    // n is taken before the edit; i == n appends a line after the last one.
    const int n = Count();
    if (i < 0 || i > n) IndexError(i);
    QTextDocument* d = doc_();
    QString line = ToQLines(s);
    edit_([&] {
      // Inserting line + '\n' at the start of block i pushes the old line i down. When appending:
      // "a" becomes "a\nb\n" through the leading break, while a text already ending in a line end
      // gets its empty last block filled.
      if (i < n) {
        QTextCursor c(d->findBlockByNumber(i));
        c.insertText(line + u'\n');
      } else {
        QTextCursor c(d);
        c.movePosition(QTextCursor::End);
        if (d->lastBlock().text().isEmpty())
          c.insertText(line + u'\n');
        else
          c.insertText(u'\n' + line + u'\n');
      }
    });
  }
  void Delete(int i) override {
    if (i < 0 || i >= Count()) IndexError(i);
    // Three cases: with a following block, the selection runs to its start so the line and its
    // break go; for the last line, from the end of the previous block so the break before it goes;
    // for the only block, just its text.
    QTextBlock b = doc_()->findBlockByNumber(i);
    edit_([&] {
      QTextCursor c(b);
      if (b.next().isValid()) {
        c.setPosition(b.next().position(), QTextCursor::KeepAnchor);
      } else if (b.previous().isValid()) {
        c.setPosition(b.previous().position() + b.previous().length() - 1);
        c.setPosition(b.position() + b.length() - 1, QTextCursor::KeepAnchor);
      } else {
        c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
      }
      c.removeSelectedText();
    });
  }
  // Clear goes through the owner's SetText so it is handled like any text set in code.
  void Clear() override { setText_(""); }
  AnsiString Text() const override { return getText_(); }
  void SetText(const AnsiString& s) override { setText_(s); }

private:
  std::function<QTextDocument*()> doc_;
  std::function<AnsiString()> getText_;
  std::function<void(const AnsiString&)> setText_;
  Edit edit_;
};

// Pasted and dropped text goes through the control's typing rules.
template <class Base, class Owner>
class EditWidget : public Base {
public:
  // owner_ is not owned; the control must outlive the widget's use of it.
  explicit EditWidget(Owner* o) : owner_(o) {}

protected:
  // Paste and drop reach InsertTyped, so case and MaxLength rules apply; data without text is
  // ignored.
  void insertFromMimeData(const QMimeData* m) override {
    if (m && m->hasText()) owner_->InsertTyped(FromQLines(m->text()));
  }

private:
  Owner* owner_;
};

// Each bar is either always shown or always hidden, never shown only as needed.
void ApplyScrollBars(QAbstractScrollArea* w, TScrollStyle s) {
  bool h = s == TScrollStyle::ssHorizontal || s == TScrollStyle::ssBoth;
  bool v = s == TScrollStyle::ssVertical || s == TScrollStyle::ssBoth;
  w->setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  w->setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void ApplyBase(QWidget* w, TColor c) {
  QPalette p = w->palette();
  p.setColor(QPalette::Base, ToQColor(c));
  w->setPalette(p);
}

// What TMemo and TRichEdit share: `Edit` is the control, `Impl` its state
// (the widget `w` and the `quiet` count of changes made in code).

// The Lines object of an edit: changes run quietly and are then reported.
template <class Edit, class Impl>
std::unique_ptr<DocLines> MakeLines(Edit* e, Impl* impl) {
  // The lambdas hold raw pointers to e and impl, so the Lines object must not outlive either. The
  // quiet count around f keeps the textChanged handler silent, and LinesChanged then reports one
  // change for the whole edit.
  return std::make_unique<DocLines>([impl] { return impl->w->document(); }, [e] { return e->Text(); },
                                    [e](const AnsiString& s) { e->SetText(s); },
                                    [e, impl](const std::function<void()>& f) {
                                      impl->quiet++;
                                      f();
                                      impl->quiet--;
                                      e->LinesChanged();
                                    });
}

template <class Edit>
bool MultiLineKeyDown(Edit* e, uint16_t& vk, TShiftState shift) {
  // The base filter goes first and may consume the key.
  if (e->TWinControl::KeyDownFilter(vk, shift)) return true;
  if (vk == VK_RETURN && !e->WantReturns() && !(shift & ssCtrl)) {
    // Enter belongs to the form (its default button); the edit adds no line.
    if (TForm* f = e->ParentForm(); f && f->DialogKey(VK_RETURN)) return true;
    char k = '\r';
    e->TWinControl::KeyPressFilter(k);
    return true;
  }
  // Ctrl+V and Shift+Insert always count as handled, even when the clipboard holds no text.
  if (((shift & ssCtrl) && vk == 'V') || ((shift & ssShift) && vk == VK_INSERT)) {
    if (const QMimeData* m = QApplication::clipboard()->mimeData(); m && m->hasText())
      e->InsertTyped(FromQLines(m->text()));
    return true;
  }
  return false;
}

// `returnWidth`: the positions a typed line end takes (GetTextLen's measure).
template <class Edit>
bool MultiLineKeyPress(Edit* e, int returnWidth, char& key) {
  // original is kept to see whether the base filter's handlers replaced the key.
  const char original = key;
  if (e->TWinControl::KeyPressFilter(key)) return true;
  if (e->ReadOnly()) return false;
  const unsigned char u = static_cast<unsigned char>(key);
  const int maxLength = e->MaxLength();
  if (key == '\r') {
    if (!e->WantReturns()) return true;
    // Example: MaxLength 10, a text length of 9 with no selection and returnWidth 2 give 11 > 10,
    // so the line end is refused.
    if (maxLength > 0 && e->GetTextLen() - e->SelLength() + returnWidth > maxLength) return true;
    return false;
  }
  // Other control characters are left to the widget.
  if (u < 0x20 || u == 0x7F) return false;
  // When the key was replaced, or MaxLength or a case rule is set, InsertTyped inserts it so the
  // limit and case apply; otherwise the widget types it.
  if (key != original || maxLength > 0 || e->CharCase() != TEditCharCase::ecNormal) {
    e->InsertTyped(AnsiString(1, key));
    return true;
  }
  return false;
}

}  // namespace

// ======================= TMemo =======================

struct TMemo::Impl {
  QPlainTextEdit* w = nullptr;
  std::unique_ptr<DocLines> lines;
  int quiet = 0;  // changes made in code: the text-changed signal is not the user's

  // Windows positions count a line end as two characters.
  static int ToWin(const QString& t, int q) {
    q = std::clamp(q, 0, int(t.size()));
    return q + int(t.left(q).count(u'\n'));
  }
  // Walks characters until the Windows count reaches v: v 5 in "ab\ncd" gives 4, and v 3, which
  // falls inside the line end, gives 3, just after it.
  static int FromWin(const QString& t, int v) {
    int acc = 0, q = 0;
    while (q < t.size() && acc < v) {
      acc += t.at(q) == u'\n' ? 2 : 1;
      ++q;
    }
    return q;
  }
};

TMemo::TMemo(TComponent* AOwner, TWinControl* AParent)
    : TCustomEdit(AOwner, AParent, NoLineEdit{}), impl_(std::make_unique<Impl>()) {
  auto* w = new EditWidget<QPlainTextEdit, TMemo>(this);
  impl_->w = w;
  w->setTabChangesFocus(true);
  w->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  w->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  ApplyScrollBars(w, scrollBars_);
  // Only user changes get here unquiet: they drop the exact text and mark the memo modified.
  QObject::connect(w, &QPlainTextEdit::textChanged, w, [this] {
    if (impl_->quiet) return;
    exactValid_ = false;
    modified_ = true;
    TextChanged();
  });
  impl_->lines = MakeLines(this, impl_.get());
  AttachWidget(w);
  SetBounds(Left(), Top(), 185, 89);
}

// The connected lambda uses this and impl_, so the widget's signals are cut before the members go.
TMemo::~TMemo() {
  if (impl_->w) impl_->w->disconnect();
}

QWidget* TMemo::InputWidget() const { return impl_->w ? impl_->w->viewport() : nullptr; }

TStrings* TMemo::Lines() { return impl_->lines.get(); }

// While nothing changed since DoSetText, the string set is returned byte for byte, even if the
// document would store its line ends differently.
AnsiString TMemo::DoGetText() const {
  if (exactValid_) return exact_;
  return ToCrLf(RawText(impl_->w->document()));
}

// quiet keeps setPlainText from counting as a user change; a text set in code leaves the memo
// unmodified.
void TMemo::DoSetText(const AnsiString& s) {
  impl_->quiet++;
  impl_->w->setPlainText(ToQLines(s));
  impl_->quiet--;
  exact_ = s;
  exactValid_ = true;
  modified_ = false;
}

void TMemo::TextChanged() {
  if (OnChange) Dispatch(this, [this] { OnChange(this); });
}

void TMemo::LinesChanged() {
  // Lines were changed through the document: the text is the document's now.
  exactValid_ = false;
  TextChanged();
}

void TMemo::ApplyColor() {
  if (impl_->w) ApplyBase(impl_->w, Color());
}

void TMemo::SetWordWrap(bool v) {
  wordWrap_ = v;
  impl_->w->setLineWrapMode(v ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void TMemo::SetScrollBars(TScrollStyle s) {
  scrollBars_ = s;
  ApplyScrollBars(impl_->w, s);
}

bool TMemo::ReadOnly() const { return impl_->w->isReadOnly(); }
void TMemo::SetReadOnly(bool v) { impl_->w->setReadOnly(v); }

// Qt positions are turned into Windows positions so callers count each line end as two.
int TMemo::SelStart() const {
  QTextCursor c = impl_->w->textCursor();
  return Impl::ToWin(RawText(impl_->w->document()), c.selectionStart());
}

int TMemo::SelLength() const {
  QTextCursor c = impl_->w->textCursor();
  QString t = RawText(impl_->w->document());
  return Impl::ToWin(t, c.selectionEnd()) - Impl::ToWin(t, c.selectionStart());
}

void TMemo::SetSelStart(int v) {
  QString t = RawText(impl_->w->document());
  QTextCursor c = impl_->w->textCursor();
  // Negative values become 0; values past the end stop at the text's end inside FromWin.
  c.setPosition(Impl::FromWin(t, std::max(0, v)));
  impl_->w->setTextCursor(c);
}

void TMemo::SetSelLength(int v) {
  QString t = RawText(impl_->w->document());
  QTextCursor c = impl_->w->textCursor();
  int start = c.selectionStart();
  int startWin = Impl::ToWin(t, start);
  c.setPosition(start);
  // The selection is anchored at its start and extended by v Windows positions, so a selection
  // made backwards becomes a forward one.
  c.setPosition(Impl::FromWin(t, startWin + std::max(0, v)), QTextCursor::KeepAnchor);
  impl_->w->setTextCursor(c);
}

AnsiString TMemo::SelText() const {
  QTextCursor c = impl_->w->textCursor();
  QString t = RawText(impl_->w->document());
  // RawText keeps Qt positions, so mid can use the cursor positions directly before the line ends
  // become "\r\n".
  return ToCrLf(t.mid(c.selectionStart(), c.selectionEnd() - c.selectionStart()));
}

void TMemo::SetSelText(const AnsiString& s) {
  // The insertion runs quietly and is reported once afterwards; modified_ is left as it was.
  impl_->quiet++;
  impl_->w->textCursor().insertText(ToQLines(s));
  impl_->quiet--;
  exactValid_ = false;
  TextChanged();
}

void TMemo::SelectAll() { impl_->w->selectAll(); }

void TMemo::InsertTyped(const AnsiString& s0) {
  if (ReadOnly()) return;
  AnsiString s = ApplyCharCase(s0);
  // Example: MaxLength 10, a length of 8 and no selection leave room 2; "x\r\ny" keeps "x", since
  // the pair then needs 2 and only 1 is left. A lone '\r' or '\n' also takes 2.
  if (maxLength_ > 0) {
    // Room in Windows positions: a line end takes two.
    int len = int(Text().size()) - SelLength();
    int room = maxLength_ - len;
    AnsiString cut;
    for (size_t i = 0; i < s.size() && room > 0; ++i) {
      if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') {
        if (room < 2) break;
        cut += "\r\n";
        room -= 2;
        ++i;
      } else {
        cut += s[i];
        room -= (s[i] == '\n' || s[i] == '\r') ? 2 : 1;
      }
    }
    s = cut;
  }
  if (s.empty()) return;
  // Not quiet, so the textChanged handler marks the text modified and raises OnChange.
  impl_->w->textCursor().insertText(ToQLines(s));  // textChanged marks it as the user's
  impl_->w->ensureCursorVisible();
}

bool TMemo::KeyDownFilter(uint16_t& vk, TShiftState shift) { return MultiLineKeyDown(this, vk, shift); }

// A line end takes two Windows positions.
bool TMemo::KeyPressFilter(char& key) { return MultiLineKeyPress(this, 2, key); }

// ======================= TRichEdit =======================

namespace {

// The attributes of the first selected character.
QTextCharFormat FirstSelectedFormat(const QTextCursor& c) {
  // A cursor's charFormat is that of the character before its position, hence selectionStart() +
  // 1.
  QTextCursor one(c.document());
  one.setPosition(c.selectionStart() + 1);
  return one.charFormat();
}

// Deleting a selection by a key (Delete, Backspace, cutting) leaves the
// attributes of its first character for what is typed next, as a Windows
// rich edit does; an edit emptied so keeps typing in the look it had.
class RichWidget : public EditWidget<QTextEdit, TRichEdit> {
public:
  using EditWidget::EditWidget;

protected:
  // The key runs normally; the first selected character's format is restored only if afterwards
  // the caret sits at the old start with no selection and exactly the selected characters are
  // gone. Typing a character changes the count and so is left alone. Example: 11 characters with
  // 3..6 selected expect 8 left.
  void keyPressEvent(QKeyEvent* e) override {
    const QTextCursor before = textCursor();
    if (isReadOnly() || !before.hasSelection()) {
      EditWidget::keyPressEvent(e);
      return;
    }
    const QTextCharFormat first = FirstSelectedFormat(before);
    const int start = before.selectionStart();
    const int left = document()->characterCount() - (before.selectionEnd() - start);
    EditWidget::keyPressEvent(e);
    const QTextCursor after = textCursor();
    if (!after.hasSelection() && after.position() == start && document()->characterCount() == left)
      setCurrentCharFormat(first);
  }
};

}  // namespace

struct TRichEdit::Impl {
  QTextEdit* w = nullptr;
  std::unique_ptr<DocLines> lines;
  int quiet = 0;

  // The format of the first selected character, or of the character before
  // the caret when nothing is selected.
  QTextCharFormat Current() const {
    QTextCursor c = w->textCursor();
    // Without a selection the format the next typed text would get is used.
    return c.hasSelection() ? FirstSelectedFormat(c) : w->currentCharFormat();
  }
  // Any textChanged raised by the merge is ignored, so formatting neither marks the text modified
  // nor raises OnChange.
  void Merge(const QTextCharFormat& f) {
    quiet++;
    w->mergeCurrentCharFormat(f);
    quiet--;
  }
};

TRichEdit::TRichEdit(TComponent* AOwner, TWinControl* AParent)
    : TCustomEdit(AOwner, AParent, NoLineEdit{}), impl_(std::make_unique<Impl>()) {
  auto* w = new RichWidget(this);
  impl_->w = w;
  // Pasted rich content is not taken as formatting; pasting also goes through insertFromMimeData
  // as plain text.
  w->setAcceptRichText(false);
  w->setTabChangesFocus(true);
  w->setLineWrapMode(QTextEdit::WidgetWidth);
  ApplyScrollBars(w, scrollBars_);
  QObject::connect(w, &QTextEdit::textChanged, w, [this] {
    if (impl_->quiet) return;
    modified_ = true;
    TextChanged();
  });
  impl_->lines = MakeLines(this, impl_.get());
  AttachWidget(w);
  SetBounds(Left(), Top(), 185, 89);
}

TRichEdit::~TRichEdit() {
  if (impl_->w) impl_->w->disconnect();
}

QWidget* TRichEdit::InputWidget() const { return impl_->w ? impl_->w->viewport() : nullptr; }

TStrings* TRichEdit::Lines() { return impl_->lines.get(); }

AnsiString TRichEdit::DoGetText() const { return ToCrLf(RawText(impl_->w->document())); }

// The current format is reset both before and after, so neither the new text nor what is typed
// next carries the old attributes.
void TRichEdit::DoSetText(const AnsiString& s) {
  impl_->quiet++;
  // New text starts with no attributes of its own (the edit's font).
  impl_->w->setCurrentCharFormat(QTextCharFormat());
  impl_->w->document()->setPlainText(ToQLines(s));
  impl_->w->setCurrentCharFormat(QTextCharFormat());
  impl_->quiet--;
  modified_ = false;
}

void TRichEdit::TextChanged() {
  if (OnChange) Dispatch(this, [this] { OnChange(this); });
}

void TRichEdit::LinesChanged() { TextChanged(); }

// characterCount includes one final paragraph separator, hence the - 1; every line break counts
// one here.
int TRichEdit::GetTextLen() const { return impl_->w->document()->characterCount() - 1; }

void TRichEdit::ApplyColor() {
  if (impl_->w) ApplyBase(impl_->w, Color());
}

void TRichEdit::ApplyFont() {
  TCustomEdit::ApplyFont();
  if (impl_->w) impl_->w->document()->setDefaultFont(ToQFont(*Font()));
}

void TRichEdit::SetScrollBars(TScrollStyle s) {
  scrollBars_ = s;
  ApplyScrollBars(impl_->w, s);
}

void TRichEdit::SetWordWrap(bool v) {
  wordWrap_ = v;
  impl_->w->setLineWrapMode(v ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
}

void TRichEdit::ScrollToCaret() { impl_->w->ensureCursorVisible(); }

bool TRichEdit::ReadOnly() const { return impl_->w->isReadOnly(); }
void TRichEdit::SetReadOnly(bool v) { impl_->w->setReadOnly(v); }

// Unlike TMemo, positions are Qt's own: a line break is one.
int TRichEdit::SelStart() const { return impl_->w->textCursor().selectionStart(); }

int TRichEdit::SelLength() const {
  QTextCursor c = impl_->w->textCursor();
  return c.selectionEnd() - c.selectionStart();
}

void TRichEdit::SetSelStart(int v) {
  QTextCursor c = impl_->w->textCursor();
  // Positions are kept within 0 and the text length.
  c.setPosition(std::clamp(v, 0, GetTextLen()));
  impl_->w->setTextCursor(c);
}

void TRichEdit::SetSelLength(int v) {
  QTextCursor c = impl_->w->textCursor();
  int start = c.selectionStart();
  c.setPosition(start);
  c.setPosition(std::clamp(start + std::max(0, v), 0, GetTextLen()), QTextCursor::KeepAnchor);
  impl_->w->setTextCursor(c);
}

// selectedText separates lines with Qt's separators, which become "\n" and then "\r\n".
AnsiString TRichEdit::SelText() const { return ToCrLf(PlainBreaks(impl_->w->textCursor().selectedText())); }

void TRichEdit::SetSelText(const AnsiString& s) {
  impl_->quiet++;
  QTextCursor c = impl_->w->textCursor();
  // Inserted with the current format; setting the cursor back puts the caret after the inserted
  // text.
  c.insertText(ToQLines(s), impl_->w->currentCharFormat());
  impl_->w->setTextCursor(c);
  impl_->quiet--;
  TextChanged();
}

void TRichEdit::SelectAll() { impl_->w->selectAll(); }

void TRichEdit::InsertTyped(const AnsiString& s0) {
  if (ReadOnly()) return;
  QString q = ToQLines(ApplyCharCase(s0));
  if (maxLength_ > 0) {
    // Example: MaxLength 5, a length of 4 and no selection leave room 1, so "ab" is cut to "a";
    // with no room nothing is inserted.
    int room = maxLength_ - (GetTextLen() - SelLength());
    if (room <= 0) return;
    q = q.left(room);
  }
  if (q.isEmpty()) return;
  // Typed over a selection, the text takes the first selected character's attributes.
  QTextCursor c = impl_->w->textCursor();
  if (c.hasSelection())
    c.insertText(q, FirstSelectedFormat(c));
  else
    c.insertText(q);
  impl_->w->ensureCursorVisible();
}

bool TRichEdit::KeyDownFilter(uint16_t& vk, TShiftState shift) { return MultiLineKeyDown(this, vk, shift); }

// A line break counts one here.
bool TRichEdit::KeyPressFilter(char& key) {
  // After the shared filter, a printable key over a selection is inserted through InsertTyped so
  // it takes the first selected character's attributes.
  if (MultiLineKeyPress(this, 1, key)) return true;
  const unsigned char u = static_cast<unsigned char>(key);
  if (ReadOnly() || SelLength() == 0 || u < 0x20 || u == 0x7F) return false;
  InsertTyped(AnsiString(1, key));  // over a selection: its first character's attributes
  return true;
}

// ======================= TTextAttributes =======================

AnsiString TTextAttributes::Name() const {
  // Without default_, the face name is read from the selection's format; text without its own face
  // falls back to the edit's font.
  if (!default_) {
    QTextCharFormat f = edit_->impl_->Current();
    if (f.hasProperty(kFaceProp)) return FromQ(f.stringProperty(kFaceProp));
  }
  return edit_->Font()->Name();
}

void TTextAttributes::SetName(const AnsiString& n) {
  if (default_) {
    edit_->Font()->SetName(n);
    return;
  }
  QTextCharFormat f;
  // The name the program gave is stored next to the family, so Name reads it back even when a
  // different family is drawn.
  f.setProperty(kFaceProp, ToQ(n));
  f.setFontFamilies(QStringList{FontFamilyFor(n)});
  edit_->impl_->Merge(f);
}

int TTextAttributes::Size() const {
  if (!default_) {
    QTextCharFormat f = edit_->impl_->Current();
    // Sizes round to the nearest point, so 9.5 gives 10; an unset or non-positive size falls back
    // to the font's.
    if (f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0)
      return int(f.fontPointSize() + 0.5);
  }
  return edit_->Font()->Size();
}

void TTextAttributes::SetSize(int pt) {
  if (default_) {
    edit_->Font()->SetSize(pt);
    return;
  }
  QTextCharFormat f;
  // Sizes below 1 point are stored as 1.
  f.setFontPointSize(std::max(1, pt));
  edit_->impl_->Merge(f);
}

// Points to pixels at 96 per inch, rounded: 12 pt gives (1152 + 36) / 72 = 16; SetHeight rounds
// back the other way, 16 px giving 12 pt, and ignores the sign.
int TTextAttributes::Height() const { return (Size() * 96 + 36) / 72; }
void TTextAttributes::SetHeight(int px) { SetSize((std::abs(px) * 72 + 48) / 96); }

TColor TTextAttributes::Color() const {
  if (!default_) {
    QTextCharFormat f = edit_->impl_->Current();
    // The colour is read from the stored value, not from the brush, so it comes back exactly as
    // set.
    if (f.hasProperty(kColorProp)) return TColor(f.intProperty(kColorProp));
  }
  return edit_->Font()->Color();
}

void TTextAttributes::SetColor(TColor c) {
  if (default_) {
    edit_->Font()->SetColor(c);
    return;
  }
  QTextCharFormat f;
  f.setProperty(kColorProp, int(c));
  f.setForeground(ToQColor(c));
  edit_->impl_->Merge(f);
}

// Each style is read from the format when it sets that property and otherwise from the edit's
// font; weights from DemiBold up count as bold.
TFontStyles TTextAttributes::Style() const {
  if (!default_) {
    QTextCharFormat f = edit_->impl_->Current();
    TFontStyles base = edit_->Font()->Style();
    TFontStyles s = 0;
    bool bold =
        f.hasProperty(QTextFormat::FontWeight) ? f.fontWeight() >= QFont::DemiBold : (base & fsBold) != 0;
    bool italic = f.hasProperty(QTextFormat::FontItalic) ? f.fontItalic() : (base & fsItalic) != 0;
    bool under = f.hasProperty(QTextFormat::TextUnderlineStyle) || f.hasProperty(QTextFormat::FontUnderline)
                     ? f.fontUnderline()
                     : (base & fsUnderline) != 0;
    bool strike = f.hasProperty(QTextFormat::FontStrikeOut) ? f.fontStrikeOut() : (base & fsStrikeOut) != 0;
    if (bold) s |= fsBold;
    if (italic) s |= fsItalic;
    if (under) s |= fsUnderline;
    if (strike) s |= fsStrikeOut;
    return s;
  }
  return edit_->Font()->Style();
}

void TTextAttributes::SetStyle(TFontStyles s) {
  if (default_) {
    edit_->Font()->SetStyle(s);
    return;
  }
  QTextCharFormat f;
  // All four attributes are written, so a cleared flag is stored as an explicit off rather than
  // falling back to the font.
  f.setFontWeight((s & fsBold) ? QFont::Bold : QFont::Normal);
  f.setFontItalic(s & fsItalic);
  f.setFontUnderline(s & fsUnderline);
  f.setFontStrikeOut(s & fsStrikeOut);
  edit_->impl_->Merge(f);
}

// Every attribute goes into one format, so the whole change is a single quiet merge.
void TTextAttributes::Assign(const TFont& src) {
  if (default_) {
    edit_->Font()->Assign(src);
    return;
  }
  QTextCharFormat f;
  f.setProperty(kFaceProp, ToQ(src.Name()));
  f.setFontFamilies(QStringList{FontFamilyFor(src.Name())});
  f.setFontPointSize(std::max(1, src.Size()));
  f.setProperty(kColorProp, int(src.Color()));
  f.setForeground(ToQColor(src.Color()));
  TFontStyles s = src.Style();
  f.setFontWeight((s & fsBold) ? QFont::Bold : QFont::Normal);
  f.setFontItalic(s & fsItalic);
  f.setFontUnderline(s & fsUnderline);
  f.setFontStrikeOut(s & fsStrikeOut);
  edit_->impl_->Merge(f);
}

// Each value comes through the getters, so for a selection it is the first character's, with the
// font filling what the format lacks.
void TTextAttributes::AssignTo(TFont& f) const {
  f.SetName(Name());
  f.SetSize(Size());
  f.SetColor(Color());
  f.SetStyle(Style());
}

}  // namespace vcl
