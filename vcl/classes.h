// Base classes shared by every part of the program: objects, string lists,
// components with owners and names, event types and the small value types
// of the window layer (colours, points, alignments).
// This header and classes.cpp use no Qt: the device link and the store link
// the Qt-free library vcl_rtl only. (TTimer is declared here, as the program
// expects, but implemented in the GUI library.)
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "vcl/sysutils.h"

namespace vcl {

// ---- colours: 0x00BBGGRR, system colours 0x800000xx ----
using TColor = int32_t;
constexpr TColor RGB(int r, int g, int b) { return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16); }
constexpr TColor clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080,
                 clNavy = 0x800000, clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080,
                 clSilver = 0xC0C0C0, clRed = 0x0000FF, clLime = 0x00FF00, clYellow = 0x00FFFF,
                 clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clAqua = 0xFFFF00, clWhite = 0xFFFFFF,
                 clMoneyGreen = 0xC0DCC0, clSkyBlue = 0xF0CAA6, clCream = 0xF0FBFF, clMedGray = 0xA4A0A0;
constexpr TColor clSystemColor = int32_t(0x80000000);
constexpr TColor clScrollBar = clSystemColor | 0, clBackground = clSystemColor | 1,
                 clActiveCaption = clSystemColor | 2, clInactiveCaption = clSystemColor | 3,
                 clMenu = clSystemColor | 4, clWindow = clSystemColor | 5, clWindowFrame = clSystemColor | 6,
                 clMenuText = clSystemColor | 7, clWindowText = clSystemColor | 8,
                 clCaptionText = clSystemColor | 9, clActiveBorder = clSystemColor | 10,
                 clInactiveBorder = clSystemColor | 11, clAppWorkSpace = clSystemColor | 12,
                 clHighlight = clSystemColor | 13, clHighlightText = clSystemColor | 14,
                 clBtnFace = clSystemColor | 15, clBtnShadow = clSystemColor | 16,
                 clGrayText = clSystemColor | 17, clBtnText = clSystemColor | 18,
                 clInactiveCaptionText = clSystemColor | 19, clBtnHighlight = clSystemColor | 20,
                 cl3DDkShadow = clSystemColor | 21, cl3DLight = clSystemColor | 22,
                 clInfoText = clSystemColor | 23, clInfoBk = clSystemColor | 24;
constexpr TColor clNone = 0x1FFFFFFF, clDefault = 0x20000000;
// The RGB value a colour is drawn with (system colours resolved to the classic scheme).
TColor ColorToRGB(TColor c);

// ---- small value types ----
enum TModalResult {
  mrNone = 0,
  mrOk = 1,
  mrCancel = 2,
  mrAbort = 3,
  mrRetry = 4,
  mrIgnore = 5,
  mrYes = 6,
  mrNo = 7,
  mrAll = 8
};
enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned;  // or-ed TFontStyle values
enum TShiftStateFlag : unsigned {
  ssShift = 1,
  ssAlt = 2,
  ssCtrl = 4,
  ssLeft = 8,
  ssRight = 16,
  ssMiddle = 32,
  ssDouble = 64
};
using TShiftState = unsigned;  // or-ed TShiftStateFlag values
enum class TMouseButton { mbLeft, mbRight, mbMiddle };
enum class TDragState { dsDragEnter, dsDragLeave, dsDragMove };
enum class TDragMode { dmManual, dmAutomatic };
enum class TCloseAction { caNone, caHide, caFree, caMinimize };
enum class TAlignment { taLeftJustify, taRightJustify, taCenter };
enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
struct TPoint {
  int x = 0, y = 0;
  TPoint() = default;
  TPoint(int ax, int ay) : x(ax), y(ay) {}
  bool operator==(const TPoint&) const = default;
};
struct TRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  TRect() = default;
  TRect(int l, int t, int r, int b) : Left(l), Top(t), Right(r), Bottom(b) {}
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool operator==(const TRect&) const = default;
};
inline TPoint Point(int x, int y) { return TPoint(x, y); }
inline TRect Rect(int l, int t, int r, int b) { return TRect(l, t, r, b); }

class TObject {
public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject();
};
class TPersistent : public TObject {};

// ---- events ----
using TNotifyEvent = std::function<void(TObject* Sender)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;
using TKeyEvent = std::function<void(TObject* Sender, uint16_t& Key, TShiftState Shift)>;
using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TDragOverEvent =
    std::function<void(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept)>;
using TDragDropEvent = std::function<void(TObject* Sender, TObject* Source, int X, int Y)>;
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;

// Binds an event to a handler method: OnClick = Bind(this, &TfmMain::btOkClick).
template <class C, class R, class... A>
auto Bind(C* self, R (C::*m)(A...)) {
  return [self, m](A... a) { (self->*m)(a...); };
}

