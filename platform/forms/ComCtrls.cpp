/*
 * Holds the selection of tab controls, page controls and list views, and turns keys and user
 * choices into it. A tab control keeps an index into Tabs, and the list's OnItemsMoved callback
 * shifts that index. Each TTabSheet edits its page control's page list and active page through
 * friend access. A list view owns its rows through TListItems and reports them through Change.
 * Selections made from code fire no OnChanging, while UserSelect asks it first.
 */
#include "platform/forms/ComCtrls.h"

#include <algorithm>

namespace forms {

// ---- tab control ------------------------------------------------------------------------

TTabControl::TTabControl(TComponent* owner) : TWinControl(owner), Tabs(new TStringList), m_tabs(Tabs) {
  TabStop = true;
  // Keeps m_tabIndex on the same tab as the list moves entries. With tab 3 selected, a call (1,
  // +1) makes it 4 and (1, -1) makes it 2, while (3, -1) drops the selection.
  Tabs->OnItemsMoved = [this](int index, int delta) {
    if (delta == 0 || (delta < 0 && index == m_tabIndex))
      m_tabIndex = -1;
    else if (m_tabIndex >= 0 && index <= m_tabIndex)
      m_tabIndex += delta;
    // With nothing selected, a positive delta selects tab 0, so the first tab added becomes the
    // selected one.
    if (m_tabIndex < 0 && delta > 0) m_tabIndex = 0;
  };
}

void TTabControl::SetTabIndex(int index) {
  // While loading, the stream may set TabIndex before Tabs. The value is kept so Loaded can set it
  // again, even though the range check below turns it into -1 for now.
  m_loadedIndex.Keep(*this, index);
  m_tabIndex = index >= 0 && index < Tabs->Count() ? index : -1;
}

void TTabControl::Loaded() {
  TWinControl::Loaded();
  m_loadedIndex.Apply([this](int index) { SetTabIndex(index); });
}

void TTabControl::UserSelect(int index) {
  bool allow = true;
  // A handler that sets allow to false keeps the current tab, and OnChange is then not fired.
  if (OnChanging) OnChanging(this, allow);
  if (!allow) return;
  SetTabIndex(index);
  if (OnChange) OnChange(this);
}

bool TTabControl::HandleKey(WORD key, TShiftState shift) {
  if (shift.Flags() != 0) return false;
  const int target = MovedSelection(key, m_tabIndex, Tabs->Count(), VK_LEFT, VK_RIGHT, 0);
  if (target == kNoMove) return false;
  if (target != m_tabIndex) UserSelect(target);
  return true;
}

bool TTabControl::SelectNextPage(bool goForward) {
  const int count = Tabs->Count();
  // Adding count-1 steps back without going negative. With 4 tabs, back from 0 gives (0+3)%4 = 3
  // and forward from 3 gives 0. With fewer than two tabs nothing changes, yet the call still
  // reports that it took the key.
  if (count > 1) UserSelect((m_tabIndex + (goForward ? 1 : count - 1)) % count);
  return true;
}

// ---- page control -----------------------------------------------------------------------

TTabSheet::~TTabSheet() {
  // Leaves its page control first, so the control's page list and active page never keep a
  // destroyed sheet.
  SetPageControl(nullptr);
}

void TTabSheet::SetPageControl(TPageControl* pageControl) {
  if (pageControl == m_pageControl) return;
  if (m_pageControl) {
    std::erase(m_pageControl->m_pages, this);
    // When the active sheet leaves, the first remaining sheet becomes active, or none when it was
    // the last.
    if (m_pageControl->m_active == this)
      m_pageControl->m_active = m_pageControl->m_pages.empty() ? nullptr : m_pageControl->m_pages.front();
  }
  m_pageControl = pageControl;
  if (m_pageControl) {
    m_pageControl->m_pages.push_back(this);
    if (!m_pageControl->m_active) m_pageControl->m_active = this;
    SetParent(m_pageControl);
  }
}

void TTabSheet::SetParentComponent(TComponent* parent) {
  if (auto* pageControl = dynamic_cast<TPageControl*>(parent))
    SetPageControl(pageControl);
  else
    TWinControl::SetParentComponent(parent);
}

bool TTabSheet::ShowsControls() const {
  return !m_pageControl || m_pageControl->ActivePage() == this;
}

int TTabSheet::PageIndex() const {
  if (!m_pageControl) return -1;
  auto& pages = m_pageControl->m_pages;
  return static_cast<int>(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

TPageControl::~TPageControl() {
  // Only clears each sheet's back pointer, so a sheet destroyed later does not reach into this
  // control; the sheets themselves stay.
  for (TTabSheet* page : std::vector<TTabSheet*>(m_pages)) page->m_pageControl = nullptr;
}

void TPageControl::SetActivePage(TTabSheet* page) {
  if (page && page->PageControl() != this) return;
  m_active = page;
}

void TPageControl::UserSelect(TTabSheet* page) {
  bool allow = true;
  if (OnChanging) OnChanging(this, allow);
  if (!allow) return;
  SetActivePage(page);
  if (OnChange) OnChange(this);
}

std::vector<int> TPageControl::TabPages() const {
  std::vector<int> pages;
  for (int i = 0; i < PageCount(); ++i)
    if (m_pages[static_cast<size_t>(i)]->TabVisible) pages.push_back(i);
  return pages;
}

bool TPageControl::HandleKey(WORD key, TShiftState shift) {
  if (shift.Flags() != 0) return false;
  const std::vector<int> pages = TabPages();
  // This is the active page's position among the visible tabs. It equals count when the active
  // page is hidden or there is none, and is then passed on as -1. With pages {0, 2} visible and
  // page 2 active, current is 1.
  const int current = static_cast<int>(std::find(pages.begin(), pages.end(), ActivePageIndex()) - pages.begin());
  const int count = static_cast<int>(pages.size());
  const int target = MovedSelection(key, current < count ? current : -1, count, VK_LEFT, VK_RIGHT, 0);
  if (target == kNoMove) return false;
  if (target != current) UserSelect(Pages(pages[static_cast<size_t>(target)]));
  return true;
}

bool TPageControl::SelectNextPage(bool goForward) {
  const std::vector<int> pages = TabPages();
  const int count = static_cast<int>(pages.size());
  const int current = static_cast<int>(std::find(pages.begin(), pages.end(), ActivePageIndex()) - pages.begin());
  if (count == 0 || (count == 1 && current == 0)) return true;
  // An active page with a hidden tab (current == count) goes to the first visible page forward or
  // the last one backward. With visible {0, 2, 3} and page 3 active, forward gives (2+1)%3 = 0,
  // which is page 0.
  const int next = current == count ? (goForward ? 0 : count - 1) : (current + (goForward ? 1 : count - 1)) % count;
  UserSelect(Pages(pages[static_cast<size_t>(next)]));
  return true;
}

// ---- list view --------------------------------------------------------------------------

TListItem::TListItem(TListView* owner) : SubItems(new TStringList), m_owner(owner), m_subItems(SubItems) {
  SubItems->OnChange = [this] { m_owner->Change(this, ctText); };
}

void TListItem::SetCaption(const String& caption) {
  m_caption = caption;
  m_owner->Change(this, ctText);
}

bool TListItem::Selected() const {
  return m_owner->m_selected == this;
}

void TListItem::SetSelected(bool selected) {
  if (selected)
    m_owner->SetSelected(this);
  else if (Selected())
    m_owner->SetSelected(nullptr);
}

int TListItem::Index() const {
  auto& items = m_owner->m_items->m_items;
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].get() == this) return static_cast<int>(i);
  return -1;
}

TListColumn* TListColumns::Add() {
  return m_columns.emplace_back(std::make_unique<TListColumn>()).get();
}

TListItem* TListItems::Add() {
  TListItem* item = m_items.emplace_back(std::make_unique<TListItem>(m_owner)).get();
  m_owner->Change(item, ctText);
  return item;
}

void TListItems::Delete(int index) {
  TListItem* item = m_items.at(static_cast<size_t>(index)).get();
  // The selection is dropped without a ctState event before the row is destroyed, so m_selected
  // never points at a freed row.
  if (m_owner->m_selected == item) m_owner->m_selected = nullptr;
  m_items.erase(m_items.begin() + index);
}

void TListItems::Clear() {
  m_owner->m_selected = nullptr;
  m_items.clear();
}

TListView::TListView(TComponent* owner)
    : TWinControl(owner), Columns(new TListColumns), Items(new TListItems(this)), m_columns(Columns), m_items(Items) {
  TabStop = true;
}

TListView::~TListView() {
  OnChange = nullptr;  // rows going with the view report nothing
}

void TListView::SetSelected(TListItem* item) {
  if (item == m_selected) return;
  if (TListItem* old = m_selected) {
    m_selected = nullptr;
    Change(old, ctState);
  }
  if (item) {
    m_selected = item;
    Change(item, ctState);
  }
}

bool TListView::HandleKey(WORD key, TShiftState shift) {
  if (shift.Flags() != 0) return false;
  // The rows shown below the column header.
  constexpr int kRowHeight = 14, kHeaderHeight = 17;
  // Counts the rows that fit below the header. Height 200 gives (200-17-4)/14 = 12, so the page
  // keys move 11; a control too short for two rows still moves 1.
  const int rows = (Height - kHeaderHeight - 4) / kRowHeight;
  const int current = m_selected ? m_selected->Index() : -1;
  const int target = MovedSelection(key, current, Items->Count(), VK_UP, VK_DOWN, std::max(rows - 1, 1));
  if (target == kNoMove) return false;
  if (target != current) SetSelected(Items->Item(target));
  return true;
}

}  // namespace forms
