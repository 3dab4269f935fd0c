/*
 * Implements forms as top-level windows and the application that drives their message loop. Each
 * form joins Screen's list and owns a window whose procedure sends each message to the form's
 * message map or DefaultHandler inside RunHandler, so handler exceptions reach
 * Application->HandleException. The current application sits in an atomic pointer that
 * constructors replace and destructors restore, and the wake and message-processor hooks read it
 * on each call. Modal forms loop on HandleMessage until ModalResult survives CloseModal, and keys
 * pass through preview, page, popup-menu, focused-control and dialog handling in that order.
 */
#include "platform/forms/Forms.h"

#include <algorithm>
#include <atomic>
#include <iostream>

#include "platform/forms/Menus.h"
#include "platform/forms/Person.h"
#include "platform/forms/StdCtrls.h"
#include "platform/rtl/Thread.h"
#include "platform/win/PersonSettings.h"
#include "platform/win/Process.h"

namespace forms {

TScreen Screen;

namespace {

// Each TApplication constructor stores itself here and keeps the previous value; its destructor
// puts that value back.
std::atomic<TApplication*> g_current{nullptr};

// Who answers the application's dialogs: its answerer (a test script or the screen), else the
// machine's person; null off a machine.
TDialogAnswerer* AnswererOf(const TApplication& app) {
  return app.Answerer ? app.Answerer : MachinePerson();
}

// For example, a 300-wide form over a main form at Left 100 and Width 800 gets Left 100 + (800 -
// 300) / 2 = 350.
void CentreOn(TCustomForm& form, int left, int top, int width, int height) {
  form.Left = left + (width - form.Width) / 2;
  form.Top = top + (height - form.Height) / 2;
}

}  // namespace

// ---- forms ------------------------------------------------------------------------------

TCustomForm::TCustomForm(TComponent* owner) : TWinControl(owner) {
  // A form is a top-level window, whoever owns it, and hidden until shown.
  SetParent(nullptr);
  Visible = false;
  Screen.m_forms.push_back(this);
  m_handle = win::CreateWindowHandle([this](HWND, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
    TMessage message{msg, wParam, lParam};
    RunHandler(this, [&] {
      auto it = m_messageMap.find(msg);
      if (it != m_messageMap.end())
        it->second(message);
      else
        DefaultHandler(message);
    });
    return message.Result;
  });
}

TCustomForm::~TCustomForm() {
  // A form deleted directly still fires OnDestroy; m_destroying keeps it to one call.
  if (!m_destroying) BeforeDestruction();
  // Clears the application's main-form pointer when it is this form, so Run and PlaceOnScreen do
  // not reach a freed form.
  if (TApplication* app = g_current.load()) app->FormGone(this);
  std::erase(Screen.m_forms, this);
  m_messageMap.clear();
  win::DestroyWindow(m_handle);
}

void TCustomForm::AfterConstruction() {
  if (OnCreate) RunHandler(this, [&] { OnCreate(this); });
}

void TCustomForm::BeforeDestruction() {
  if (m_destroying) return;
  m_destroying = true;
  if (OnDestroy) RunHandler(this, [&] { OnDestroy(this); });
}

void TCustomForm::PlaceOnScreen() {
  if (Width == 0) Width = ClientWidth;
  if (Height == 0) Height = ClientHeight;
  TCustomForm* over = nullptr;
  switch (Position) {
    case poMainFormCenter: over = Application->MainForm(); break;
    case poOwnerFormCenter:
      over = dynamic_cast<TCustomForm*>(Owner());
      if (!over) over = Application->MainForm();
      break;
    case poScreenCenter:
    case poDesktopCenter: break;
    default: return;
  }
  // Centring on itself, or on no form when the main form is unset, falls back to the whole screen.
  if (over && over != this)
    CentreOn(*this, over->Left, over->Top, over->Width, over->Height);
  else
    CentreOn(*this, 0, 0, Screen.Width, Screen.Height);
}

void TCustomForm::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) {
  for (int i = 0; i < ComponentCount(); ++i) {
    TComponent* c = Components(i);
    auto* control = dynamic_cast<TControl*>(c);
    // Controls are listed only when placed directly on the form; other components are listed
    // unless they report a parent.
    if (control ? control->Parent() == this : !c->HasParent()) proc(c);
  }
}

