/*
 * Puts the layer's standard controls (label, buttons, edits, check and radio buttons, group boxes,
 * radio group, panel, scroll box, combo and list box) on Qt widgets. Each constructor makes a Qt
 * widget, sets the control's starting width_ and height_, connects the widget's user signals to
 * Click or OnChange, and hands it to AttachWidget. The control's own fields (checked_, down_,
 * itemIndex_ and the like) hold the state, and the widget is set to match under a QSignalBlocker
 * so a change made in code is not taken back as a user action. Speed-button and radio-button
 * groups are kept exclusive by walking the parent's Controls, not by Qt. Combo and list items are
 * TStrings adapters that write straight to the Qt widget, while the radio group's item list
 * rebuilds its buttons after each change made outside an update block.
 */
#include "vcl/stdctrls.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <climits>

#include "vcl/forms.h"
#include "vcl/imaging.h"
#include "vcl/qtbridge.h"
#include "vcl/wholetext.h"

namespace vcl {

namespace {
// Any alignment other than right or centre maps to left.
Qt::Alignment HAlign(TAlignment a) {
  switch (a) {
    case TAlignment::taRightJustify: return Qt::AlignRight;
    case TAlignment::taCenter: return Qt::AlignHCenter;
    default: return Qt::AlignLeft;
  }
}

// Shows a check state the layer decided; the button's own signals stay quiet.
void ShowChecked(QWidget* button, bool on) {
  // setChecked emits toggled; the blocker keeps that and the button's other signals from reaching
  // handlers while the layer sets the state.
  QSignalBlocker block(button);
  // Callers pass check box, radio button and radio group button widgets, all QAbstractButtons.
  static_cast<QAbstractButton*>(button)->setChecked(on);
}
}  // namespace

// ---------------- TLabel ----------------

namespace {
// A label's widget. Shortening, it shows each line of the whole text cut in
// its middle to the width it has, by the font it draws with, and does so
// again whenever the text, that width or the font changes.
class LabelWidget : public QLabel {
public:
  // whole_ keeps the uncut text so each later Fit starts from it; setText first so a label that
  // does not shorten shows t exactly.
  void SetWhole(const QString& t) {
    whole_ = t;
    setText(t);
    Fit();
  }
  // Resetting to the whole text first means turning shortening off brings back the uncut text.
  void SetShortening(bool on) {
    shorten_ = on;
    setText(whole_);
    Fit();
  }
  // A label that does not shorten keeps the text it was given, break points
  // of a fitted box included.
  void Fit() {
    if (!shorten_) return;
    QString shown = whole_;
    // With word wrap on, no line is cut: wrapping does the fitting and the whole text is shown.
    if (!wordWrap()) {
      QStringList lines = whole_.split(QLatin1Char('\n'));
      // Each line is cut on its own, so a two-line text stays two lines; a line that fits the
      // contents width is left as it is.
      for (QString& l : lines) l = fontMetrics().elidedText(l, Qt::ElideMiddle, contentsRect().width());
      shown = lines.join(QLatin1Char('\n'));
    }
    // Skips a setText that would change nothing.
    if (shown != text()) setText(shown);
  }

protected:
  // The room for the text changes with the size, so the cut is worked out again after the base
  // class handles the resize.
  void resizeEvent(QResizeEvent* e) override {
    QLabel::resizeEvent(e);
    Fit();
  }
  // A new font changes the metrics the cut depends on.
  void changeEvent(QEvent* e) override {
    QLabel::changeEvent(e);
    if (e->type() == QEvent::FontChange) Fit();
  }

private:
  // The text as given; text() holds what is shown, which may be cut.
  QString whole_;
  bool shorten_ = false;
};
}  // namespace

// Plain text format, so characters such as '<' in a caption are never read as markup.
TLabel::TLabel(TComponent* AOwner, TWinControl* AParent) : TGraphicControl(AOwner, AParent) {
  auto* l = new LabelWidget;
  l->setTextFormat(Qt::PlainText);
  l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Starting size; AdjustSize replaces it when AutoSize is on, and it needs widget_ attached
  // first.
  width_ = 0;
  height_ = 13;
  AttachWidget(l);
  AdjustSize();
}

// text_ keeps the caption as given; the widget gets it converted to Qt lines.
void TLabel::DoSetText(const AnsiString& s) {
  text_ = s;
  static_cast<LabelWidget*>(widget_)->SetWhole(ToQLines(s));
  AdjustSize();
}

// The size follows the new font's metrics.
void TLabel::FontChanged() { AdjustSize(); }

// AutoSize: the width of the text as drawn (all lines), the height of its lines;
// with WordWrap the width stays and the height follows the wrapped text.
void TLabel::AdjustSize() {
  // Nothing to do with AutoSize off or before the widget is attached.
  if (!autoSize_ || !widget_) return;
  // Measured with the control's Font(), not the widget's current font.
  QFontMetrics fm(ToQFont(*Font()));
  QString t = ToQLines(text_);
  int w, h;
  if (wordWrap_) {
    w = width_;
    // Width stays width_; the near-unbounded height lets the wrapped text take what it needs, and
    // max(1, w) keeps a zero width from giving an empty rectangle.
    h = fm.boundingRect(QRect(0, 0, std::max(1, w), INT_MAX / 4), int(Qt::TextWordWrap), t).height();
  } else {
    QRect r = fm.boundingRect(QRect(0, 0, INT_MAX / 4, INT_MAX / 4), 0, t);
    // An empty caption gets width 0.
    w = t.isEmpty() ? 0 : r.width();
    // One font height per line, at least one: "a\nb" has one '\n', so 2 * fm.height().
    h = fm.height() * std::max<int>(1, int(t.count(QLatin1Char('\n'))) + 1);
  }
  // Size unchanged: no SetBounds and no geometry update.
  if (w == width_ && h == height_) return;
  // Right-aligned or centred labels grow about their anchor, as in VCL.
  int l = left_;
  // Example: a right-justified label at left 100, width 50, growing to 80 moves to left 70,
  // keeping its right edge at 150; centred, it moves to 100 + (50 - 80) / 2 = 85.
  if (!wordWrap_) {
    if (alignment_ == TAlignment::taRightJustify)
      l = left_ + width_ - w;
    else if (alignment_ == TAlignment::taCenter)
      l = left_ + (width_ - w) / 2;
  }
  // TControl::SetBounds, not this class's, so the word-wrap branch of TLabel::SetBounds does not
  // call AdjustSize again.
  TControl::SetBounds(l, top_, w, h);
}

void TLabel::SetBounds(int l, int t, int w, int h) {
  TControl::SetBounds(l, t, w, h);
  // With word wrap a new width changes the wrapped height, so the height is measured again;
  // AdjustSize sets bounds through TControl, so this does not recurse.
  if (wordWrap_) AdjustSize();
}

void TLabel::SetAutoSize(bool v) {
  autoSize_ = v;
  AdjustSize();
}

void TLabel::SetWordWrap(bool v) {
  wordWrap_ = v;
  static_cast<QLabel*>(widget_)->setWordWrap(v);
  // Fit after the wrap mode changes, since wrapped text is never cut and unwrapped text may be.
  static_cast<LabelWidget*>(widget_)->Fit();
  AdjustSize();
}

void TLabel::SetEllipsisPosition(TEllipsisPosition v) {
  ellipsis_ = v;
  // Any position other than epNone turns on middle cutting; the position itself is only stored.
  static_cast<LabelWidget*>(widget_)->SetShortening(v != TEllipsisPosition::epNone);
}

void TLabel::SetAlignment(TAlignment a) {
  alignment_ = a;
  static_cast<QLabel*>(widget_)->setAlignment(HAlign(a) | Qt::AlignTop);
}

void TLabel::SetTransparent(bool v) {
  transparent_ = v;
  ApplyColor();
}

// A transparent label, or one with no colour set, fills no background so its parent shows through;
// otherwise the base class paints the colour.
void TLabel::ApplyColor() {
  if (!widget_) return;
  if (transparent_ || !colorSet_) {
    widget_->setAutoFillBackground(false);
    return;
  }
  TControl::ApplyColor();
}

// ---------------- FitText ----------------

TPoint FitText(TControl& c, int maxWidth, int maxHeight) {
  // Only controls whose widget is a QLabel are fitted; any other returns its size unchanged.
  auto* l = qobject_cast<QLabel*>(c.widget_);
  if (!l) return TPoint(c.width_, c.height_);
  // Back as the control was made: out of a scroll area, its own wrapping.
  if (auto* scroll = qobject_cast<QScrollArea*>(c.outer_)) {
    c.outer_ = nullptr;
    UnscrollText(l, scroll);
    c.ApplyGeometry();
    c.ApplyVisible();
    c.ApplyColor();
  }
  auto* label = dynamic_cast<TLabel*>(&c);
  // Only a TLabel with WordWrap counts as wrapping; a panel, whose widget is also a QLabel, does
  // not.
  const bool wraps = label && label->WordWrap();
  const QString text = ToQLines(c.Caption());
  const QFontMetrics fm(l->font());
  // aside is the width the label uses around its text: frame (widget width minus contents width),
  // both margins, and the indent when aligned left or right. A candidate width minus aside is the
  // room the text may break in.
  const int aside = l->width() - l->contentsRect().width() + 2 * l->margin() +
                    ((l->alignment() & (Qt::AlignLeft | Qt::AlignRight)) ? std::max(l->indent(), 0) : 0);
  // Wrapping is on while measuring so heightForWidth reports the height of the broken text.
  l->setWordWrap(true);
  // Puts the caption into the label broken by BreakableWords for the given room.
  auto breakFor = [&](int room) { l->setText(BreakableWords(text, fm, room)); };
  // The height the text needs at width w, never less than the current height.
  auto need = [&](int w) {
    breakFor(w - aside);
    return std::max(c.height_, l->heightForWidth(w));
  };
  // Starts from the current size; the limits are never below the current size in either direction.
  const TextFit fit = FitToText(QSize(c.width_, c.height_), QSize(std::max(c.width_, maxWidth),
                                                                   std::max(c.height_, maxHeight)), need);
  // A label that was not wrapping, and whose size and text came out unchanged, goes back to one
  // line.
  if (!wraps && !fit.scroll && fit.size == QSize(c.width_, c.height_) && l->text() == text)
    l->setWordWrap(false);  // one line, as it was made
  c.width_ = fit.size.width();
  c.height_ = fit.size.height();
  // The label goes into a scroll area, kept in outer_ so the next call can take it out, and the
  // text is broken again for the width left beside the scroll bar.
  if (fit.scroll) {
    auto* scroll = ScrollText(l);
    c.outer_ = scroll;
    breakFor(c.width_ - aside - ScrollBarWidth(scroll));
    c.ApplyColor();  // a panel paints its face in the scroll area too
  }
  // Returns the size the control now has.
  c.ApplyGeometry();
  c.ApplyVisible();
  return TPoint(c.width_, c.height_);
}

// ---------------- TButton ----------------

TButton::TButton(TComponent* AOwner, TWinControl* AParent) : TWinControl(AOwner, AParent) {
  auto* b = new QPushButton;
  // Qt would otherwise make a focused button the default by itself; ApplyDefaultLook decides that
  // here.
  b->setAutoDefault(false);
  b->setFocusPolicy(Qt::StrongFocus);
  width_ = 75;
  height_ = 25;
  // Only a press of the widget emits clicked, and it goes through Click so the form's ModalResult
  // is set before OnClick.
  QObject::connect(b, &QPushButton::clicked, [this] { Click(); });
  AttachWidget(b);
}

AnsiString TButton::DoGetText() const { return FromQ(static_cast<QPushButton*>(widget_)->text()); }

void TButton::DoSetText(const AnsiString& s) { static_cast<QPushButton*>(widget_)->setText(ToQ(s)); }

void TButton::SetDefault(bool v) {
  default_ = v;
  ApplyDefaultLook();
}

// When the form's active control is a button, only that button is drawn as default; otherwise the
// Default property decides. Example: OK has Default true and Cancel has the focus, so Cancel is
// drawn as default and OK is not.
void TButton::ApplyDefaultLook() {
  TForm* f = ParentForm();
  auto* focused = f ? dynamic_cast<TButton*>(f->ActiveControl()) : nullptr;
  static_cast<QPushButton*>(widget_)->setDefault(focused ? focused == this : default_);
}

void TButton::Click() {
  // VCL: the form's ModalResult first, so OnClick can still change it.
  if (TForm* f = ParentForm(); f && f != static_cast<TControl*>(this)) f->SetModalResult(modalResult_);
  TControl::Click();
}

namespace {
// A glyph as VCL draws it: the bottom-left pixel's colour is transparent.
QIcon GlyphIcon(TPicture* p, QSize& size) {
  // No picture, an empty one or one with no image gives a null icon and leaves size invalid, so
  // callers keep the icon size they had.
  if (!p || p->Empty() || !p->Bitmap()->Image()) return QIcon();
  // ARGB32 so a pixel can be made transparent by writing to it; the key compares RGB only, with
  // alpha masked off.
  QImage img = p->Bitmap()->Image()->convertToFormat(QImage::Format_ARGB32);
  size = img.size();
  if (img.isNull()) return QIcon();
  QRgb key = img.pixel(0, img.height() - 1) & 0xFFFFFF;
  for (int y = 0; y < img.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < img.width(); ++x)
      if ((line[x] & 0xFFFFFF) == key) line[x] = 0;
  }
  return QIcon(QPixmap::fromImage(img));
}
}  // namespace

