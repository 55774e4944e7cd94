/*
 * Qt-backed progress bar, page control with tab sheets, date/time picker and tree view. Each
 * control builds its Qt widget in the constructor, attaches it and keeps its own state (range and
 * position, page list, kind and minimum, node objects) in step with the widget. Qt signals are
 * turned into the program's events through Dispatch. Flags set around changes made in code
 * (internal_, settingValue_, quiet_) keep those changes from raising user events. Tree nodes are
 * owned by TTreeNodes and linked both ways with QTreeWidgetItem: the item stores the node pointer
 * under a private data role.
 */
#include "vcl/comctrls.h"

#include <QDateTimeEdit>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>

#include "vcl/qtbridge.h"

namespace vcl {

// ======================= TProgressBar =======================

TProgressBar::TProgressBar(TComponent* AOwner, TWinControl* AParent) : TWinControl(AOwner, AParent) {
  auto* w = new QProgressBar();
  w->setTextVisible(false);
  SetTabStop(false);
  AttachWidget(w);
  // Apply pushes the default range and position into the new widget before the default size is
  // set.
  Apply();
  SetBounds(Left(), Top(), 150, 16);
}

// The upper bound passed to Qt is never below min_. With min_ 10 and max_ 5 the widget gets range
// 10..10.
void TProgressBar::Apply() {
  auto* w = static_cast<QProgressBar*>(Widget());
  if (!w) return;
  w->setRange(min_, std::max(min_, max_));
  w->setValue(position_);
}

// Position is clamped again after each bound change, using the same max(min_, max_) rule. With
// position 50, SetMax(20) leaves it at 20.
void TProgressBar::SetMin(int v) {
  min_ = v;
  position_ = std::clamp(position_, min_, std::max(min_, max_));
  Apply();
}
void TProgressBar::SetMax(int v) {
  max_ = v;
  position_ = std::clamp(position_, min_, std::max(min_, max_));
  Apply();
}
void TProgressBar::SetPosition(int v) {
  position_ = std::clamp(v, min_, std::max(min_, max_));
  Apply();
}

// ======================= TTabSheet / TPageControl =======================

TTabSheet::TTabSheet(TComponent* AOwner, TWinControl* AParent) : TWinControl(AOwner, AParent) {
  auto* w = new QWidget();
  w->setAutoFillBackground(false);
  SetTabStop(false);
  AttachWidget(w);
}

// The sheet tells its page control to drop it from pages_ and remove its tab before the sheet goes
// away.
TTabSheet::~TTabSheet() {
  if (auto* pc = PageControl()) pc->ChildRemoved(this);
}

TPageControl* TTabSheet::PageControl() const { return dynamic_cast<TPageControl*>(Parent()); }

// Position in the page control's pages_ list, in adoption order. -1 when the parent is not a page
// control or does not list this sheet.
int TTabSheet::PageIndex() const {
  TPageControl* pc = PageControl();
  if (!pc) return -1;
  auto it = std::find(pc->pages_.begin(), pc->pages_.end(), this);
  return it == pc->pages_.end() ? -1 : int(it - pc->pages_.begin());
}

void TTabSheet::DoSetText(const AnsiString& s) {
  text_ = s;
  if (auto* pc = PageControl()) pc->SheetCaptionChanged(this);
}

void TTabSheet::SetTabVisible(bool v) {
  tabVisible_ = v;
  if (auto* pc = PageControl()) pc->SheetTabVisibleChanged(this);
}

// Falls back to Width() while the Qt widget has no size yet, e.g. before the page control has laid
// it out.
int TTabSheet::ClientWidth() const {
  QWidget* w = Widget();
  return w && w->width() > 0 ? w->width() : Width();
}
int TTabSheet::ClientHeight() const {
  QWidget* w = Widget();
  return w && w->height() > 0 ? w->height() : Height();
}

TPageControl::TPageControl(TComponent* AOwner, TWinControl* AParent) : TWinControl(AOwner, AParent) {
  auto* w = new QTabWidget();
  w->setDocumentMode(false);
  // tabBarClicked reports -1 for a click outside any tab, so such clicks are ignored.
  QObject::connect(w->tabBar(), &QTabBar::tabBarClicked, w, [this](int i) {
    if (i >= 0) TabClicked(i);
  });
  AttachWidget(w);
  SetBounds(Left(), Top(), 289, 193);
}

// Only the list is emptied; the sheets are freed by their owner. A sheet destroyed afterwards then
// finds nothing to erase in ChildRemoved.
TPageControl::~TPageControl() { pages_.clear(); }

int TPageControl::TabIndexOf(const TTabSheet* s) const {
  auto* w = static_cast<QTabWidget*>(Widget());
  return w ? w->indexOf(s->Widget()) : -1;
}

// Controls that are not sheets, and sheets without a widget, go to the ordinary child handling. A
// sheet adopted twice is neither listed nor tabbed twice, because both pages_ and the tab widget
// are checked.
void TPageControl::AdoptChild(TControl* c) {
  auto* sheet = dynamic_cast<TTabSheet*>(c);
  if (!sheet || !sheet->Widget()) {
    TWinControl::AdoptChild(c);
    return;
  }
  if (std::find(pages_.begin(), pages_.end(), sheet) == pages_.end()) pages_.push_back(sheet);
  auto* w = static_cast<QTabWidget*>(Widget());
  internal_ = true;
  if (w->indexOf(sheet->Widget()) < 0) w->addTab(sheet->Widget(), ToQ(sheet->Caption()));
  internal_ = false;
}

// Children that are not listed pages are ignored. removeTab takes the tab out of the tab widget
// without deleting the sheet's widget.
void TPageControl::ChildRemoved(TControl* c) {
  auto it = std::find(pages_.begin(), pages_.end(), c);
  if (it == pages_.end()) return;
  pages_.erase(it);
  auto* w = static_cast<QTabWidget*>(Widget());
  int i = w && c->Widget() ? w->indexOf(c->Widget()) : -1;
  if (i >= 0) w->removeTab(i);
}

// The new sheet belongs to the control's owner when there is one, otherwise to the control itself,
// and its parent is always this control.
TTabSheet* TPageControl::AddPage(const AnsiString& caption) {
  auto* s = new TTabSheet(Owner() ? Owner() : this, this);
  s->SetCaption(caption);
  return s;
}

// Out-of-range indexes give nullptr, so SetActivePageIndex(-1) reaches SetActivePage with null and
// does nothing.
TTabSheet* TPageControl::Pages(int i) const {
  if (i < 0 || i >= PageCount()) return nullptr;
  return pages_[size_t(i)];
}

// Finds the sheet whose widget is the tab widget's current page. nullptr when there is no page or
// the current page is not listed.
TTabSheet* TPageControl::ActivePage() const {
  auto* w = static_cast<QTabWidget*>(Widget());
  if (!w) return nullptr;
  QWidget* cur = w->currentWidget();
  for (TTabSheet* s : pages_)
    if (s->Widget() == cur) return s;
  return nullptr;
}

void TPageControl::SetActivePage(TTabSheet* p) {
  auto* w = static_cast<QTabWidget*>(Widget());
  if (!w || !p) return;
  int i = TabIndexOf(p);
  if (i >= 0) w->setCurrentIndex(i);
}

int TPageControl::ActivePageIndex() const {
  TTabSheet* s = ActivePage();
  return s ? s->PageIndex() : -1;
}

void TPageControl::SetActivePageIndex(int i) { SetActivePage(Pages(i)); }

// In this file OnChange is raised only here, for a click on another tab. Clicking the current tab,
// or calling SetActivePage, raises nothing.
void TPageControl::TabClicked(int index) {
  auto* w = static_cast<QTabWidget*>(Widget());
  if (!w || index == w->currentIndex()) return;
  w->setCurrentIndex(index);
  if (OnChange) Dispatch(this, [this] { OnChange(this); });
}

// The tab is found by the sheet's widget, so a sheet that has no tab yet is skipped.
void TPageControl::SheetCaptionChanged(TTabSheet* s) {
  auto* w = static_cast<QTabWidget*>(Widget());
  int i = w ? TabIndexOf(s) : -1;
  if (i >= 0) w->setTabText(i, ToQ(s->Caption()));
}

void TPageControl::SheetTabVisibleChanged(TTabSheet* s) {
  auto* w = static_cast<QTabWidget*>(Widget());
  int i = w ? TabIndexOf(s) : -1;
  if (i >= 0) w->setTabVisible(i, s->TabVisible());
}

// ======================= TDateTimePicker =======================

namespace {

// TDateTime counts days from this date, with the time of day as the fraction.
const QDate kEpoch(1899, 12, 30);

// Splits the value into whole days and milliseconds. For 2.75: days 2, ms 0.75*86400000 =
// 64800000, which gives kEpoch+2 at 18:00. A fraction that rounds up to a full day, such as
// 0.9999999999, carries into the next day at 00:00.
QDateTime ToQDateTime(TDateTime v) {
  double days = std::floor(v.Val);
  long long ms = std::llround((v.Val - days) * 86400000.0);
  if (ms >= 86400000) {
    days += 1;
    ms -= 86400000;
  }
  // UTC: a wall-clock value never falls into a daylight-saving gap.
  return QDateTime(kEpoch.addDays(qint64(days)), QTime(0, 0).addMSecs(int(ms)), Qt::UTC);
}

// The inverse of ToQDateTime: whole days since kEpoch plus the milliseconds of the time as a day
// fraction. For kEpoch+2 at 12:00 the result is 2.5.
TDateTime FromQDateTime(const QDateTime& d) {
  double days = double(kEpoch.daysTo(d.date()));
  double frac = d.time().msecsSinceStartOfDay() / 86400000.0;
  return TDateTime(days + frac);
}

// Qt's picker puts a typed digit at the caret and drops it when the part
// there is already full (a click or an arrow key leaves the caret inside a
// part); a digit typed into a full part starts that part anew, as a person
// types a date. Within a part being typed, and from one part to the next,
// Qt's own typing goes on.
class PickerEdit : public QDateTimeEdit {
protected:
  // The year part holds 4 digits and every other part 2. When the caret's part is already full and
  // nothing is selected, the part is selected so that Qt replaces it. Typing 3 inside minute "45"
  // gives "3", not a rejected key.
  void keyPressEvent(QKeyEvent* e) override {
    const QString t = e->text();
    if (t.size() == 1 && t.at(0).isDigit() && !lineEdit()->hasSelectedText()) {
      const Section s = currentSection();
      const qsizetype full = s == YearSection ? 4 : 2;
      if (s != NoSection && sectionText(s).size() >= full) setSelectedSection(s);
    }
    QDateTimeEdit::keyPressEvent(e);
  }
};

}  // namespace

// The widget works in UTC like ToQDateTime, starts at Now(), and raises OnChange for every
// dateTimeChanged except those emitted while settingValue_ is set.
TDateTimePicker::TDateTimePicker(TComponent* AOwner, TWinControl* AParent) : TWinControl(AOwner, AParent) {
  auto* w = new PickerEdit();
  w->setTimeSpec(Qt::UTC);
  w->setMinimumDateTime(QDateTime(QDate(1752, 9, 14), QTime(0, 0), Qt::UTC));
  w->setDateTime(ToQDateTime(Now()));
  QObject::connect(w, &QDateTimeEdit::dateTimeChanged, w, [this](const QDateTime&) {
    if (settingValue_) return;
    if (OnChange) Dispatch(this, [this] { OnChange(this); });
  });
  AttachWidget(w);
  ApplyKind();
  SetBounds(Left(), Top(), 186, 21);
}

TDateTimePicker::~TDateTimePicker() = default;

// Date kind shows day/month/year with a calendar popup; any other kind shows hours, minutes and
// seconds without a popup.
void TDateTimePicker::ApplyKind() {
  auto* w = static_cast<QDateTimeEdit*>(Widget());
  if (kind_ == TDateTimeKind::dtkDate) {
    w->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    w->setCalendarPopup(true);
  } else {
    w->setCalendarPopup(false);
    w->setDisplayFormat(QStringLiteral("HH:mm:ss"));
  }
}

// settingValue_ is set while the format changes, so any dateTimeChanged emitted meanwhile raises
// no OnChange.
void TDateTimePicker::SetKind(TDateTimeKind k) {
  kind_ = k;
  settingValue_ = true;
  ApplyKind();
  settingValue_ = false;
}

TDateTime TDateTimePicker::DateTime() const {
  auto* w = static_cast<QDateTimeEdit*>(Widget());
  // A part still being typed ("4" of a minute may yet become 45) is the
  // value typed so far: a button's Enter reaches the form, not the picker.
  w->interpretText();
  return FromQDateTime(w->dateTime());
}

void TDateTimePicker::SetDateTime(TDateTime v) {
  settingValue_ = true;
  static_cast<QDateTimeEdit*>(Widget())->setDateTime(ToQDateTime(v));
  settingValue_ = false;
}

// Date is midnight of the current value's day; Time below keeps only the fraction.
TDateTime TDateTimePicker::Date() const { return TDateTime(std::floor(DateTime().Val)); }

void TDateTimePicker::SetDate(TDateTime v) {
  double t = DateTime().Val - std::floor(DateTime().Val);
  SetDateTime(TDateTime(std::floor(v.Val) + t));
}

TDateTime TDateTimePicker::Time() const {
  double d = DateTime().Val;
  return TDateTime(d - std::floor(d));
}

// Keeps the current day and takes only the fraction of v.
void TDateTimePicker::SetTime(TDateTime v) {
  double frac = v.Val - std::floor(v.Val);
  SetDateTime(TDateTime(std::floor(DateTime().Val) + frac));
}

// A minDate_ of 0 restores the constructor's fixed minimum; any other value limits the picker to
// midnight of minDate_'s day.
void TDateTimePicker::ApplyLimits() {
  auto* w = static_cast<QDateTimeEdit*>(Widget());
  settingValue_ = true;
  w->setMinimumDateTime(minDate_.Val != 0 ? ToQDateTime(TDateTime(std::floor(minDate_.Val)))
                                          : QDateTime(QDate(1752, 9, 14), QTime(0, 0), Qt::UTC));
  settingValue_ = false;
}

void TDateTimePicker::SetMinDate(TDateTime v) {
  minDate_ = v;
  ApplyLimits();
}

// Unlike SetDateTime, settingValue_ stays clear here, so the change acts like user input and
// raises OnChange.
void TDateTimePicker::UserSetDateTime(TDateTime v) {
  auto* w = static_cast<QDateTimeEdit*>(Widget());
  w->setDateTime(ToQDateTime(v));  // the change signal raises OnChange
}

void TDateTimePicker::ApplyColor() { TWinControl::ApplyColor(); }

// ======================= TTreeView =======================

namespace {
// The data role, on column 0 of each item, that holds the address of its TTreeNode.
constexpr int kNodeRole = Qt::UserRole + 17;
}

// Items with no stored node read as 0 and give nullptr.
TTreeNode* TTreeNodes::NodeOf(QTreeWidgetItem* item) const {
  if (!item) return nullptr;
  return reinterpret_cast<TTreeNode*>(item->data(0, kNodeRole).value<quintptr>());
}

// Depth-first walk with each parent before its children, top-level items in tree order. Item and
// AbsoluteIndex both use this numbering.
std::vector<TTreeNode*> TTreeNodes::Flatten() const {
  std::vector<TTreeNode*> out;
  auto* w = static_cast<QTreeWidget*>(tree_->Widget());
  std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* it) {
    if (TTreeNode* n = NodeOf(it)) out.push_back(n);
    for (int i = 0; i < it->childCount(); ++i) walk(it->child(i));
  };
  for (int i = 0; i < w->topLevelItemCount(); ++i) walk(w->topLevelItem(i));
  return out;
}

