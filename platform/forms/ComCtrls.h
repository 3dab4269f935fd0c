// Tab controls, page controls with their tab sheets, and the list view in report style.
// Selecting a tab or a page from code fires nothing; the user's choice fires OnChanging (which
// may refuse) and OnChange. A list view reports every row that is added, changed, selected or
// unselected through OnChange, from code as from the user.
#pragma once

#include <memory>
#include <vector>

#include "platform/forms/Forms.h"

namespace forms {

using TTabChangingEvent = std::function<void(TObject* Sender, bool& AllowChange)>;

class TTabControl : public TWinControl {
  RTL_PUBLISHED
 public:
  explicit TTabControl(TComponent* owner);
  // Tab captions with attached objects (not owned). The first tab added becomes the selected one.
  TStringList* const Tabs;
  int TabIndex() const { return m_tabIndex; }
  void SetTabIndex(int index);
  void UserSelect(int index);
  TTabChangingEvent OnChanging;
  TNotifyEvent OnChange;
  // An index read from a stream is set once the tabs have been read too.
  void Loaded() override;
  // Left and Right choose the tab beside the selected one, Home and End the first and last, as
  // the person's choice does (UserSelect).
  bool HandleKey(WORD key, TShiftState shift) override;
  // The next tab (the previous one when not forward), going round.
  bool SelectNextPage(bool goForward) override;

 private:
  std::unique_ptr<TStringList> m_tabs;
  int m_tabIndex = -1;
  TLoadedIndex m_loadedIndex;
};

class TPageControl;

class TTabSheet : public TWinControl {
  RTL_PUBLISHED
 public:
  using TWinControl::TWinControl;
  ~TTabSheet() override;
  TPageControl* PageControl() const { return m_pageControl; }
  // Puts the sheet at the end of the page control's pages (and makes the control its parent).
  void SetPageControl(TPageControl* pageControl);
  int PageIndex() const;
  // A sheet whose tab is hidden cannot be chosen by the user; code may still activate it.
  bool TabVisible = true;
  // Read from a stream inside a page control: the sheet becomes one of its pages.
  void SetParentComponent(TComponent* parent) override;
  // Its controls show only while it is its page control's active page.
  bool ShowsControls() const override;

 private:
  friend class TPageControl;
  TPageControl* m_pageControl = nullptr;
};

class TPageControl : public TWinControl {
  RTL_PUBLISHED
 public:
  explicit TPageControl(TComponent* owner) : TWinControl(owner) { TabStop = true; }
  ~TPageControl() override;
  int PageCount() const { return static_cast<int>(m_pages.size()); }
  TTabSheet* Pages(int index) const { return m_pages.at(static_cast<size_t>(index)); }
  // The first sheet added becomes active until another is chosen.
  TTabSheet* ActivePage() const { return m_active; }
  void SetActivePage(TTabSheet* page);
  int ActivePageIndex() const { return m_active ? m_active->PageIndex() : -1; }
  void UserSelect(TTabSheet* page);
  TTabChangingEvent OnChanging;
  TNotifyEvent OnChange;
  // Left, Right, Home and End choose among the pages whose tabs show, as UserSelect does.
  bool HandleKey(WORD key, TShiftState shift) override;
  // The next page whose tab shows (the previous one when not forward), going round.
  bool SelectNextPage(bool goForward) override;

 private:
  // The pages whose tabs show, by index.
  std::vector<int> TabPages() const;

  friend class TTabSheet;
  std::vector<TTabSheet*> m_pages;
  TTabSheet* m_active = nullptr;
};

class TListView;

enum TItemChange { ctText, ctImage, ctState };

class TListItem {
 public:
  explicit TListItem(TListView* owner);
  TListItem(const TListItem&) = delete;
  TListItem& operator=(const TListItem&) = delete;
  const String& Caption() const { return m_caption; }
  void SetCaption(const String& caption);
  // The texts of the further columns.
  TStringList* const SubItems;
  // Attached to the row by the program; changing it fires nothing.
  void* Data = nullptr;
  bool Selected() const;
  void SetSelected(bool selected);
  int Index() const;
  TListView* ListView() const { return m_owner; }

 private:
  TListView* m_owner;
  String m_caption;
  std::unique_ptr<TStringList> m_subItems;
};

class TListColumn : public TPersistent {
  RTL_PUBLISHED
 public:
  String Caption;
  int Width = 50;
};

class TListColumns {
 public:
  TListColumn* Add();
  int Count() const { return static_cast<int>(m_columns.size()); }
  TListColumn* Items(int index) const { return m_columns.at(static_cast<size_t>(index)).get(); }
  void Clear() { m_columns.clear(); }

 private:
  std::vector<std::unique_ptr<TListColumn>> m_columns;
};

class TListItems {
 public:
  explicit TListItems(TListView* owner) : m_owner(owner) {}
  // Adds a row at the end; fires the list view's OnChange for it.
  TListItem* Add();
  void Delete(int index);
  void Clear();
  int Count() const { return static_cast<int>(m_items.size()); }
  TListItem* Item(int index) const { return m_items.at(static_cast<size_t>(index)).get(); }
  TListItem* operator[](int index) const { return Item(index); }
  void BeginUpdate() {}
  void EndUpdate() {}

 private:
  friend class TListItem;
  TListView* m_owner;
  std::vector<std::unique_ptr<TListItem>> m_items;
};

enum TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };
using TLVChangeEvent = std::function<void(TObject* Sender, TListItem* Item, TItemChange Change)>;

// One row selected at most.
class TListView : public TWinControl {
  RTL_PUBLISHED
 public:
  explicit TListView(TComponent* owner);
  ~TListView() override;
  TListColumns* const Columns;
  TListItems* const Items;
  TViewStyle ViewStyle = vsIcon;
  bool GridLines = false;
  bool RowSelect = false;
  bool HideSelection = true;
  bool ReadOnly = false;
  TListItem* Selected() const { return m_selected; }
  // Unselects the selected row, then selects the given one (null: none); each fires OnChange.
  void SetSelected(TListItem* item);
  TLVChangeEvent OnChange;
  // The arrows, Home, End and the page keys select a row as the person's choice does; the first
  // of them with no row selected selects the first row.
  bool HandleKey(WORD key, TShiftState shift) override;

 private:
  friend class TListItem;
  friend class TListItems;
  void Change(TListItem* item, TItemChange change) {
    if (OnChange) OnChange(this, item, change);
  }
  std::unique_ptr<TListColumns> m_columns;
  std::unique_ptr<TListItems> m_items;
  TListItem* m_selected = nullptr;
};

}  // namespace forms