void TBitBtn::SetGlyph(TPicture* p) {
  glyph_ = p;
  QSize size;
  auto* b = static_cast<QPushButton*>(widget_);
  b->setIcon(GlyphIcon(p, size));
  // The icon size is the glyph's own pixel size, set only when GlyphIcon reported one.
  if (size.isValid()) b->setIconSize(size);
}

void TSpeedButton::SetGlyph(TPicture* p) {
  glyph_ = p;
  QSize size;
  auto* b = static_cast<QToolButton*>(widget_);
  QIcon icon = GlyphIcon(p, size);
  b->setIcon(icon);
  if (size.isValid()) b->setIconSize(size);
  // Without a glyph the button is text-only, so no space is kept for an empty icon.
  b->setToolButtonStyle(icon.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextBesideIcon);
}

// ---------------- TSpeedButton ----------------

TSpeedButton::TSpeedButton(TComponent* AOwner, TWinControl* AParent) : TGraphicControl(AOwner, AParent) {
  auto* b = new QToolButton;
  // A speed button takes no focus when clicked.
  b->setFocusPolicy(Qt::NoFocus);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  // Checkable so UpdateLook can show down_ through the checked state; Qt's own toggle on a click
  // is put back to down_ by Click.
  b->setCheckable(true);
  width_ = 23;
  height_ = 22;
  QObject::connect(b, &QToolButton::clicked, [this] { Click(); });
  AttachWidget(b);
  UpdateLook();
}