int TTreeNodes::Count() const { return int(nodes_.size()); }

// Rebuilds the flat list on every call, so the cost grows with the size of the tree.
TTreeNode* TTreeNodes::Item(int absoluteIndex) const {
  if (absoluteIndex < 0 || absoluteIndex >= Count()) return nullptr;
  std::vector<TTreeNode*> all = Flatten();
  return absoluteIndex < int(all.size()) ? all[size_t(absoluteIndex)] : nullptr;
}

// nodes_ owns the node and the item stores its address. The insertion runs with quiet_ raised so
// the tree's signals raise no events. An index outside 0..childCount appends: index 5 among 2
// children inserts at 2, and -1 appends too.
TTreeNode* TTreeNodes::Make(QTreeWidgetItem* parent, int index, const AnsiString& text) {
  auto* w = static_cast<QTreeWidget*>(tree_->Widget());
  auto* item = new QTreeWidgetItem();
  auto node = std::unique_ptr<TTreeNode>(new TTreeNode(this, item));
  TTreeNode* n = node.get();
  item->setData(0, kNodeRole, QVariant::fromValue(quintptr(n)));
  item->setText(0, ToQ(text));
  n->text_ = text;
  nodes_.push_back(std::move(node));
  tree_->quiet_++;
  if (parent) {
    if (index < 0 || index > parent->childCount()) index = parent->childCount();
    parent->insertChild(index, item);
  } else {
    if (index < 0 || index > w->topLevelItemCount()) index = w->topLevelItemCount();
    w->insertTopLevelItem(index, item);
  }
  tree_->quiet_--;
  return n;
}

