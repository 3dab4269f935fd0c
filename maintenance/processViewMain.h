// The process viewer: the machine's running processes, the threads and modules of the one
// chosen, ending a process, and shrinking or restoring the media centre's render window.
#pragma once

#include <map>

#include "platform/forms/ComCtrls.h"
#include "platform/forms/Menus.h"
#include "platform/forms/StdCtrls.h"

class TviewProcessForm : public forms::TForm {
 public:
  explicit TviewProcessForm(forms::TComponent* Owner);
  ~TviewProcessForm() override;

  forms::TListView* processIdListView = nullptr;
  forms::TListBox* threadListBox = nullptr;
  forms::TListBox* moduleListBox = nullptr;
  forms::TPopupMenu* PopupMenu1 = nullptr;
  forms::TMenuItem* StopProcessMenu = nullptr;
  forms::TButton* mceNoFullScreenButton = nullptr;
  forms::TButton* mceRestoreButton = nullptr;

  void FormCreate(TObject* Sender);
  void FormDestroy(TObject* Sender);
  void processIdListViewChange(TObject* Sender, forms::TListItem* Item, forms::TItemChange Change);
  void StopProcessMenuClick(TObject* Sender);
  void mceNoFullScreenButtonClick(TObject* Sender);
  void mceRestoreButtonClick(TObject* Sender);

  // Each listed process's start time: with its id it names that process for good, so that a
  // process that has ended (its id perhaps given to another) is told apart when it is stopped.
  std::map<win::DWORD, unsigned long long> m_startTimes;

 private:
  bool m_ready = false;
};

// The one viewer, owned by the application's main window; null until first shown.
extern TviewProcessForm* viewProcessForm;

// Shows the viewer, creating it with the owner (the application's main window) when there is none.
TviewProcessForm* showViewProcessForm(forms::TComponent* owner);