AnsiString TSpeedButton::DoGetText() const { return FromQ(static_cast<QToolButton*>(widget_)->text()); }

void TSpeedButton::DoSetText(const AnsiString& s) { static_cast<QToolButton*>(widget_)->setText(ToQ(s)); }

void TSpeedButton::UpdateLook() {
  // The checked state always mirrors down_, and flat_ gives the raised-on-hover look.
  auto* b = static_cast<QToolButton*>(widget_);
  QSignalBlocker block(b);
  b->setChecked(down_);
  b->setAutoRaise(flat_);
}

void TSpeedButton::SetGroupIndex(int v) {
  groupIndex_ = v;
  // A button outside any group (index 0) cannot stay down.
  if (v == 0 && down_) SetDown(false);
}

void TSpeedButton::SetFlat(bool v) {
  flat_ = v;
  UpdateLook();
}

// Setting Down raises no event; in a group it raises the other buttons.
void TSpeedButton::SetDown(bool v) {
  // Outside a group a button is never down.
  if (groupIndex_ == 0) v = false;
  if (v != down_) {
    // Raising a down button is refused unless AllowAllUp; UpdateLook puts back the checked state
    // Qt may have toggled on the click.
    if (down_ && !allowAllUp_) {
      UpdateLook();
      return;  // the group keeps one button down
    }
    down_ = v;
    // Pressing a button raises every other down button with the same parent and group index.
    // Example: A, B and C in group 1 with A down; SetDown(true) on B leaves B down and A up.
    if (v && parent_) {
      for (int i = 0; i < parent_->ControlCount(); ++i) {
        auto* o = dynamic_cast<TSpeedButton*>(parent_->Controls(i));
        if (o && o != this && o->groupIndex_ == groupIndex_ && o->down_) {
          o->down_ = false;
          o->UpdateLook();
        }
      }
    }
  }
  UpdateLook();
}

void TSpeedButton::Click() {
  // Qt has already toggled the check: in a group SetDown decides the new state; outside one
  // UpdateLook pops the button back up. OnClick follows in both cases.
  if (groupIndex_ != 0)
    SetDown(!down_);  // a down button without AllowAllUp stays down
  else
    UpdateLook();
  TControl::Click();
}

// ---------------- TCustomEdit ----------------

namespace {
// Null when the widget is not a QLineEdit, as with the NoLineEdit constructor, so each member
// below checks it.
QLineEdit* LineEditOf(QWidget* w) { return qobject_cast<QLineEdit*>(w); }
}  // namespace

TCustomEdit::TCustomEdit(TComponent* AOwner, TWinControl* AParent) : TWinControl(AOwner, AParent) {
  auto* le = new QLineEdit;
  le->setMaxLength(INT_MAX / 2);                // Qt cuts assigned text at maxLength: the limit is ours
  le->setContextMenuPolicy(Qt::NoContextMenu);  // paste only through the checked path
  // With drags in and out off, text reaches the widget only by keys and paste, which the filters
  // below route through InsertTyped.
  le->setDragEnabled(false);
  le->setAcceptDrops(false);
  width_ = 121;
  height_ = 21;
  // textChanged fires for user edits and for setText; settingText_ silences it during DoSetText,
  // so a change made in code raises OnChange only through TextChanged.
  QObject::connect(le, &QLineEdit::textChanged, [this] {
    if (!settingText_) FireChange();
  });
  AttachWidget(le);
}

// No widget: the text lives in text_, and the members below fall back to it or do nothing.
TCustomEdit::TCustomEdit(TComponent* AOwner, TWinControl* AParent, NoLineEdit)
    : TWinControl(AOwner, AParent) {}

void TCustomEdit::FireChange() {
  if (OnChange) Dispatch(this, [&] { OnChange(this); });
}

AnsiString TCustomEdit::DoGetText() const {
  if (auto* le = LineEditOf(widget_)) return FromQ(le->text());
  return text_;
}

// The case rule is applied first, and changedBySet_ records whether the text really changes.
// Example: with ecUpperCase, setting "abc" over "ABC" gives "ABC", no change, so TextChanged
// raises nothing.
void TCustomEdit::DoSetText(const AnsiString& s) {
  AnsiString v = ApplyCharCase(s);
  AnsiString old = DoGetText();
  changedBySet_ = v != old;
  if (auto* le = LineEditOf(widget_)) {
    settingText_ = true;
    le->setText(ToQ(v));
    settingText_ = false;
    // After a change in code the cursor goes to the start, so the beginning of a long text shows
    // unless the edit has the focus.
    ShowStart();
  } else {
    text_ = v;
  }
}

void TCustomEdit::ShowStart() {
  if (auto* le = LineEditOf(widget_); le && !Focused()) le->setCursorPosition(0);
}

void TCustomEdit::DoExit() {
  // On leaving, the edit shows the start of its text again.
  ShowStart();
  TWinControl::DoExit();
}

// Raises OnChange once for a DoSetText that changed the text, then clears the flag; it is meant to
// be called after DoSetText, as SetCharCase does.
void TCustomEdit::TextChanged() {
  if (changedBySet_) FireChange();
  changedBySet_ = false;
}

