/*
 * Unit tests for the Qt-free base classes: string list search, text joining and splitting, index
 * errors, update nesting and sorted insertion, component ownership and destruction order, Bind on
 * handler methods, colour values and the byte stream. Each test builds its objects on the spot and
 * checks results by value, often looping over a table of inputs and expected outputs.
 */
#include "vcl/classes.h"

#include <gtest/gtest.h>

using namespace vcl;

// The last entry keeps its no-break byte, so "a b" with a plain space must not match it. "STRASSE"
// must not match either: the comparison folds case byte by byte and does not expand letters.
TEST(StringList, IndexOfIgnoresCaseByWindows1252Rules) {
  TStringList l;
  l.Add("joão@exemplo.com");
  l.Add("ÇÉU");
  l.Add("straße");
  l.Add(
      "a\xA0"
      "b");  // NBSP is not a blank
  struct {
    const char* key;
    int index;
  } cases[] = {
      {"JOÃO@EXEMPLO.COM", 0},
      {"joão@exemplo.com", 0},
      {"çéu", 1},
      {"STRAßE", 2},
      {"STRASSE", -1},
      {"a b", -1},
      {"A\xA0"
       "B",
       3},
      {"", -1},
  };
  for (auto& c : cases) EXPECT_EQ(l.IndexOf(c.key), c.index) << c.key;
}