// The new node is appended under the sibling's parent, or at top level when the sibling is null or
// itself top level.
TTreeNode* TTreeNodes::Add(TTreeNode* sibling, const AnsiString& text) {
  QTreeWidgetItem* parent = sibling ? sibling->item_->parent() : nullptr;
  return Make(parent, -1, text);
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* parent, const AnsiString& text) {
  return Make(parent ? parent->item_ : nullptr, -1, text);
}

// Children are forgotten first, while their items still carry the role. Clearing lastSelected_
// keeps the selection handler from comparing against a freed node. Erasing from nodes_ destroys
// the TTreeNode.
void TTreeNodes::Forget(QTreeWidgetItem* item) {
  for (int i = 0; i < item->childCount(); ++i) Forget(item->child(i));
  TTreeNode* n = NodeOf(item);
  if (tree_->lastSelected_ == n) tree_->lastSelected_ = nullptr;
  nodes_.erase(std::remove_if(nodes_.begin(), nodes_.end(),
                              [n](const std::unique_ptr<TTreeNode>& p) { return p.get() == n; }),
               nodes_.end());
}

// Forget runs before the item is deleted, because NodeOf needs the live item. quiet_ keeps a
// current-item change caused by the removal from raising OnChange.
void TTreeNodes::Delete(TTreeNode* node) {
  if (!node) return;
  QTreeWidgetItem* item = node->item_;
  tree_->quiet_++;
  Forget(item);
  delete item;  // removes it (and its children) from the tree
  tree_->quiet_--;
}