AnsiString TCustomEdit::ApplyCharCase(const AnsiString& s) const {
  switch (charCase_) {
    case TEditCharCase::ecUpperCase: return AnsiUpperCase(s);
    case TEditCharCase::ecLowerCase: return AnsiLowerCase(s);
    default: return s;
  }
}

void TCustomEdit::SetCharCase(TEditCharCase c) {
  charCase_ = c;
  DoSetText(DoGetText());  // the text already there follows the new case
  TextChanged();
}

bool TCustomEdit::ReadOnly() const {
  auto* le = LineEditOf(widget_);
  return le && le->isReadOnly();
}

void TCustomEdit::SetReadOnly(bool v) {
  if (auto* le = LineEditOf(widget_)) le->setReadOnly(v);
}

int TCustomEdit::SelStart() const {
  auto* le = LineEditOf(widget_);
  if (!le) return 0;
  // With a selection, where it starts; otherwise the cursor position.
  return le->hasSelectedText() ? le->selectionStart() : le->cursorPosition();
}

void TCustomEdit::SetSelStart(int v) {
  // Clamped into 0..length of the text.
  if (auto* le = LineEditOf(widget_)) le->setCursorPosition(std::clamp(v, 0, int(le->text().size())));
}

int TCustomEdit::SelLength() const {
  auto* le = LineEditOf(widget_);
  return le && le->hasSelectedText() ? int(le->selectedText().size()) : 0;
}

// Selects from SelStart up to the rest of the text. Example: "hello" with SelStart 2 and
// SetSelLength(10) gives n = 3, selecting "llo"; zero or less leaves only the cursor at start.
void TCustomEdit::SetSelLength(int v) {
  auto* le = LineEditOf(widget_);
  if (!le) return;
  int start = SelStart();
  int n = std::clamp(v, 0, int(le->text().size()) - start);
  if (n == 0)
    le->setCursorPosition(start);
  else
    le->setSelection(start, n);
}

AnsiString TCustomEdit::SelText() const {
  auto* le = LineEditOf(widget_);
  return le ? FromQ(le->selectedText()) : AnsiString();
}

void TCustomEdit::SetSelText(const AnsiString& s) {
  // Replaces the selection, or inserts at the cursor, with the text after the case rule.
  if (auto* le = LineEditOf(widget_)) le->insert(ToQ(ApplyCharCase(s)));
}

void TCustomEdit::SelectAll() {
  if (auto* le = LineEditOf(widget_)) le->selectAll();
}

bool TCustomEdit::Modified() const {
  auto* le = LineEditOf(widget_);
  return le && le->isModified();
}

void TCustomEdit::SetModified(bool v) {
  if (auto* le = LineEditOf(widget_)) le->setModified(v);
}

// The way typed and pasted text enters. Example: MaxLength 10, text of 8 with 2 selected leaves
// room 10 - (8 - 2) = 4, so "abcdef" is cut to "abcd"; with no room nothing is inserted. With no
// line break in s, find_first_of gives npos and all of s is kept.
void TCustomEdit::InsertTyped(const AnsiString& s) {
  auto* le = LineEditOf(widget_);
  if (!le || le->isReadOnly()) return;
  AnsiString t = s.substr(0, s.find_first_of("\r\n"));  // one line only
  t = ApplyCharCase(t);
  if (maxLength_ > 0) {
    int room = maxLength_ - (int(DoGetText().size()) - SelLength());
    if (room <= 0) return;
    if (int(t.size()) > room) t.resize(size_t(room));
  }
  if (t.empty()) return;
  le->insert(ToQ(t));
  // Text entered this way counts as a user edit.
  le->setModified(true);
}

bool TCustomEdit::KeyDownFilter(uint16_t& vk, TShiftState shift) {
  if (TWinControl::KeyDownFilter(vk, shift)) return true;
  // Ctrl+V and Shift+Insert both paste; the base filter sees the key first.
  bool paste = (vk == 'V' && (shift & ssCtrl)) || (vk == VK_INSERT && (shift & ssShift));
  if (paste && LineEditOf(widget_)) {
    // Returning true keeps the widget from pasting the clipboard itself.
    InsertTyped(FromQ(QApplication::clipboard()->text()));
    return true;
  }
  return false;
}

bool TCustomEdit::KeyPressFilter(char& key) {
  if (TWinControl::KeyPressFilter(key)) return true;
  unsigned char k = static_cast<unsigned char>(key);
  if (k < 0x20 || k == 0x7F || !LineEditOf(widget_)) return false;  // editing keys: the widget's
  // A printable character goes through InsertTyped so MaxLength and CharCase hold; returning true
  // stops the widget inserting it too.
  InsertTyped(AnsiString(1, key));
  return true;
}

void TCustomEdit::ApplyColor() {
  // An edit's colour is its text area (the Base role), and only once a colour was set.
  if (!widget_ || !colorSet_) return;
  QPalette p = widget_->palette();
  p.setColor(QPalette::Base, ToQColor(Color()));
  widget_->setPalette(p);
}

void TEdit::SetPasswordChar(char c) {
  passwordChar_ = c;
  if (auto* le = LineEditOf(widget_)) {
    // Any nonzero character hides the text; it is a CP1252 byte turned into a Unicode code point
    // for the style sheet.
    le->setEchoMode(c ? QLineEdit::Password : QLineEdit::Normal);
    // Qt draws its own bullet unless told which character hides the text.
    le->setStyleSheet(c ? QStringLiteral("lineedit-password-character: %1;")
                              .arg(static_cast<uint>(Cp1252ToUnicode(static_cast<unsigned char>(c))))
                        : QString());
  }
}

// ---------------- TCheckBox ----------------

TCheckBox::TCheckBox(TComponent* AOwner, TWinControl* AParent) : TWinControl(AOwner, AParent) {
  auto* b = new QCheckBox;
  width_ = 97;
  height_ = 17;
  // clicked comes only from the user; a click that leaves the state as the layer has it raises
  // nothing, and a change raises OnClick.
  QObject::connect(b, &QCheckBox::clicked, [this](bool on) {
    if (on == checked_) return;
    checked_ = on;
    TControl::Click();
  });
  AttachWidget(b);
}

AnsiString TCheckBox::DoGetText() const { return FromQ(static_cast<QCheckBox*>(widget_)->text()); }
void TCheckBox::DoSetText(const AnsiString& s) { static_cast<QCheckBox*>(widget_)->setText(ToQ(s)); }

void TCheckBox::SetChecked(bool v) {
  // Setting the same state raises no click.
  if (v == checked_) return;
  checked_ = v;
  ShowChecked(widget_, v);
  TControl::Click();  // VCL: a change made in code clicks too
}

// ---------------- TRadioButton ----------------

