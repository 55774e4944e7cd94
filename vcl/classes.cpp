/*
 * Implements the string-list, memory-stream and component-ownership classes. TStrings builds its
 * generic operations on the virtual accessors that TStringList provides over a vector. BeginUpdate
 * and EndUpdate nest through a counter. TComponent keeps an owner pointer and a list of owned
 * children, and deletes the children when it is destroyed.
 */
#include "vcl/classes.h"

#include <algorithm>

namespace vcl {

TObject::~TObject() = default;

TColor ColorToRGB(TColor c) {
  // Plain RGB values, clNone and clDefault come back with the top byte masked off; system colours
  // index the table below by their low byte.
  if ((c & clSystemColor) == 0 || c == clNone || c == clDefault) return c & 0xFFFFFF;
  // The classic Windows scheme, so colours read the same on every machine.
  static const TColor sys[] = {
      RGB(200, 200, 200),  // scroll bar
      RGB(0, 0, 0),        // background
      RGB(10, 36, 106),    // active caption
      RGB(128, 128, 128),  // inactive caption
      RGB(240, 240, 240),  // menu
      RGB(255, 255, 255),  // window
      RGB(100, 100, 100),  // window frame
      RGB(0, 0, 0),        // menu text
      RGB(0, 0, 0),        // window text
      RGB(255, 255, 255),  // caption text
      RGB(180, 180, 180),  // active border
      RGB(244, 247, 252),  // inactive border
      RGB(171, 171, 171),  // app workspace
      RGB(51, 153, 255),   // highlight
      RGB(255, 255, 255),  // highlight text
      RGB(240, 240, 240),  // button face
      RGB(160, 160, 160),  // button shadow
      RGB(109, 109, 109),  // grey text
      RGB(0, 0, 0),        // button text
      RGB(67, 78, 84),     // inactive caption text
      RGB(255, 255, 255),  // button highlight
      RGB(105, 105, 105),  // 3D dark shadow
      RGB(227, 227, 227),  // 3D light
      RGB(0, 0, 0),        // info text
      RGB(255, 255, 225),  // info background
  };
  // Example: low byte 5 gives the window entry, white; the table has 25 entries, so index 25 or
  // more gives 0.
  unsigned idx = unsigned(c & 0xFF);
  if (idx < sizeof(sys) / sizeof(sys[0])) return sys[idx];
  return 0;
}

// ---------------- TStrings ----------------

void TStrings::IndexError(int i) { throw EStringListError("List index out of bounds (" + IntToStr(i) + ")"); }

int TStrings::Add(const AnsiString& s) {
  // Appends through Insert at Count, so a subclass only has to provide Insert; the result is the
  // new item's index.
  int n = Count();
  Insert(n, s);
  return n;
}

namespace {
// Equal ignoring case by the Windows-1252 rules, without building upper-case copies.
bool SameTextFast(const AnsiString& a, const AnsiString& upperB) {
  // upperB must already be upper case. Each byte of a is compared raw first and upper-cased only
  // on a mismatch.
  if (a.size() != upperB.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != upperB[i] && AnsiUpperChar(a[i]) != upperB[i]) return false;
  return true;
}
}  // namespace

int TStrings::IndexOf(const AnsiString& s) const {
  // Upper-cases the key once, so each comparison only upper-cases the list item; returns the first
  // match or -1.
  AnsiString key = AnsiUpperCase(s);
  int n = Count();
  for (int i = 0; i < n; ++i)
    if (SameTextFast(Get(i), key)) return i;
  return -1;
}

// Same search as the base class, but reads the vector directly instead of calling the
// bounds-checked Get.
int TStringList::IndexOf(const AnsiString& s) const {
  AnsiString key = AnsiUpperCase(s);
  for (size_t i = 0; i < items_.size(); ++i)
    if (SameTextFast(items_[i], key)) return int(i);
  return -1;
}

AnsiString TStrings::Text() const {
  AnsiString r;
  int n = Count();
  // Every line, the last included, ends in CRLF; an empty list gives empty text.
  for (int i = 0; i < n; ++i) {
    r += Get(i);
    r += "\r\n";
  }
  return r;
}

void TStrings::SetText(const AnsiString& s) {
  BeginUpdate();
  try {
    Clear();
    size_t i = 0, start = 0;
    // CR, LF or CRLF each end one line. Example: "a\r\nb\n\nc" gives a, b, an empty line and c. A
    // trailing break adds no empty line.
    while (i < s.size()) {
      char c = s[i];
      if (c == '\r' || c == '\n') {
        Add(s.substr(start, i - start));
        if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
        start = ++i;
      } else {
        ++i;
      }
    }
    if (start < s.size()) Add(s.substr(start));
  } catch (...) {
    // Ends the update on the throw path too, so the counter is not left raised.
    EndUpdate();
    throw;
  }
  EndUpdate();
}

AnsiString TStrings::CommaText() const {
  AnsiString r;
  for (int i = 0; i < Count(); ++i) {
    if (i) r += ',';
    AnsiString v = Get(i);
    // Values that are empty or hold a space, comma or quote are quoted, with inner quotes doubled:
    // a"b becomes "a""b".
    bool quote = v.empty() || v.find_first_of(" ,\"") != AnsiString::npos;
    if (quote) {
      r += '"';
      for (char c : v) {
        if (c == '"') r += '"';
        r += c;
      }
      r += '"';
    } else {
      r += v;
    }
  }
  return r;
}

void TStrings::Assign(const TStrings& src) {
  // Returns early on self-assignment, because Clear would wipe the source before it was read.
  if (&src == this) return;
  std::vector<AnsiString> copy;
  for (int i = 0; i < src.Count(); ++i) copy.push_back(src.Get(i));
  BeginUpdate();
  try {
    Clear();
    for (auto& s : copy) Add(s);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TStrings::AddStrings(const TStrings& src) {
  std::vector<AnsiString> copy;
  for (int i = 0; i < src.Count(); ++i) copy.push_back(src.Get(i));
  BeginUpdate();
  for (auto& s : copy) Add(s);
  EndUpdate();
}

void TStrings::BeginUpdate() {
  // Only the first of nested calls reports the update state; inner calls just count.
  if (updateCount_++ == 0) SetUpdateState(true);
}

void TStrings::EndUpdate() {
  // An unmatched EndUpdate is ignored, so the counter never goes below zero.
  if (updateCount_ == 0) return;
  if (--updateCount_ == 0) SetUpdateState(false);
}

// ---------------- TStringList ----------------

AnsiString TStringList::Get(int i) const {
  if (i < 0 || i >= Count()) IndexError(i);
  return items_[size_t(i)];
}

void TStringList::Put(int i, const AnsiString& s) {
  if (i < 0 || i >= Count()) IndexError(i);
  items_[size_t(i)] = s;
}

void TStringList::Insert(int i, const AnsiString& s) {
  // Accepts i == Count, which appends, while Get, Put and Delete require i < Count. Insert ignores
  // sorting.
  if (i < 0 || i > Count()) IndexError(i);
  items_.insert(items_.begin() + i, s);
}

void TStringList::Delete(int i) {
  if (i < 0 || i >= Count()) IndexError(i);
  items_.erase(items_.begin() + i);
}

int TStringList::Add(const AnsiString& s) {
  if (!sorted_) {
    items_.push_back(s);
    return Count() - 1;
  }
  // upper_bound with the case-insensitive comparison places an equal string after the existing
  // ones, and the returned index is where it landed.
  auto it = std::upper_bound(items_.begin(), items_.end(), s, [](const AnsiString& a, const AnsiString& b) {
    return AnsiCompareText(a, b) < 0;
  });
  int pos = int(it - items_.begin());
  items_.insert(it, s);
  return pos;
}

void TStringList::SetSorted(bool v) {
  sorted_ = v;
  // Turning sorting off keeps the current order; the stable sort keeps case-insensitive equals in
  // their prior order.
  if (v) Sort();
}

void TStringList::Sort() {
  std::stable_sort(items_.begin(), items_.end(),
                   [](const AnsiString& a, const AnsiString& b) { return AnsiCompareText(a, b) < 0; });
}

void TStringList::Exchange(int a, int b) {
  if (a < 0 || a >= Count()) IndexError(a);
  if (b < 0 || b >= Count()) IndexError(b);
  std::swap(items_[size_t(a)], items_[size_t(b)]);
}

// ---------------- TMemoryStream ----------------

void TMemoryStream::SetSize(int64_t n) {
  // A negative size becomes 0, and the position is pulled back to the new end.
  data_.resize(size_t(std::max<int64_t>(0, n)));
  if (pos_ > Size()) pos_ = Size();
}

void TMemoryStream::SetPosition(int64_t p) { pos_ = std::clamp<int64_t>(p, 0, Size()); }

int TMemoryStream::Write(const void* buf, int n) {
  if (n <= 0) return 0;
  // Writing past the end grows the buffer: size 10, position 8, writing 5 gives size 13.
  if (pos_ + n > Size()) data_.resize(size_t(pos_ + n));
  std::copy_n(static_cast<const uint8_t*>(buf), n, data_.begin() + pos_);
  pos_ += n;
  return n;
}

int TMemoryStream::Read(void* buf, int n) {
  if (n <= 0) return 0;
  // Reads only what remains: size 10, position 8, asking 5 reads 2.
  int avail = int(std::min<int64_t>(n, Size() - pos_));
  std::copy_n(data_.begin() + pos_, avail, static_cast<uint8_t*>(buf));
  pos_ += avail;
  return avail;
}

bool TMemoryStream::LoadFromFile(const AnsiString& path) {
  std::vector<uint8_t> d;
  if (!ReadFileBytes(path, d)) return false;
  // On a failed read the old contents and position are kept.
  data_ = std::move(d);
  pos_ = 0;
  return true;
}

// ---------------- TComponent ----------------

TComponent::TComponent(TComponent* AOwner) {
  if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
  // The flag is set before the children are deleted, so code run during their destruction can see
  // it.
  destroying_ = true;
  DestroyComponents();
  if (owner_) owner_->RemoveComponent(this);
}

void TComponent::DestroyComponents() {
  while (!components_.empty()) {
    TComponent* c = components_.back();
    components_.pop_back();
    // Clearing owner_ first stops the child's destructor from calling RemoveComponent on this
    // list; taking from the back deletes in reverse order of insertion.
    c->owner_ = nullptr;
    c->BeforeDestruction();
    delete c;
  }
}

TComponent* TComponent::FindComponent(const AnsiString& name) const {
  // An empty name never matches, not even unnamed children; otherwise the first case-insensitive
  // match wins.
  if (name.empty()) return nullptr;
  for (TComponent* c : components_)
    if (SameText(c->name_, name)) return c;
  return nullptr;
}

TComponent* TComponent::Components(int i) const {
  if (i < 0 || i >= ComponentCount())
    throw EStringListError("List index out of bounds (" + IntToStr(i) + ")");
  return components_[size_t(i)];
}

int TComponent::ComponentIndex() const {
  if (!owner_) return -1;
  auto& v = owner_->components_;
  auto it = std::find(v.begin(), v.end(), this);
  return it == v.end() ? -1 : int(it - v.begin());
}

void TComponent::InsertComponent(TComponent* c) {
  // Re-inserting under the same owner does nothing; a component that belongs to another owner is
  // removed from there first.
  if (!c || c->owner_ == this) return;
  if (c->owner_) c->owner_->RemoveComponent(c);
  components_.push_back(c);
  c->owner_ = this;
}

void TComponent::RemoveComponent(TComponent* c) {
  auto it = std::find(components_.begin(), components_.end(), c);
  if (it != components_.end()) components_.erase(it);
  // owner_ is cleared only if this is the owner, so a pointer not in the list changes nothing.
  if (c && c->owner_ == this) c->owner_ = nullptr;
}

}  // namespace vcl