// ---- string lists ----
// Index errors throw EStringListError("List index out of bounds (n)").
class TStrings : public TPersistent {
public:
  virtual int Count() const = 0;
  virtual AnsiString Get(int i) const = 0;
  virtual void Put(int i, const AnsiString& s) = 0;
  virtual int Add(const AnsiString& s);  // appends (Insert at Count)
  virtual void Insert(int i, const AnsiString& s) = 0;
  virtual void Delete(int i) = 0;
  virtual void Clear() = 0;
  AnsiString operator[](int i) const { return Get(i); }
  AnsiString Strings(int i) const { return Get(i); }
  void SetStrings(int i, const AnsiString& s) { Put(i, s); }
  // Case-insensitive by the Windows-1252 rules; -1 when absent.
  virtual int IndexOf(const AnsiString& s) const;
  // Lines joined with "\r\n" (each line ends with one). SetText splits at
  // "\r\n", "\n" or a lone "\r".
  virtual AnsiString Text() const;
  virtual void SetText(const AnsiString& s);
  AnsiString CommaText() const;
  virtual void Assign(const TStrings& src);
  void AddStrings(const TStrings& src);
  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return updateCount_; }
  int Add(const char* s) { return Add(AnsiString(s)); }

protected:
  // Called with true on the first BeginUpdate and false on the last EndUpdate.
  virtual void SetUpdateState(bool /*updating*/) {}
  [[noreturn]] static void IndexError(int i);

private:
  int updateCount_ = 0;
};

class TStringList : public TStrings {
public:
  TStringList() = default;
  int Count() const override { return int(items_.size()); }
  AnsiString Get(int i) const override;
  void Put(int i, const AnsiString& s) override;
  using TStrings::Add;
  void Insert(int i, const AnsiString& s) override;
  void Delete(int i) override;
  void Clear() override { items_.clear(); }
  bool Sorted() const { return sorted_; }
  void SetSorted(bool v);  // keeps the list in AnsiCompareText order; Add inserts in place
  int Add(const AnsiString& s) override;
  int IndexOf(const AnsiString& s) const override;
  void Sort();
  void Exchange(int a, int b);
  const std::vector<AnsiString>& Items() const { return items_; }

private:
  std::vector<AnsiString> items_;
  bool sorted_ = false;
};

// A byte buffer with a position (LoadFromStream/SaveToStream of pictures).
class TMemoryStream : public TObject {
public:
  int64_t Size() const { return int64_t(data_.size()); }
  void SetSize(int64_t n);
  int64_t Position() const { return pos_; }
  void SetPosition(int64_t p);
  int Write(const void* buf, int n);  // at Position, growing the buffer
  int Read(void* buf, int n);         // from Position; returns the bytes read
  void Clear() {
    data_.clear();
    pos_ = 0;
  }
  const uint8_t* Memory() const { return data_.data(); }
  std::vector<uint8_t>& Bytes() { return data_; }
  const std::vector<uint8_t>& Bytes() const { return data_; }
  bool LoadFromFile(const AnsiString& path);

private:
  std::vector<uint8_t> data_;
  int64_t pos_ = 0;
};

// ---- components: a name, a tag, an owner that destroys what it owns ----
class TComponent : public TPersistent {
public:
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;  // destroys the owned components, last created first
  const AnsiString& Name() const { return name_; }
  void SetName(const AnsiString& n) { name_ = n; }
  int Tag() const { return tag_; }
  void SetTag(int t) { tag_ = t; }
  TComponent* Owner() const { return owner_; }
  // Case-insensitive search among the components this one owns (one level).
  TComponent* FindComponent(const AnsiString& name) const;
  int ComponentCount() const { return int(components_.size()); }
  TComponent* Components(int i) const;  // throws EStringListError-like index error
  int ComponentIndex() const;           // position in the owner's list, -1 without owner
  void InsertComponent(TComponent* c);  // takes ownership (removes it from its old owner)
  void RemoveComponent(TComponent* c);  // gives up ownership without destroying it
  void DestroyComponents();
  bool Destroying() const { return destroying_; }

protected:
  // Runs just before an owner destroys this component (forms raise OnDestroy here,
  // while the derived object is still whole).
  virtual void BeforeDestruction() {}
  friend class TApplication;

private:
  AnsiString name_;
  int tag_ = 0;
  TComponent* owner_ = nullptr;
  std::vector<TComponent*> components_;
  bool destroying_ = false;
};

// A repeating timer on the window thread. Its interval follows the sleep scale
// (vcl::SetSleepScale), so tests that shorten waits shorten timers alike.
// A handler's exception goes to Application->HandleException.
class TTimer : public TComponent {
public:
  explicit TTimer(TComponent* AOwner);
  ~TTimer() override;
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v);
  unsigned Interval() const { return interval_; }
  void SetInterval(unsigned ms);
  TNotifyEvent OnTimer;

private:
  void Update();
  bool enabled_ = true;
  unsigned interval_ = 1000;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vcl