TRadioButton::TRadioButton(TComponent* AOwner, TWinControl* AParent) : TWinControl(AOwner, AParent) {
  auto* b = new QRadioButton;
  b->setAutoExclusive(false);  // the layer keeps the group, so all can be unchecked
  width_ = 113;
  height_ = 17;
  // Qt has already flipped the check on a click: the old state is shown first, then
  // SetChecked(true). Example: a checked button clicked again is unchecked by Qt, shown checked
  // again, and SetChecked returns at once, raising nothing.
  QObject::connect(b, &QRadioButton::clicked, [this] {
    ShowChecked(widget_, checked_);
    SetChecked(true);
  });
  AttachWidget(b);
}

AnsiString TRadioButton::DoGetText() const { return FromQ(static_cast<QRadioButton*>(widget_)->text()); }
void TRadioButton::DoSetText(const AnsiString& s) { static_cast<QRadioButton*>(widget_)->setText(ToQ(s)); }

void TRadioButton::SetChecked(bool v) {
  if (v == checked_) return;
  checked_ = v;
  ShowChecked(widget_, v);
  if (!v) return;  // unchecking raises nothing
  // Checking a button unchecks every other radio button with the same parent, without events, then
  // raises OnClick for this one.
  if (parent_) {
    for (int i = 0; i < parent_->ControlCount(); ++i) {
      auto* o = dynamic_cast<TRadioButton*>(parent_->Controls(i));
      if (o && o != this && o->checked_) {
        o->checked_ = false;
        ShowChecked(o->widget_, false);
      }
    }
  }
  TControl::Click();
}

// ---------------- TGroupBox ----------------

TGroupBox::TGroupBox(TComponent* AOwner, TWinControl* AParent) : TWinControl(AOwner, AParent) {
  tabStop_ = false;
  width_ = 185;
  height_ = 105;
  auto* g = new QGroupBox;
  g->setFocusPolicy(Qt::NoFocus);
  AttachWidget(g);
}

AnsiString TGroupBox::DoGetText() const { return FromQ(static_cast<QGroupBox*>(widget_)->title()); }
void TGroupBox::DoSetText(const AnsiString& s) { static_cast<QGroupBox*>(widget_)->setTitle(ToQ(s)); }

// ---------------- TRadioGroup ----------------

namespace {
// A string list that calls changed after each edit once no update is pending; the radio group sets
// changed to rebuild its buttons.
class RGStrings : public TStringList {
public:
  std::function<void()> changed;
  void Put(int i, const AnsiString& s) override {
    TStringList::Put(i, s);
    Notify();
  }
  void Insert(int i, const AnsiString& s) override {
    TStringList::Insert(i, s);
    Notify();
  }
  int Add(const AnsiString& s) override {
    int r = TStringList::Add(s);
    Notify();
    return r;
  }
  void Delete(int i) override {
    TStringList::Delete(i);
    Notify();
  }
  void Clear() override {
    TStringList::Clear();
    Notify();
  }

protected:
  // Edits inside BeginUpdate/EndUpdate notify nothing, since UpdateCount is nonzero; leaving the
  // update state notifies once.
  void SetUpdateState(bool updating) override {
    if (!updating) Notify();
  }

private:
  void Notify() {
    if (UpdateCount() == 0 && changed) changed();
  }
};
}  // namespace

struct TRadioGroup::Impl {
  // items owns the captions; buttons are children of the group box, deleted and remade by Rebuild.
  RGStrings items;
  std::vector<QRadioButton*> buttons;
};

TRadioGroup::TRadioGroup(TComponent* AOwner, TWinControl* AParent)
    : TWinControl(AOwner, AParent), impl_(std::make_unique<Impl>()) {
  width_ = 185;
  height_ = 105;
  auto* g = new QGroupBox;
  g->setFocusPolicy(Qt::NoFocus);
  impl_->items.changed = [this] { Rebuild(); };
  AttachWidget(g);
}

// After this no change to the items calls Rebuild on a group being destroyed.
TRadioGroup::~TRadioGroup() { impl_->items.changed = nullptr; }

TStrings* TRadioGroup::Items() { return &impl_->items; }

AnsiString TRadioGroup::DoGetText() const { return FromQ(static_cast<QGroupBox*>(widget_)->title()); }
void TRadioGroup::DoSetText(const AnsiString& s) { static_cast<QGroupBox*>(widget_)->setTitle(ToQ(s)); }

void TRadioGroup::Rebuild() {
  // All buttons are remade on every change, one per item, each capturing its own index for
  // ItemClicked.
  for (QRadioButton* b : impl_->buttons) delete b;
  impl_->buttons.clear();
  for (int i = 0; i < impl_->items.Count(); ++i) {
    auto* b = new QRadioButton(ToQ(impl_->items.Get(i)), widget_);
    // Not exclusive in Qt: SyncChecks shows the one button at itemIndex_.
    b->setAutoExclusive(false);
    b->setFont(ToQFont(*Font()));
    QObject::connect(b, &QRadioButton::clicked, [this, i] { ItemClicked(i); });
    b->show();
    impl_->buttons.push_back(b);
  }
  // An index beyond the new list goes to -1 without raising a click.
  if (itemIndex_ >= impl_->items.Count()) itemIndex_ = -1;
  ArrangeButtons();
  SyncChecks();
}

// Fills columns top to bottom. Example: 5 items in 2 columns gives perCol 3, items 0–2 in column 0
// and 3–4 in column 1; width 185 gives bw = 175 / 2 = 87. With height 105 and a caption height of
// 13, avail is 87, each row 29 high, top margin 14.
void TRadioGroup::ArrangeButtons() {
  int n = int(impl_->buttons.size());
  if (n == 0) return;
  int cols = std::max(1, columns_);
  int perCol = (n + cols - 1) / cols;
  int th = QFontMetrics(ToQFont(*Font())).height();
  int bw = (width_ - 10) / cols;
  int avail = height_ - th - 5;
  int bh = std::max(1, avail / perCol);
  // Half of the height left over after whole rows goes above the first row, below the caption.
  int topMargin = th + 1 + (avail % perCol) / 2;
  for (int i = 0; i < n; ++i) {
    int col = i / perCol, row = i % perCol;
    impl_->buttons[size_t(i)]->setGeometry(col * bw + 8, row * bh + topMargin, std::max(1, bw - 8), bh);
  }
}

void TRadioGroup::SyncChecks() {
  for (size_t i = 0; i < impl_->buttons.size(); ++i) ShowChecked(impl_->buttons[i], int(i) == itemIndex_);
}

void TRadioGroup::SetItemIndex(int i) {
  // Any index outside the items becomes -1.
  if (i < -1 || i >= impl_->items.Count()) i = -1;
  if (i == itemIndex_) {
    // Same index: only the checks are shown again, which undoes Qt's toggle when the checked
    // button is clicked again.
    SyncChecks();
    return;
  }
  itemIndex_ = i;
  SyncChecks();
  // A click is raised only when an item becomes chosen, not when the choice is cleared.
  if (i >= 0) TControl::Click();
}