void TCustomForm::Show() {
  // The screen first, so that the form is placed on it.
  Application->ScreenWanted();
  if (!m_placed) {
    PlaceOnScreen();
    m_placed = true;
  }
  // Showing a visible form only raises it; focus setting and OnShow run only when it goes from
  // hidden to shown.
  if (Visible) {
    BringToFront();
    return;
  }
  Visible = true;
  // The form comes with the focus on its first tab stop, unless it has one already.
  if (!ActiveControl()) SetFocusedControl(FindNextControl(nullptr, true, true, false));
  if (OnShow) OnShow(this);
}

void TCustomForm::Hide() {
  if (!Visible) return;
  Visible = false;
  if (OnHide) OnHide(this);
}

TModalResult TCustomForm::ShowModal() {
  if (m_modal || Visible) throw rtl::Exception(u"Cannot make a visible window modal");
  m_modal = true;
  ModalResult = mrNone;
  // Clears m_modal and hides the form on every exit from ShowModal, including an exception from
  // Show or HandleMessage.
  struct EndModal {
    TCustomForm& form;
    ~EndModal() {
      form.m_modal = false;
      form.Hide();
    }
  } endModal{*this};
  Show();
  TApplication& app = *Application;
  if (TDialogAnswerer* answerer = AnswererOf(app)) answerer->ModalShown(*this);
  for (;;) {
    // Termination ends the loop with mrCancel rather than mrNone.
    if (app.Terminated()) {
      ModalResult = mrCancel;
      break;
    }
    // A result set by a button or by Close is kept only if CloseModal leaves it; a refusing
    // OnCloseQuery or a caNone from OnClose resets it to mrNone and the loop goes on.
    if (ModalResult != mrNone) {
      CloseModal();
      if (ModalResult != mrNone) break;
    }
    app.HandleMessage();
  }
  return ModalResult;
}

void TCustomForm::CloseModal() {
  try {
    TCloseAction action = caNone;
    if (CloseQuery()) {
      action = caHide;
      DoClose(action);
    }
    if (action == caNone) ModalResult = mrNone;
    // The form is freed later through the queue, and ModalResult stays set, so ShowModal still
    // returns it.
    if (action == caFree) Release();
  } catch (...) {
    ModalResult = mrNone;
    Application->HandleException(this);
  }
}

bool TCustomForm::CloseQuery() {
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(this, canClose);
  return canClose;
}

void TCustomForm::DoClose(TCloseAction& action) {
  if (OnClose) OnClose(this, action);
}

