// Common controls: progress bar, page control with tab sheets, date/time
// picker and tree view.
#pragma once
#include "vcl/imaging.h"
#include "vcl/stdctrls.h"

class QTreeWidgetItem;

namespace vcl {

class TProgressBar : public TWinControl {
public:
  TProgressBar(TComponent* AOwner, TWinControl* AParent = nullptr);
  int Min() const { return min_; }
  int Max() const { return max_; }
  int Position() const { return position_; }
  void SetMin(int v);
  void SetMax(int v);
  void SetPosition(int v);  // kept within Min..Max
private:
  void Apply();
  int min_ = 0, max_ = 100, position_ = 0;
};

class TPageControl;

// One page of a page control: its Caption is the tab's text. Create it with
// the page control as parent.
class TTabSheet : public TWinControl {
public:
  TTabSheet(TComponent* AOwner, TWinControl* AParent = nullptr);
  ~TTabSheet() override;
  TPageControl* PageControl() const;
  int PageIndex() const;
  bool TabVisible() const { return tabVisible_; }
  void SetTabVisible(bool v);
  int ClientWidth() const override;
  int ClientHeight() const override;

protected:
  AnsiString DoGetText() const override { return text_; }
  void DoSetText(const AnsiString& s) override;
  void ApplyGeometry() override {}  // the page control places its pages
  void ApplyVisible() override {}

private:
  bool tabVisible_ = true;
};

// Changing the active page in code raises nothing; a user's tab click raises
// OnChange.
class TPageControl : public TWinControl {
public:
  TPageControl(TComponent* AOwner, TWinControl* AParent = nullptr);
  ~TPageControl() override;
  TTabSheet* AddPage(const AnsiString& caption);  // a new sheet owned by this control's owner
  int PageCount() const { return int(pages_.size()); }
  TTabSheet* Pages(int i) const;
  TTabSheet* ActivePage() const;
  void SetActivePage(TTabSheet* p);
  int ActivePageIndex() const;
  void SetActivePageIndex(int i);
  TNotifyEvent OnChange;
  // ---- layer ----
  void TabClicked(int index);  // a user's tab choice
  void SheetCaptionChanged(TTabSheet* s);
  void SheetTabVisibleChanged(TTabSheet* s);

protected:
  void AdoptChild(TControl* c) override;
  void ChildRemoved(TControl* c) override;

private:
  int TabIndexOf(const TTabSheet* s) const;
  std::vector<TTabSheet*> pages_;
  bool internal_ = false;
  friend class TTabSheet;
};

enum class TDateTimeKind { dtkDate, dtkTime };

// Values set in code raise no event; a user's change raises OnChange.
class TDateTimePicker : public TWinControl {
public:
  TDateTimePicker(TComponent* AOwner, TWinControl* AParent = nullptr);
  ~TDateTimePicker() override;
  TDateTimeKind Kind() const { return kind_; }
  void SetKind(TDateTimeKind k);
  TDateTime DateTime() const;
  void SetDateTime(TDateTime v);  // held at MinDate when below it
  TDateTime Date() const;         // the date part
  void SetDate(TDateTime v);      // keeps the time part
  TDateTime Time() const;         // the time part
  void SetTime(TDateTime v);      // keeps the date part
  TDateTime MinDate() const { return minDate_; }
  void SetMinDate(TDateTime v);  // 0 = no limit
  TNotifyEvent OnChange;
  // ---- layer / driver: a user's change of the value ----
  void UserSetDateTime(TDateTime v);

protected:
  void ApplyColor() override;
  TColor DefaultColor() const override { return clWindow; }

private:
  void ApplyKind();
  void ApplyLimits();
  TDateTimeKind kind_ = TDateTimeKind::dtkDate;
  TDateTime minDate_ = 0;
  bool settingValue_ = false;
};

class TTreeView;
class TTreeNodes;

class TTreeNode {
public:
  AnsiString Text() const { return text_; }
  void SetText(const AnsiString& s);
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int i);
  int SelectedIndex() const { return selectedIndex_; }
  void SetSelectedIndex(int i);
  void* Data() const { return data_; }
  void SetData(void* d) { data_ = d; }
  int AbsoluteIndex() const;  // position in the whole tree, top to bottom, parents first
  int Index() const;          // position among its siblings
  int Level() const;          // 0 for a root node
  TTreeNode* Parent() const;
  int Count() const;
  bool HasChildren() const { return Count() > 0; }
  TTreeNode* Item(int i) const;  // child i, or null
  TTreeNode* GetFirstChild() const { return Item(0); }
  TTreeNode* GetNextSibling() const;
  TTreeNode* GetPrevSibling() const;
  bool Expanded() const;
  void SetExpanded(bool v);
  void Expand(bool recurse);    // in code: no event
  void Collapse(bool recurse);  // in code: no event
  bool Selected() const;
  void SetSelected(bool v);
  void MakeVisible();
  void Delete();
  TTreeNodes* Owner() const { return owner_; }
  TTreeView* TreeView() const;
  QTreeWidgetItem* Item() const { return item_; }  // layer
private:
  friend class TTreeNodes;
  friend class TTreeView;
  TTreeNode(TTreeNodes* owner, QTreeWidgetItem* item) : owner_(owner), item_(item) {}
  void UpdateIcon();
  TTreeNodes* owner_;
  QTreeWidgetItem* item_;
  AnsiString text_;
  int imageIndex_ = -1, selectedIndex_ = -1;
  void* data_ = nullptr;
};