void TRadioGroup::ItemClicked(int i) { SetItemIndex(i); }

void TRadioGroup::SetColumns(int c) {
  // Kept within 1..16.
  columns_ = std::clamp(c, 1, 16);
  ArrangeButtons();
}

void TRadioGroup::SetBounds(int l, int t, int w, int h) {
  TWinControl::SetBounds(l, t, w, h);
  // The buttons are laid out again for the new size.
  ArrangeButtons();
}

void TRadioGroup::FontChanged() {
  // The buttons take the group's font and are laid out again, since the row height follows it.
  for (QRadioButton* b : impl_->buttons) b->setFont(ToQFont(*Font()));
  ArrangeButtons();
}

QWidget* TRadioGroup::ButtonWidget(int i) const {
  // Null for an index with no button.
  return i >= 0 && i < int(impl_->buttons.size()) ? impl_->buttons[size_t(i)] : nullptr;
}

// ---------------- TPanel ----------------

TPanel::TPanel(TComponent* AOwner, TWinControl* AParent) : TWinControl(AOwner, AParent) {
  tabStop_ = false;
  width_ = 185;
  height_ = 41;
  // A framed QLabel is the panel's face and shows its caption centred.
  auto* l = new QLabel;
  l->setTextFormat(Qt::PlainText);
  l->setAlignment(Qt::AlignCenter);
  l->setFocusPolicy(Qt::NoFocus);
  AttachWidget(l);
  UpdateFrame();
}

void TPanel::DoSetText(const AnsiString& s) {
  text_ = s;
  static_cast<QLabel*>(widget_)->setText(ToQLines(s));
}

// bsSingle gives a 1-pixel box; a raised or lowered outer bevel, or the inner one when the outer
// is bvNone, replaces it with a panel frame whose width is doubled when both bevels are set.
// Example: BevelWidth 2, outer raised, inner lowered gives a raised frame 4 wide.
void TPanel::UpdateFrame() {
  auto* l = static_cast<QLabel*>(widget_);
  int shape = QFrame::NoFrame, shadow = QFrame::Plain, lw = 0;
  if (borderStyle_ == TBorderStyle::bsSingle) {
    shape = QFrame::Box;
    lw = 1;
  }
  TBevelCut b = bevelOuter_ != TBevelCut::bvNone ? bevelOuter_ : bevelInner_;
  if (b == TBevelCut::bvRaised || b == TBevelCut::bvLowered) {
    shape = QFrame::Panel;
    shadow = b == TBevelCut::bvRaised ? QFrame::Raised : QFrame::Sunken;
    lw = bevelWidth_ * ((bevelOuter_ != TBevelCut::bvNone && bevelInner_ != TBevelCut::bvNone) ? 2 : 1);
  }
  l->setFrameStyle(shape | shadow);
  l->setLineWidth(lw);
}

void TPanel::SetBevelInner(TBevelCut b) {
  bevelInner_ = b;
  UpdateFrame();
}
void TPanel::SetBevelOuter(TBevelCut b) {
  bevelOuter_ = b;
  UpdateFrame();
}
void TPanel::SetBevelWidth(int w) {
  // At least 1.
  bevelWidth_ = std::max(1, w);
  UpdateFrame();
}
void TPanel::SetBorderStyle(TBorderStyle b) {
  borderStyle_ = b;
  UpdateFrame();
}

void TPanel::SetAlignment(TAlignment a) {
  alignment_ = a;
  static_cast<QLabel*>(widget_)->setAlignment(HAlign(a) | Qt::AlignVCenter);
}

void TPanel::ApplyColor() {
  if (!widget_) return;
  QPalette p = widget_->palette();
  p.setColor(QPalette::Window, ToQColor(Color()));
  widget_->setPalette(p);
  // Unlike a label, the face is filled even when no colour was set.
  widget_->setAutoFillBackground(true);  // a panel paints its face
}

// A panel's size does not follow its font.
void TPanel::FontChanged() {}

// ---------------- TScrollBox ----------------

namespace {
// The scroll area of a box, with the layout Qt has asked for done.
QScrollArea* Settled(QWidget* w) {
  // The box's widget is always a QScrollArea; pending layout requests are handled first so scroll
  // bar values read afterwards are current.
  auto* a = static_cast<QScrollArea*>(w);
  QCoreApplication::sendPostedEvents(a, QEvent::LayoutRequest);
  return a;
}
}  // namespace

TScrollBox::TScrollBox(TComponent* AOwner, TWinControl* AParent) : TWinControl(AOwner, AParent) {
  tabStop_ = false;
  width_ = 185;
  height_ = 41;
  auto* a = new QScrollArea;
  // inner_ holds the children and is not resized by the area: UpdateRange sets its size to the
  // children's extent, and the area scrolls over it.
  inner_ = new QWidget;
  inner_->resize(0, 0);
  a->setWidget(inner_);
  a->setWidgetResizable(false);
  // Painted by what lies behind, as the other containers are.
  a->viewport()->setAutoFillBackground(false);
  inner_->setAutoFillBackground(false);
  AttachWidget(a);
  UpdateBars();
}

TScrollBox::~TScrollBox() = default;

QWidget* TScrollBox::ClientWidget() const { return inner_; }

// The client size is the view left after the bars, worked out in UpdateBars.
int TScrollBox::ClientWidth() const { return viewW_; }
int TScrollBox::ClientHeight() const { return viewH_; }

void TScrollBox::SetBounds(int l, int t, int w, int h) {
  TWinControl::SetBounds(l, t, w, h);
  UpdateBars();
}