void TCustomForm::Close() {
  // In a modal loop Close only sets mrCancel; the loop's CloseModal then runs the query and close
  // handlers.
  if (m_modal) {
    ModalResult = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  TCloseAction action = caHide;
  DoClose(action);
  if (action == caNone) return;
  if (Application->MainForm() == this)
    Application->Terminate();
  else if (action == caFree)
    Release();
  else
    Hide();
}

void TCustomForm::Release() {
  // CM_RELEASE reaches DefaultHandler, which calls Free after the current handler has returned.
  win::PostMessage(m_handle, CM_RELEASE, 0, 0);
}

void TCustomForm::SetMessageHandler(UINT msg, std::function<void(TMessage&)> handler) {
  m_messageMap[msg] = std::move(handler);
}

LRESULT TCustomForm::Perform(UINT msg, WPARAM wParam, LPARAM lParam) {
  return win::SendMessage(m_handle, msg, wParam, lParam);
}

void TCustomForm::DefaultHandler(TMessage& message) {
  switch (message.Msg) {
    case win::WM_CLOSE: Close(); break;
    case win::WM_SYSCOMMAND:
      // The low four bits of WParam are masked off before comparing with SC_CLOSE.
      if ((message.WParam & 0xFFF0) == win::SC_CLOSE) Close();
      break;
    case CM_RELEASE: Free(); break;
    default: break;
  }
}

TButton* TCustomForm::FindButton(bool isDefault) {
  // Depth-first search over nested windowed controls with an explicit stack; the first usable
  // button found with Default (or Cancel) set is returned.
  std::vector<TWinControl*> pending{this};
  while (!pending.empty()) {
    TWinControl* parent = pending.back();
    pending.pop_back();
    for (int i = 0; i < parent->ControlCount(); ++i) {
      TControl* c = parent->Controls(i);
      if (auto* button = dynamic_cast<TButton*>(c)) {
        if ((isDefault ? button->Default : button->Cancel) && button->CanUse()) return button;
      } else if (auto* holder = dynamic_cast<TWinControl*>(c)) {
        pending.push_back(holder);
      }
    }
  }
  return nullptr;
}

bool TCustomForm::KeyDown(WORD key, TShiftState shift) {
  // With KeyPreview the form's OnKeyDown sees the key first and consumes it by setting key to 0.
  if (KeyPreview && OnKeyDown) {
    OnKeyDown(this, key, shift);
    if (key == 0) return true;
  }
  if (PageKey(key, shift) || PopupMenuKey(key, shift)) return true;
  if (TWinControl* focused = ActiveControl(); focused && focused->CanFocus() && focused->HandleKey(key, shift))
    return true;
  return DialogKey(key, shift);
}

bool TCustomForm::PageKey(WORD key, TShiftState shift) {
  bool forward;
  // Ctrl+Tab and Ctrl+PageDown go forward, Ctrl+Shift+Tab and Ctrl+PageUp go back; other
  // combinations are not page keys.
  if (key == VK_TAB && (shift.Flags() == ssCtrl || shift.Flags() == (ssCtrl | ssShift)))
    forward = !shift.Contains(ssShift);
  else if ((key == VK_NEXT || key == VK_PRIOR) && shift.Flags() == ssCtrl)
    forward = key == VK_NEXT;
  else
    return false;
  TWinControl* focused = ActiveControl();
  for (TWinControl* holder = focused; holder && holder != this; holder = holder->Parent()) {
    if (!holder->SelectNextPage(forward)) continue;
    // If the page switch left the focus on a control that can no longer take it, focus moves to
    // the holder's first tab stop, or else to the holder.
    if (ActiveControl() == focused && focused && !focused->CanFocus()) {
      TWinControl* first = holder->FindNextControl(nullptr, true, true, false);
      (first ? first : holder)->SetFocus();
    }
    return true;
  }
  return false;
}

bool TCustomForm::PopupMenuKey(WORD key, TShiftState shift) {
  if (!((key == VK_F10 && shift.Flags() == ssShift) || (key == VK_APPS && shift.Flags() == 0))) return false;
  TControl* control = ActiveControl();
  // Climbs to the nearest control whose popup menu pops up automatically; reaching the form, or a
  // control that cannot be used, leaves the key unhandled.
  while (control && control != this && !(control->PopupMenu && control->PopupMenu->AutoPopup))
    control = control->Parent();
  if (!control || control == this || !control->CanUse()) return false;
  TPopupMenu* menu = control->PopupMenu;
  menu->Popup(control);
  // With a screen attached the menu is tracked there and the chosen item, if any, is clicked.
  if (TScreenLink* link = CurrentApplication().ScreenLink)
    if (TMenuItem* item = link->TrackPopupMenu(*menu, *control)) item->Click();
  return true;
}

bool TCustomForm::DialogKey(WORD key, TShiftState shift) {
  TWinControl* focused = ActiveControl();
  auto* focusedButton = dynamic_cast<TButton*>(focused);
  auto click = [](TButton* button) {
    if (!button || !button->CanUse()) return false;
    button->Click();
    return true;
  };
  if (key == VK_TAB) {
    // Ctrl+Tab and Alt+Tab are left unhandled here; plain Tab and Shift+Tab move the focus forward
    // or back and are always consumed.
    if (shift.Contains(ssCtrl) || shift.Contains(ssAlt)) return false;
    SelectNext(focused, !shift.Contains(ssShift), true);
    return true;
  }
  // Every other dialog key counts only without modifiers.
  if (shift.Flags() != 0) return false;
  switch (key) {
    case VK_RETURN:
      // A memo takes Enter as a new line; a focused button that cannot be used clicks nothing.
      if (dynamic_cast<TMemo*>(focused)) return false;
      return click(focusedButton ? focusedButton : FindButton(true));
    case VK_SPACE: return click(focusedButton);
    case VK_ESCAPE: return click(FindButton(false));
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
      // Lists, edits and combo boxes use the arrows themselves.
      if (!focused || !focused->Parent() ||
          !(focusedButton || dynamic_cast<TCheckBox*>(focused) || dynamic_cast<TRadioButton*>(focused)))
        return false;
      // Right and Down move forward, Left and Up back, among the siblings in the focused control's
      // parent.
      focused->Parent()->SelectNext(focused, key == VK_RIGHT || key == VK_DOWN, false);
      return true;
    default: return false;
  }
}

TWinControl* TCustomForm::ActiveControl() const {
  // Looked for among the form's controls before it is used: it may have gone.
  std::vector<TWinControl*> list;
  GetTabOrderList(list);
  return std::find(list.begin(), list.end(), m_activeControl) != list.end() ? m_activeControl : nullptr;
}

// ---- the application --------------------------------------------------------------------

TApplication::TApplication() : TComponent(nullptr) {
  m_previous = g_current.exchange(this);
  m_handle = win::CreateWindowHandle([](HWND, UINT msg, WPARAM, LPARAM) -> LRESULT {
    // WM_NULL is the wake-up posted for other threads; it runs their queued synchronised calls on
    // this thread.
    if (msg == win::WM_NULL) rtl::CheckSynchronize();
    return 0;
  });
  rtl::SetWakeMainThread([] {
    if (TApplication* app = g_current.load()) win::PostMessage(app->m_handle, win::WM_NULL, 0, 0);
  });
  // Other threads (an install worker waiting for a child) serve their own queues without the
  // application's state.
  win::SetMessageProcessor([] {
    if (rtl::IsMainThread())
      CurrentApplication().ProcessMessages();
    else
      win::DispatchQueuedMessages();
  });
}

TApplication::~TApplication() {
  // Owned forms are destroyed while this application is still current, so their FormGone calls
  // reach it.
  DestroyComponents();
  g_current.store(m_previous);
  // The hooks are cleared only when no outer application is left; otherwise they keep working,
  // since they read g_current on each call.
  if (!m_previous) {
    rtl::SetWakeMainThread(nullptr);
    win::SetMessageProcessor(nullptr);
  }
  win::DestroyWindow(m_handle);
}

TApplication& CurrentApplication() {
  if (TApplication* app = g_current.load()) return *app;
  // The program's own application object: its forms are freed when the process ends.
  static TApplication program;
  return program;
}

void TApplication::FormGone(TCustomForm* form) {
  if (m_mainForm == form) m_mainForm = nullptr;
}

bool TApplication::ProcessMessage() {
  win::MSG msg;
  if (!win::PeekMessage(&msg, nullptr, 0, 0, win::PM_REMOVE)) return false;
  // WM_QUIT, posted by Terminate, is not dispatched; it sets the flag that ends Run and modal
  // loops.
  if (msg.message == win::WM_QUIT) {
    m_terminated = true;
    return true;
  }
  try {
    win::DispatchMessage(&msg);
  } catch (...) {
    HandleException(this);
  }
  return true;
}

void TApplication::ProcessMessages() {
  while (ProcessMessage()) {
  }
  rtl::CheckSynchronize();
  if (ScreenLink) ScreenLink->Serve();
}

void TApplication::HandleMessage() {
  // Blocks only when there was neither a message nor a synchronised call to run, on the screen
  // link if one is set, else on the thread's queue.
  if (ProcessMessage()) return;
  if (rtl::CheckSynchronize()) return;
  if (ScreenLink)
    ScreenLink->Wait();
  else
    win::WaitMessage();
}

void TApplication::Run() {
  if (!m_mainForm) return;
  if (ShowMainForm) {
    m_mainForm->Show();
    // With no screen the machine's person sits before the window: [Person] CloseMainWindow=1
    // closes it as soon as it appears; otherwise whoever started the program is told that it waits.
    if (!Answerer && !ScreenLink && MachinePerson()) {
      if (win::PersonSwitch("CloseMainWindow")) {
        win::PostMessage(m_mainForm->Handle(), win::WM_CLOSE, 0, 0);
      } else {
        std::cerr << rtl::ToUtf8(DisplayTitle()) << ": no screen to show the window \""
                  << rtl::ToUtf8(m_mainForm->Caption)
                  << "\" on: it waits for a person to close it; end it with Ctrl+C, or let machine.ini's [Person] "
                     "CloseMainWindow=1 close it\n";
      }
    }
  }
  while (!m_terminated) HandleMessage();
}

void TApplication::ScreenWanted() {
  // m_screenTried is set before OnScreenWanted runs, so a nested call from the handler does
  // nothing, and a failed attempt is not retried.
  if (m_screenTried || !OnScreenWanted || !rtl::IsMainThread()) return;
  m_screenTried = true;
  OnScreenWanted();
}

void TApplication::Terminate() {
  win::PostQuitMessage(0);
}

void TApplication::HandleException(TObject* sender) {
  auto show = [&](const rtl::Exception& e) {
    if (OnException)
      OnException(sender, e);
    else
      ShowException(e);
  };
  try {
    // Rethrows the exception in flight, so this must run inside a catch handler; each kind is
    // turned into an rtl::Exception.
    throw;
  } catch (const rtl::Exception& e) {
    show(e);
  } catch (const std::exception& e) {
    show(rtl::Exception(rtl::FromUtf8(e.what())));
  } catch (...) {
    show(rtl::Exception(String()));
  }
}

void TApplication::ShowException(const rtl::Exception& e) {
  String text = e.Message();
  // The class library ends a message with a full stop unless it ends with punctuation already.
  if (!text.empty() && text.back() > u'.') text += u'.';
  MessageBox(text, DisplayTitle(), MB_OK | MB_ICONERROR);
}

String TApplication::DisplayTitle() const {
  // Without a Title the executable's file name, minus its extension, is used.
  return Title.empty() ? rtl::ChangeFileExt(rtl::ExtractFileName(win::GetModuleFileNameSelf()), u"") : Title;
}

int TApplication::MessageBox(const String& text, const String& caption, UINT flags) {
  ScreenWanted();
  TDialogAnswerer* answerer = AnswererOf(*this);
  int answer = answerer ? answerer->MessageBox(text, caption, flags) : DefaultMessageBoxAnswer(flags);
  // Every box is logged with its answer, whoever gave it.
  MessageLog.push_back(TShownMessage{caption, text, flags, answer});
  return answer;
}

int DefaultMessageBoxAnswer(UINT flags) {
  // The low four bits pick the button set: sets with Cancel answer IDCANCEL, Yes/No answers IDNO,
  // Abort/Retry/Ignore answers IDABORT, anything else IDOK.
  switch (flags & 0xF) {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL: return IDCANCEL;
    case MB_YESNO: return IDNO;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    default: return IDOK;
  }
}

void RunHandler(TObject* sender, const std::function<void()>& action) {
  try {
    action();
  } catch (...) {
    Application->HandleException(sender);
  }
}

}  // namespace forms