void TTreeNodes::Clear() {
  auto* w = static_cast<QTreeWidget*>(tree_->Widget());
  tree_->quiet_++;
  tree_->lastSelected_ = nullptr;
  w->clear();
  nodes_.clear();
  tree_->quiet_--;
}

// Nested calls only count: painting stops on the first BeginUpdate and resumes on the matching
// last EndUpdate, and an unmatched EndUpdate is ignored.
void TTreeNodes::BeginUpdate() {
  if (updates_++ == 0) tree_->Widget()->setUpdatesEnabled(false);
}

void TTreeNodes::EndUpdate() {
  if (updates_ > 0 && --updates_ == 0) tree_->Widget()->setUpdatesEnabled(true);
}

void TTreeNode::SetText(const AnsiString& s) {
  text_ = s;
  item_->setText(0, ToQ(s));
}

// With no selected image the normal image is used for the selected state too. Without an image
// list, or with indexes the list cannot resolve, the icon is left empty.
void TTreeNode::UpdateIcon() {
  TImageList* il = TreeView()->Images();
  const QImage* normal = il ? il->Image(imageIndex_) : nullptr;
  const QImage* sel = il ? il->Image(selectedIndex_) : nullptr;
  QIcon icon;
  if (normal) icon.addPixmap(QPixmap::fromImage(*normal), QIcon::Normal);
  if (sel)
    icon.addPixmap(QPixmap::fromImage(*sel), QIcon::Selected);
  else if (normal)
    icon.addPixmap(QPixmap::fromImage(*normal), QIcon::Selected);
  item_->setIcon(0, icon);
}