// A bar shows where what it scrolls is longer than the box; the vertical
// bar's width may leave the children too wide for the box, and the
// horizontal bar's height too long.
void TScrollBox::UpdateBars() {
  auto* a = static_cast<QScrollArea*>(widget_);
  if (!a) return;
  const int frame = 2 * a->frameWidth();
  const int bar = a->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, a->verticalScrollBar());
  const int w = std::max(0, width_ - frame), h = std::max(0, height_ - frame);
  bool v = vert_.Visible() && rangeH_ > h;
  const bool hz = horz_.Visible() && rangeW_ > w - (v ? bar : 0);
  if (hz && !v) v = vert_.Visible() && rangeH_ > h - bar;
  barV_ = v;
  barH_ = hz;
  viewW_ = std::max(0, w - (v ? bar : 0));
  viewH_ = std::max(0, h - (hz ? bar : 0));
  // Bars are set always on or always off, so Qt never shows a different set than the one viewW_
  // and viewH_ assume.
  a->setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  a->setHorizontalScrollBarPolicy(hz ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void TScrollBox::SetBorderStyle(TBorderStyle b) {
  borderStyle_ = b;
  static_cast<QScrollArea*>(widget_)->setFrameShape(b == TBorderStyle::bsNone ? QFrame::NoFrame
                                                                               : QFrame::StyledPanel);
  UpdateBars();
}

void TScrollBox::AdoptChild(TControl* c) {
  TWinControl::AdoptChild(c);
  // A new child can extend the scrolled range.
  UpdateRange();
}

void TScrollBox::ChildChanged(TControl*) { UpdateRange(); }

// The range runs to the right and bottom edges of the visible children; hidden children do not
// count, and it never goes below 0.
void TScrollBox::UpdateRange() {
  int r = 0, b = 0;
  for (TControl* c : controls_) {
    if (!c->Visible()) continue;
    r = std::max(r, c->Left() + c->Width());
    b = std::max(b, c->Top() + c->Height());
  }
  rangeW_ = r;
  rangeH_ = b;
  UpdateBars();
  // inner_ is sized to the range so the area scrolls exactly over the children.
  if (inner_) inner_->resize(r, b);
}

// Example: frame width 1 and scrolled 30 down gives a y origin of -29.
TPoint TScrollBox::ChildOrigin() const {
  auto* a = Settled(widget_);
  const int f = a->frameWidth();
  return TPoint(f - a->horizontalScrollBar()->value(), f - a->verticalScrollBar()->value());
}

void TScrollBox::ScrollInView(TControl* c) {
  int x = 0, y = 0;
  const TControl* at = c;
  // Adds each position on the way up to this box, plus the child origin of each parent in between;
  // a direct child adds none.
  for (; at && at != this; at = at->Parent()) {
    x += at->Left();
    y += at->Top();
    if (at->Parent() && at->Parent() != this) {
      const TPoint o = at->Parent()->ChildOrigin();
      x += o.x;
      y += o.y;
    }
  }
  // Nothing is scrolled for the box itself or a control not inside it.
  if (!at || c == this) return;
  auto* a = Settled(widget_);
  // Moves the bar as little as brings the control into view; when it is longer than the view its
  // start edge wins. Example: view 100 at 0, control at 150 and 30 high gives pos 80.
  auto fit = [](QScrollBar* bar, int from, int size, int view) {
    int pos = bar->value();
    if (from + size > pos + view) pos = from + size - view;
    if (from < pos) pos = from;
    bar->setValue(pos);
  };
  fit(a->horizontalScrollBar(), x, c->Width(), viewW_);
  fit(a->verticalScrollBar(), y, c->Height(), viewH_);
}

int TControlScrollBar::Position() const {
  // Read after settling, so a bar just shown has its current value.
  auto* a = Settled(box_.Widget());
  return (vertical_ ? a->verticalScrollBar() : a->horizontalScrollBar())->value();
}

void TControlScrollBar::SetPosition(int v) {
  auto* a = Settled(box_.Widget());
  (vertical_ ? a->verticalScrollBar() : a->horizontalScrollBar())->setValue(v);
}

// The children's extent, not the Qt bar's maximum.
int TControlScrollBar::Range() const { return vertical_ ? box_.rangeH_ : box_.rangeW_; }

// Only allows the bar; UpdateBars decides whether it is shown.
void TControlScrollBar::SetVisible(bool v) {
  visible_ = v;
  box_.UpdateBars();
}

// Whether the bar is shown now, as UpdateBars last decided.
bool TControlScrollBar::IsScrollBarVisible() const { return vertical_ ? box_.barV_ : box_.barH_; }

// ---------------- TComboBox ----------------

namespace {
// Items of a combo or list box, straight on the Qt widget, raising no events.
class ComboStrings : public TStrings {
public:
  // box belongs to the combo box control; the adapter only uses it.
  explicit ComboStrings(QComboBox* b) : box(b) {}
  QComboBox* box;
  int Count() const override { return box->count(); }
  AnsiString Get(int i) const override {
    if (i < 0 || i >= Count()) IndexError(i);
    return FromQ(box->itemText(i));
  }
  void Put(int i, const AnsiString& s) override {
    if (i < 0 || i >= Count()) IndexError(i);
    QSignalBlocker b(box);
    box->setItemText(i, ToQ(s));
  }
  void Insert(int i, const AnsiString& s) override {
    if (i < 0 || i > Count()) IndexError(i);
    QSignalBlocker b(box);
    // A new item is not a choice, and an edit box keeps its text.
    int idx = box->currentIndex();
    QString text = box->currentText();
    box->insertItem(i, ToQ(s));
    // Qt makes the first item current when an empty box gets one; this puts back "no choice".
    if (idx < 0) box->setCurrentIndex(-1);
    if (box->isEditable()) box->setEditText(text);
  }
  void Delete(int i) override {
    if (i < 0 || i >= Count()) IndexError(i);
    QSignalBlocker b(box);
    box->removeItem(i);
  }
  void Clear() override {
    QSignalBlocker b(box);
    box->clear();  // the list and the edit text, as Windows empties a combo box
    if (box->isEditable()) box->setEditText(QString());
  }
};
}  // namespace

struct TComboBox::Impl {
  // The same widget AttachWidget takes as widget_.
  QComboBox* box = nullptr;
  std::unique_ptr<ComboStrings> items;
  bool quiet = false;
};

TComboBox::TComboBox(TComponent* AOwner, TWinControl* AParent)
    : TWinControl(AOwner, AParent), impl_(std::make_unique<Impl>()) {
  auto* b = new QComboBox;
  impl_->box = b;
  impl_->items = std::make_unique<ComboStrings>(b);
  // Editable, with NoInsert so Enter never adds the typed text as an item and no completer to fill
  // in typing.
  b->setEditable(true);
  b->setInsertPolicy(QComboBox::NoInsert);
  b->setCompleter(nullptr);
  b->setMaxVisibleItems(dropDownCount_);
  width_ = 145;
  height_ = 21;
  // activated comes only from the user's choice, not from setCurrentIndex, so OnChange here is the
  // user's change.
  QObject::connect(b, &QComboBox::activated, [this](int) {
    if (OnChange) Dispatch(this, [&] { OnChange(this); });
  });
  AttachWidget(b);
  // Called last so the line edit exists and is connected and routed.
  SetStyle(TComboBoxStyle::csDropDown);
}

TComboBox::~TComboBox() = default;

QWidget* TComboBox::InputWidget() const {
  // Keys go to the line edit when there is one.
  if (impl_ && impl_->box && impl_->box->lineEdit()) return impl_->box->lineEdit();
  return widget_;
}

TStrings* TComboBox::Items() { return impl_->items.get(); }

int TComboBox::ItemIndex() const { return impl_->box->currentIndex(); }

// Silent; -1 also empties the edit text of an editable box.
void TComboBox::SetItemIndex(int i) {
  QSignalBlocker b(impl_->box);
  if (i < -1 || i >= impl_->box->count()) i = -1;
  impl_->box->setCurrentIndex(i);
  if (i < 0 && impl_->box->isEditable()) impl_->box->setEditText(QString());
}

AnsiString TComboBox::DoGetText() const { return FromQ(impl_->box->currentText()); }

void TComboBox::DoSetText(const AnsiString& s) {
  QSignalBlocker b(impl_->box);
  if (impl_->box->isEditable()) {
    impl_->box->setEditText(ToQ(s));
  } else {
    // Without an edit box the text picks the item IndexOf finds.
    impl_->box->setCurrentIndex(impl_->items->IndexOf(s));
  }
}

// Only csDropDown is editable; the current index is kept across the change of editability.
void TComboBox::SetStyle(TComboBoxStyle s) {
  style_ = s;
  QComboBox* b = impl_->box;
  QSignalBlocker block(b);
  int idx = b->currentIndex();
  b->setEditable(s == TComboBoxStyle::csDropDown);
  if (QLineEdit* le = b->lineEdit()) {
    b->setCompleter(nullptr);
    // Typing raises OnChange (the user's change); code changes go through the blocker.
    if (!le->property("vclTyping").isValid()) {
      le->setProperty("vclTyping", true);
      QObject::connect(le, &QLineEdit::textEdited, b, [this](const QString&) {
        if (OnChange) Dispatch(this, [&] { OnChange(this); });
      });
    }
    RouteInput(le);
  }
  b->setCurrentIndex(idx);
}

bool TComboBox::DroppedDown() const { return impl_->box->view() && impl_->box->view()->isVisible(); }

void TComboBox::SetDroppedDown(bool v) {
  if (v)
    impl_->box->showPopup();
  else
    impl_->box->hidePopup();
}

void TComboBox::SetMaxLength(int v) { maxLength_ = std::max(0, v); }

bool TComboBox::KeyPressFilter(char& key) {
  if (TWinControl::KeyPressFilter(key)) return true;
  QLineEdit* le = impl_->box->lineEdit();
  // Control characters and boxes without a line edit or MaxLength pass.
  if (!le || maxLength_ <= 0 || static_cast<unsigned char>(key) < 0x20) return false;
  // Returning true swallows the key when the text outside the selection is already at MaxLength.
  // Example: MaxLength 5, text of 5 with 2 selected gives 3, so the key passes.
  return le->text().size() - le->selectedText().size() >= maxLength_;
}

void TComboBox::SetDropDownCount(int n) {
  dropDownCount_ = std::max(1, n);
  impl_->box->setMaxVisibleItems(dropDownCount_);
}

// Like a user choice: the index is set silently, then OnChange is raised once.
void TComboBox::Pick(int i) {
  if (i < 0 || i >= impl_->box->count()) return;
  {
    QSignalBlocker b(impl_->box);
    impl_->box->setCurrentIndex(i);
  }
  if (OnChange) Dispatch(this, [&] { OnChange(this); });
}

void TComboBox::ApplyColor() {
  if (!widget_ || !colorSet_) return;
  QPalette p = widget_->palette();
  p.setColor(QPalette::Base, ToQColor(Color()));
  widget_->setPalette(p);
}

// ---------------- TListBox ----------------

namespace {
class ListStrings : public TStrings {
public:
  explicit ListStrings(QListWidget* l) : list(l) {}
  QListWidget* list;
  int Count() const override { return list->count(); }
  AnsiString Get(int i) const override {
    if (i < 0 || i >= Count()) IndexError(i);
    return FromQ(list->item(i)->text());
  }
  void Put(int i, const AnsiString& s) override {
    if (i < 0 || i >= Count()) IndexError(i);
    list->item(i)->setText(ToQ(s));
  }
  void Insert(int i, const AnsiString& s) override {
    if (i < 0 || i > Count()) IndexError(i);
    QSignalBlocker b(list);
    list->insertItem(i, ToQ(s));
  }
  void Delete(int i) override {
    if (i < 0 || i >= Count()) IndexError(i);
    QSignalBlocker b(list);
    delete list->takeItem(i);
  }
  void Clear() override {
    QSignalBlocker b(list);
    list->clear();
  }

protected:
  // Painting is held off while an update block is open.
  void SetUpdateState(bool updating) override { list->setUpdatesEnabled(!updating); }
};
}  // namespace

struct TListBox::Impl {
  QListWidget* list = nullptr;
  std::unique_ptr<ListStrings> items;
};

TListBox::TListBox(TComponent* AOwner, TWinControl* AParent)
    : TWinControl(AOwner, AParent), impl_(std::make_unique<Impl>()) {
  auto* l = new QListWidget;
  l->setTextElideMode(Qt::ElideNone);  // long lines are cut at the edge, not shortened with "..."
  impl_->list = l;
  impl_->items = std::make_unique<ListStrings>(l);
  // One selection at most, so ItemIndex is the current row.
  l->setSelectionMode(QAbstractItemView::SingleSelection);
  l->setEditTriggers(QAbstractItemView::NoEditTriggers);
  l->setUniformItemSizes(true);
  width_ = 121;
  height_ = 97;
  // Each change of current row raises OnClick, from the user or Pick; SetItemIndex blocks it.
  QObject::connect(l, &QListWidget::currentRowChanged, [this](int) { TControl::Click(); });
  AttachWidget(l);
  // Clicks land on the viewport: route them to this control too.
  RouteInput(l->viewport());
}

TListBox::~TListBox() = default;

QWidget* TListBox::InputWidget() const { return widget_; }

TStrings* TListBox::Items() { return impl_->items.get(); }

int TListBox::ItemIndex() const { return impl_->list->currentRow(); }

void TListBox::SetItemIndex(int i) {
  QSignalBlocker b(impl_->list);
  if (i < -1 || i >= impl_->list->count()) i = -1;
  // -1 also clears the selection so no row stays highlighted.
  impl_->list->setCurrentRow(i);
  if (i < 0) impl_->list->clearSelection();
}

// Kept at least 1.
void TListBox::SetItemHeight(int h) { itemHeight_ = std::max(1, h); }

int TListBox::TopIndex() const {
  // The item at the viewport's top-left corner is the first one shown; 0 when there is none.
  QListWidgetItem* it = impl_->list->itemAt(1, 1);
  return it ? impl_->list->row(it) : 0;
}

void TListBox::Pick(int i) {
  if (i < 0 || i >= impl_->list->count()) return;
  // Picking the row already current raises nothing, since the row does not change.
  impl_->list->setCurrentRow(i);  // raises OnClick through the selection change
}

void TListBox::ApplyColor() {
  if (!widget_ || !colorSet_) return;
  QPalette p = widget_->palette();
  p.setColor(QPalette::Base, ToQColor(Color()));
  widget_->setPalette(p);
}

}  // namespace vcl