class TTreeNodes {
public:
  int Count() const;                         // every node of the tree
  TTreeNode* Item(int absoluteIndex) const;  // null outside 0..Count-1
  TTreeNode* operator[](int i) const { return Item(i); }
  TTreeNode* GetFirstNode() const { return Item(0); }
  // A new last node at the level of `sibling` (a root node when null).
  TTreeNode* Add(TTreeNode* sibling, const AnsiString& text);
  // A new last child of `parent` (a root node when null).
  TTreeNode* AddChild(TTreeNode* parent, const AnsiString& text);
  void Delete(TTreeNode* node);
  void Clear();
  void BeginUpdate();
  void EndUpdate();
  TTreeView* Owner() const { return tree_; }
  TTreeNode* NodeOf(QTreeWidgetItem* item) const;  // layer
private:
  friend class TTreeView;
  friend class TTreeNode;
  explicit TTreeNodes(TTreeView* tree) : tree_(tree) {}
  TTreeNode* Make(QTreeWidgetItem* parent, int index, const AnsiString& text);
  void Forget(QTreeWidgetItem* item);
  std::vector<TTreeNode*> Flatten() const;
  TTreeView* tree_;
  std::vector<std::unique_ptr<TTreeNode>> nodes_;
  int updates_ = 0;
};

using TTVChangedEvent = std::function<void(TObject* Sender, TTreeNode* Node)>;
using TTVExpandedEvent = std::function<void(TObject* Sender, TTreeNode* Node)>;

// OnChange when the selected node changes (by the user or in code); OnCollapsed
// and OnExpanded when the user folds or unfolds a node (not for changes in code).
class TTreeView : public TWinControl {
public:
  TTreeView(TComponent* AOwner, TWinControl* AParent = nullptr);
  ~TTreeView() override;
  TTreeNodes* Items() { return &items_; }
  TTreeNode* Selected() const;
  void SetSelected(TTreeNode* n);
  TImageList* Images() const { return images_; }
  void SetImages(TImageList* l);
  void FullExpand();
  void FullCollapse();
  TTVChangedEvent OnChange;
  TTVExpandedEvent OnCollapsed, OnExpanded;
  // ---- layer / driver: user actions ----
  void UserSelect(TTreeNode* n);
  void UserCollapse(TTreeNode* n);
  void UserExpand(TTreeNode* n);
  QWidget* InputWidget() const override;

protected:
  void ApplyColor() override;
  TColor DefaultColor() const override { return clWindow; }

private:
  friend class TTreeNode;
  friend class TTreeNodes;
  TTreeNodes items_;
  TImageList* images_ = nullptr;
  int quiet_ = 0;  // changes made in code: no expand/collapse events
  TTreeNode* lastSelected_ = nullptr;
};

}  // namespace vcl