void TTreeNode::SetImageIndex(int i) {
  imageIndex_ = i;
  UpdateIcon();
}

void TTreeNode::SetSelectedIndex(int i) {
  selectedIndex_ = i;
  UpdateIcon();
}

// Position in the Flatten order, so Item(AbsoluteIndex()) returns this node.
int TTreeNode::AbsoluteIndex() const {
  std::vector<TTreeNode*> all = owner_->Flatten();
  auto it = std::find(all.begin(), all.end(), this);
  return it == all.end() ? -1 : int(it - all.begin());
}

int TTreeNode::Index() const {
  if (QTreeWidgetItem* p = item_->parent()) return p->indexOfChild(item_);
  return item_->treeWidget() ? item_->treeWidget()->indexOfTopLevelItem(item_) : -1;
}

int TTreeNode::Level() const {
  int l = 0;
  for (QTreeWidgetItem* p = item_->parent(); p; p = p->parent()) ++l;
  return l;
}

TTreeNode* TTreeNode::Parent() const { return owner_->NodeOf(item_->parent()); }

int TTreeNode::Count() const { return item_->childCount(); }

TTreeNode* TTreeNode::Item(int i) const {
  if (i < 0 || i >= item_->childCount()) return nullptr;
  return owner_->NodeOf(item_->child(i));
}