// Text() ends every line with CRLF, the empty line included. SetText treats a trailing break as
// the end of the last line, so "a\nb\n" gives two lines, "\r\n" gives one empty line and "" gives
// none.
TEST(StringList, TextJoinsWithCrLfAndSplitsAnyBreak) {
  TStringList l;
  l.Add("um");
  l.Add("");
  l.Add("três");
  EXPECT_EQ(l.Text(), "um\r\n\r\ntrês\r\n");
  struct {
    const char* in;
    std::vector<AnsiString> lines;
  } cases[] = {
      {"a\r\nb", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\rb\r\n", {"a", "b"}},
      {"\r\n", {""}},
      {"", {}},
      {"x\r\n\r\ny", {"x", "", "y"}},
  };
  for (auto& c : cases) {
    l.SetText(c.in);
    ASSERT_EQ(l.Count(), int(c.lines.size())) << c.in;
    for (int i = 0; i < l.Count(); ++i) EXPECT_EQ(l[i], c.lines[size_t(i)]) << c.in;
  }
}

// The helper returns the message of the caught EStringListError, or "no error" when the call does
// not throw. Insert accepts indexes 0..Count, so 2 fails on a one-item list and 1 appends.
TEST(StringList, IndexErrorsCarryTheIndex) {
  TStringList l;
  l.Add("x");
  auto msg = [](auto f) {
    try {
      f();
    } catch (const EStringListError& e) {
      return e.Message();
    }
    return AnsiString("no error");
  };
  EXPECT_EQ(msg([&] { (void)l.Get(1); }), "List index out of bounds (1)");
  EXPECT_EQ(msg([&] { (void)l[-1]; }), "List index out of bounds (-1)");
  EXPECT_EQ(msg([&] { l.Delete(5); }), "List index out of bounds (5)");
  EXPECT_EQ(msg([&] { l.Put(1, "y"); }), "List index out of bounds (1)");
  EXPECT_EQ(msg([&] { l.Insert(2, "y"); }), "List index out of bounds (2)");
  l.Insert(1, "y");  // inserting at Count is appending
  EXPECT_EQ(l.Text(), "x\r\ny\r\n");
}

// The outer BeginUpdate records true. Assign's own update pair stays nested inside it and records
// nothing, and only the matching EndUpdate records false.
TEST(StringList, AssignCopiesAndUpdatesNest) {
  struct Counting : TStringList {
    std::vector<bool> states;
    void SetUpdateState(bool u) override { states.push_back(u); }
  } dst;
  TStringList src;
  src.Add("b");
  src.Add("a");
  dst.Add("old");
  dst.BeginUpdate();
  dst.Assign(src);
  EXPECT_EQ(dst.states, std::vector<bool>{true});
  dst.EndUpdate();
  EXPECT_EQ(dst.states, (std::vector<bool>{true, false}));
  EXPECT_EQ(dst.Text(), "b\r\na\r\n");
  dst.Assign(dst);  // self-assignment keeps the list
  EXPECT_EQ(dst.Count(), 2);
  dst.EndUpdate();  // an unmatched EndUpdate is harmless
  EXPECT_EQ(dst.UpdateCount(), 0);
}

// Adds go in unsorted order. Sorted insertion puts "C" after "b" because the compare ignores case,
// and the "Á" entry ends last.
TEST(StringList, SortedAddKeepsOrder) {
  TStringList l;
  l.SetSorted(true);
  for (const char* s : {"b", "Á", "a", "C"}) l.Add(s);
  EXPECT_EQ(l.Text(), "a\r\nb\r\nC\r\n\xC1\r\n");
}

// Probe logs its name in its own destructor, which runs before TComponent's destructor frees the
// children. That is why "a" is logged before its child "a1". Deleting c first logs "c", and root
// then frees b before a.
TEST(Component, OwnerDestroysWhatItOwnsLastFirst) {
  std::vector<AnsiString> order;
  struct Probe : TComponent {
    std::vector<AnsiString>* log;
    Probe(TComponent* o, const char* n, std::vector<AnsiString>* l) : TComponent(o), log(l) { SetName(n); }
    ~Probe() override { log->push_back(Name()); }
  };
  auto* root = new TComponent(nullptr);
  auto* a = new Probe(root, "a", &order);
  new Probe(a, "a1", &order);
  new Probe(root, "b", &order);
  auto* c = new Probe(root, "c", &order);
  EXPECT_EQ(root->ComponentCount(), 3);
  EXPECT_EQ(root->FindComponent("B")->Name(), "b");  // names compare without case
  EXPECT_EQ(root->FindComponent("a1"), nullptr);     // one level only
  EXPECT_EQ(c->ComponentIndex(), 2);
  delete c;  // a component deleted early leaves its owner's list
  EXPECT_EQ(root->ComponentCount(), 2);
  EXPECT_THROW(root->Components(2), EStringListError);
  a->SetTag(-1);
  EXPECT_EQ(a->Tag(), -1);
  delete root;
  EXPECT_EQ(order, (std::vector<AnsiString>{"c", "b", "a", "a1"}));
}

// InsertComponent must take x out of one's list, and RemoveComponent leaves x ownerless, so the
// final delete is the only one that frees it.
TEST(Component, InsertComponentMovesOwnership) {
  TComponent one(nullptr), two(nullptr);
  auto* x = new TComponent(&one);
  two.InsertComponent(x);
  EXPECT_EQ(one.ComponentCount(), 0);
  EXPECT_EQ(x->Owner(), &two);
  two.RemoveComponent(x);
  EXPECT_EQ(x->Owner(), nullptr);
  delete x;
}

TEST(Classes, BindCallsTheMethod) {
  struct Form {
    TObject* got = nullptr;
    char key = 0;
    void Click(TObject* s) { got = s; }
    void Press(TObject*, char& k) {
      key = k;
      k = 0;
    }
  } f;
  TObject sender;
  TNotifyEvent ev = Bind(&f, &Form::Click);
  ev(&sender);
  EXPECT_EQ(f.got, &sender);
  TKeyPressEvent kp = Bind(&f, &Form::Press);
  char k = 'x';
  kp(&sender, k);
  EXPECT_EQ(f.key, 'x');
  EXPECT_EQ(k, 0);  // a handler can swallow the key through the reference
}

// Colours hold red in the low byte, so RGB(145,210,250) packs 250 (0xFA) into the top byte. A
// plain RGB value passes through ColorToRGB unchanged.
TEST(Classes, ColoursAreVclValues) {
  EXPECT_EQ(clRed, 255);
  EXPECT_EQ(clLime, 65280);
  EXPECT_EQ(RGB(145, 210, 250), 0xFAD291);
  EXPECT_EQ(ColorToRGB(clWindow), clWhite);
  EXPECT_EQ(ColorToRGB(clWindowText), clBlack);
  EXPECT_EQ(ColorToRGB(14155775), 14155775);
}

// Writing "XYZ" at position 1 overwrites "bc" and grows the buffer by one byte, to "aXYZ". A read
// asks for 8 bytes but gets only the 4 that remain, and a read at the end returns 0.
TEST(MemoryStream, WriteReadAndPosition) {
  TMemoryStream m;
  m.Write("abc", 3);
  m.SetPosition(1);
  m.Write("XYZ", 3);
  EXPECT_EQ(m.Size(), 4);
  m.SetPosition(0);
  char buf[8] = {};
  EXPECT_EQ(m.Read(buf, 8), 4);
  EXPECT_STREQ(buf, "aXYZ");
  EXPECT_EQ(m.Read(buf, 8), 0);
}