// Past the last child Qt returns no item, and NodeOf turns that into nullptr.
TTreeNode* TTreeNode::GetNextSibling() const {
  int i = Index();
  if (QTreeWidgetItem* p = item_->parent()) return owner_->NodeOf(p->child(i + 1));
  QTreeWidget* w = item_->treeWidget();
  return w ? owner_->NodeOf(w->topLevelItem(i + 1)) : nullptr;
}

// A first node (0), or one not in the tree (-1), has no previous sibling.
TTreeNode* TTreeNode::GetPrevSibling() const {
  int i = Index();
  if (i <= 0) return nullptr;
  if (QTreeWidgetItem* p = item_->parent()) return owner_->NodeOf(p->child(i - 1));
  QTreeWidget* w = item_->treeWidget();
  return w ? owner_->NodeOf(w->topLevelItem(i - 1)) : nullptr;
}

bool TTreeNode::Expanded() const { return item_->isExpanded(); }

// quiet_ suppresses OnExpanded and OnCollapsed for changes made in code; the User* methods below
// leave it at 0.
void TTreeNode::SetExpanded(bool v) {
  TreeView()->quiet_++;
  item_->setExpanded(v);
  TreeView()->quiet_--;
}

void TTreeNode::Expand(bool recurse) {
  SetExpanded(true);
  if (recurse)
    for (int i = 0; i < Count(); ++i) Item(i)->Expand(true);
}

void TTreeNode::Collapse(bool recurse) {
  SetExpanded(false);
  if (recurse)
    for (int i = 0; i < Count(); ++i) Item(i)->Collapse(true);
}

bool TTreeNode::Selected() const { return TreeView()->Selected() == this; }

// Clearing selection only acts when this node is the selected one, so other nodes' selections are
// left alone.
void TTreeNode::SetSelected(bool v) {
  if (v)
    TreeView()->SetSelected(this);
  else if (Selected())
    TreeView()->SetSelected(nullptr);
}

// Ancestors are expanded quietly first, so the item is visible before the tree scrolls to it.
void TTreeNode::MakeVisible() {
  TreeView()->quiet_++;
  for (QTreeWidgetItem* p = item_->parent(); p; p = p->parent()) p->setExpanded(true);
  TreeView()->quiet_--;
  if (QTreeWidget* w = item_->treeWidget()) w->scrollToItem(item_);
}

void TTreeNode::Delete() { owner_->Delete(this); }

TTreeView* TTreeNode::TreeView() const { return owner_->tree_; }

// Double click does not expand items. The current-item handler drops repeats of lastSelected_ and
// updates lastSelected_ even while quiet_, raising OnChange only when quiet_ is 0.
TTreeView::TTreeView(TComponent* AOwner, TWinControl* AParent) : TWinControl(AOwner, AParent), items_(this) {
  auto* w = new QTreeWidget();
  w->setHeaderHidden(true);
  w->setColumnCount(1);
  w->setRootIsDecorated(true);
  w->setSelectionMode(QAbstractItemView::SingleSelection);
  w->setEditTriggers(QAbstractItemView::NoEditTriggers);
  w->setExpandsOnDoubleClick(false);  // VCL: a double click is the program's
  QObject::connect(w, &QTreeWidget::currentItemChanged, w, [this](QTreeWidgetItem* cur, QTreeWidgetItem*) {
    TTreeNode* n = items_.NodeOf(cur);
    if (n == lastSelected_) return;
    lastSelected_ = n;
    if (quiet_ == 0 && OnChange) Dispatch(this, [this, n] { OnChange(this, n); });
  });
  QObject::connect(w, &QTreeWidget::itemCollapsed, w, [this](QTreeWidgetItem* it) {
    if (quiet_ != 0) return;
    TTreeNode* n = items_.NodeOf(it);
    if (OnCollapsed) Dispatch(this, [this, n] { OnCollapsed(this, n); });
  });
  QObject::connect(w, &QTreeWidget::itemExpanded, w, [this](QTreeWidgetItem* it) {
    if (quiet_ != 0) return;
    TTreeNode* n = items_.NodeOf(it);
    if (OnExpanded) Dispatch(this, [this, n] { OnExpanded(this, n); });
  });
  AttachWidget(w);
  SetBounds(Left(), Top(), 121, 97);
}

// Disconnecting before clear() keeps the signal handlers from running on a control that is being
// destroyed.
TTreeView::~TTreeView() {
  if (auto* w = static_cast<QTreeWidget*>(Widget())) {
    w->disconnect();
    quiet_++;
    w->clear();
  }
}

// Input goes to the viewport, the part of an item view that receives mouse events.
QWidget* TTreeView::InputWidget() const {
  auto* w = static_cast<QTreeWidget*>(Widget());
  return w ? w->viewport() : nullptr;
}

TTreeNode* TTreeView::Selected() const {
  auto* w = static_cast<QTreeWidget*>(Widget());
  return items_.NodeOf(w->currentItem());
}

void TTreeView::SetSelected(TTreeNode* n) {
  // A selection made in code raises OnChange too, as the tree control reports it.
  auto* w = static_cast<QTreeWidget*>(Widget());
  w->setCurrentItem(n ? n->item_ : nullptr);
  if (!n) w->clearSelection();
}

// The icon size follows the list; every node's icon is rebuilt, and a null list empties them.
void TTreeView::SetImages(TImageList* l) {
  images_ = l;
  auto* w = static_cast<QTreeWidget*>(Widget());
  if (l) w->setIconSize(QSize(l->Width(), l->Height()));
  for (TTreeNode* n : items_.Flatten()) n->UpdateIcon();
}

// Expanding or collapsing the whole tree raises no per-node events.
void TTreeView::FullExpand() {
  quiet_++;
  static_cast<QTreeWidget*>(Widget())->expandAll();
  quiet_--;
}

void TTreeView::FullCollapse() {
  quiet_++;
  static_cast<QTreeWidget*>(Widget())->collapseAll();
  quiet_--;
}

// Like SetSelected this raises OnChange through the current-item signal, but a null node is
// ignored instead of clearing the selection.
void TTreeView::UserSelect(TTreeNode* n) {
  if (!n) return;
  static_cast<QTreeWidget*>(Widget())->setCurrentItem(n->item_);
}

// Already-collapsed nodes are skipped; with quiet_ at 0 the Qt signal raises OnCollapsed, and
// UserExpand raises OnExpanded likewise.
void TTreeView::UserCollapse(TTreeNode* n) {
  if (!n || !n->Expanded()) return;
  n->item_->setExpanded(false);  // itemCollapsed raises OnCollapsed
}

void TTreeView::UserExpand(TTreeNode* n) {
  if (!n || n->Expanded()) return;
  n->item_->setExpanded(true);
}

void TTreeView::ApplyColor() { TWinControl::ApplyColor(); }

}  // namespace vcl
