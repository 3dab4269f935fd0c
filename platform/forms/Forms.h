// Forms and the application object: the message loop, modal loops, the exception display and
// the hooks through which dialogs are answered (a person's screen, or a test script).
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "platform/forms/Controls.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/Messages.h"

namespace forms {

using win::HWND;
using win::LPARAM;
using win::LRESULT;
using win::UINT;
using win::WORD;
using win::WPARAM;

using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;

enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TPosition { poDesigned, poDefault, poScreenCenter, poDesktopCenter, poMainFormCenter, poOwnerFormCenter };
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };

// The smallest size a window may be given (0: no limit), as its form resource says.
class TSizeConstraints : public TPersistent {
  RTL_PUBLISHED
 public:
  int MinWidth = 0;
  int MinHeight = 0;
};

using TKeyEvent = std::function<void(TObject* Sender, WORD& Key, TShiftState Shift)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;

// A window message as the message map sees it; the handler may set Result.
struct TMessage {
  UINT Msg;
  WPARAM WParam;
  LPARAM LParam;
  LRESULT Result = 0;
};

// Posted to a form to free it once the handler that asked for it has returned.
constexpr UINT CM_RELEASE = 0xB000 + 33;

class TCustomForm;
class TComboBox;
class TMenuItem;
class TPopupMenu;

// The screen that forms are centred on, and the forms that exist (in the order they were made).
struct TScreen {
  int Width = 1024;
  int Height = 768;
  int FormCount() const { return static_cast<int>(m_forms.size()); }
  TCustomForm* Forms(int index) const { return m_forms.at(static_cast<size_t>(index)); }

 private:
  friend class TCustomForm;
  std::vector<TCustomForm*> m_forms;
};
extern TScreen Screen;

// A screen that shows the forms (a renderer), attached to the application's message loop.
class TScreenLink {
 public:
  virtual ~TScreenLink() = default;
  // Shows the forms as they are now and serves the person's input that has already come,
  // without waiting.
  virtual void Serve() = 0;
  // Shows the forms as they are now, waits until the calling thread's queue or the screen has
  // something (posted and sent messages, timers, synchronise calls, the person's input), and
  // serves the screen's part.
  virtual void Wait() = 0;
  // Shows the control's popup menu that the keyboard opened (OnPopup has run), where the control
  // puts it: at its selected row, else at its top-left corner; returns when the person has
  // picked an item or left the menu, with the item picked (null when none).
  virtual TMenuItem* TrackPopupMenu(TPopupMenu& /*menu*/, TControl& /*control*/) { return nullptr; }
  // Shows the combo box's list dropped down, at its current entry, until the person picks an
  // entry or leaves the list; the entry picked, -1 when none.
  virtual int TrackDropDown(TComboBox& /*combo*/) { return -1; }
};

class TButton;

class TCustomForm : public TWinControl {
  RTL_PUBLISHED
 public:
  explicit TCustomForm(TComponent* owner);
  ~TCustomForm() override;

  // Runs OnCreate; an exception from it is shown and creation goes on.
  void AfterConstruction() override;
  // Runs OnDestroy, before any destructor.
  void BeforeDestruction() override;

  int ClientWidth = 0;
  int ClientHeight = 0;
  TPosition Position = poDesigned;
  TFormBorderStyle BorderStyle = bsSizeable;
  // The name under which machine.ini's [Person] section answers this form when it is shown
  // modally and no screen is there (the form's Name when empty).
  String QuestionName;
  bool KeyPreview = false;
  TSizeConstraints Constraints;
  // Whether the resource's sizes are to follow the screen's text size; kept, never applied.
  bool Scaled = true;
  // Set during ShowModal (by a button's ModalResult, Close or code) to end the modal loop.
  TModalResult ModalResult = mrNone;

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TCloseQueryEvent OnCloseQuery;
  TCloseEvent OnClose;
  TKeyEvent OnKeyDown;

  // The window handle, made on the thread that built the form.
  HWND Handle() const { return m_handle; }

  // Streams what it owns in the order it was made: the components that stand alone, and the
  // controls placed on the form itself (each with its own controls nested).
  void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;

  // Shows the form; a form shown already is brought to the front.
  void Show();
  void Hide();
  // Puts the form's window in front of the other windows.
  void BringToFront() { ++m_frontRequests; }
  // How often the form was brought to the front, for the screen that shows it.
  unsigned FrontRequests() const { return m_frontRequests; }
  // Shows the form and runs a message loop until ModalResult is set (or the application ends);
  // returns the result and hides the form.
  TModalResult ShowModal();
  bool Modal() const { return m_modal; }
  // Asks OnCloseQuery; then OnClose decides: hide, free, or nothing. Closing the main form
  // ends the application; closing a modal form sets ModalResult to mrCancel.
  void Close();
  bool CloseQuery();
  // Frees the form once the current message has been handled.
  void Release();

  // The message map: a handler for one message number replaces the default handling.
  void SetMessageHandler(UINT msg, std::function<void(TMessage&)> handler);
  // Handles a message at once, on the calling thread (which must own the form).
  LRESULT Perform(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

  // A key pressed in the form: OnKeyDown first when KeyPreview; then, unless the handler
  // cleared the key: Ctrl+Tab and Ctrl+PageDown (with Shift, and Ctrl+PageUp: backwards) show the
  // next page of the nearest control with pages that holds the focus or is it (the focus, when it
  // was on the page that went, goes to the new page's first tab stop, else to that control);
  // Shift+F10 and the Menu key open the popup menu of the focused control (or of the nearest
  // control holding it that has one) on the screen, and click the item picked there; the keys
  // the focused control takes itself (HandleKey); then the keys that the form handles for its
  // controls (without Ctrl, Alt or Shift but for Shift+Tab): Enter clicks the focused button,
  // else (unless a memo has the focus) the default button; Space clicks the focused button;
  // Escape clicks the cancel button; Tab and Shift+Tab move the focus to the next or previous tab
  // stop; an arrow key on a button, check box or radio button moves it to the next or previous
  // control of the same parent (a radio button reached so is checked). True when the key was used
  // (cleared by the handler, a page shown, a menu opened, taken by the control, a button clicked,
  // the focus moved).
  bool KeyDown(WORD key, TShiftState shift);

  // The control that has the keyboard focus: the first tab stop once the form is shown, then
  // where the keys, SetFocus or the screen put it; null when none (or it has left the form).
  TWinControl* ActiveControl() const;
  // Records where the focus is, as the screen reports it; nothing else happens.
  void SetFocusedControl(TWinControl* control) { m_activeControl = control; }

 protected:
  // The default handling of messages that the map does not take.
  virtual void DefaultHandler(TMessage& message);

 private:
  void PlaceOnScreen();
  TButton* FindButton(bool isDefault);
  bool PageKey(WORD key, TShiftState shift);
  bool PopupMenuKey(WORD key, TShiftState shift);
  bool DialogKey(WORD key, TShiftState shift);
  void DoClose(TCloseAction& action);
  void CloseModal();

  HWND m_handle = nullptr;
  std::map<UINT, std::function<void(TMessage&)>> m_messageMap;
  TWinControl* m_activeControl = nullptr;
  bool m_modal = false;
  bool m_destroying = false;
  bool m_placed = false;
  unsigned m_frontRequests = 0;
};

class TForm : public TCustomForm {
  RTL_PUBLISHED
 public:
  using TCustomForm::TCustomForm;
};

// What the dialogs ask of whoever sits before the screen. Headless without a script, the
// machine's person answers (Person.h); off a machine a message box takes its default answer,
// an input box and a file-open dialog are cancelled, and a modal form runs its loop until a
// message or a synchronise call ends it.
class TDialogAnswerer {
 public:
  virtual ~TDialogAnswerer() = default;
  virtual int MessageBox(const String& text, const String& caption, UINT flags) = 0;
  // Returns false for Cancel; value holds the default text on entry.
  virtual bool InputQuery(const String& caption, const String& prompt, String& value) = 0;
  // Returns false for Cancel; fileName holds the dialog's FileName on entry.
  virtual bool OpenFile(const String& title, const String& filter, const String& initialDir, String& fileName) = 0;
  // Called once a modal loop has started for the form.
  virtual void ModalShown(TCustomForm& form) = 0;
};

// Message box flags and results.
constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_RETRYCANCEL = 0x5;
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONWARNING = 0x30;
constexpr UINT MB_ICONINFORMATION = 0x40;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// The answer of a box that nobody answers: its Cancel or No button (nothing is done that a
// person did not agree to), Abort on Abort/Retry/Ignore, OK on a box with OK alone.
int DefaultMessageBoxAnswer(UINT flags);

// One message box shown (exception displays included), as tests read it back.
struct TShownMessage {
  String Caption;
  String Text;
  UINT Flags;
  int Answer;
};

class TApplication : public TComponent {
 public:
  // Becomes the current application (forms::Application) until it is destroyed.
  TApplication();
  ~TApplication() override;

  void Initialize() {}
  // Makes a form owned by the application; the first one becomes the main form after its
  // create handler has run.
  template <class T, class... Args>
  void CreateForm(T*& reference, Args&&... args) {
    T* form = new T(this, std::forward<Args>(args)...);
    reference = form;
    form->AfterConstruction();
    if (!m_mainForm) m_mainForm = form;
  }
  TCustomForm* MainForm() const { return m_mainForm; }
  bool ShowMainForm = true;
  // Title of message boxes; the executable's name without extension when empty.
  String Title;
  String DisplayTitle() const;

  // Runs the message loop until the main form closes; returns at once without a main form.
  void Run();
  // Serves every message waiting in the calling thread's queue (re-entrant), and on the main
  // thread the waiting synchronise calls.
  void ProcessMessages();
  // Serves one message, or waits for one.
  void HandleMessage();
  void Terminate();
  bool Terminated() const { return m_terminated; }

  // Shows the exception being handled (call from a catch block): a message box with its
  // message, or OnException when set.
  void HandleException(TObject* sender);
  void ShowException(const rtl::Exception& e);
  std::function<void(TObject* Sender, const rtl::Exception& E)> OnException;

  int MessageBox(const String& text, const String& caption, UINT flags);
  std::vector<TShownMessage> MessageLog;

  // The answerer of dialogs (a test script, or the screen); null for the headless defaults.
  TDialogAnswerer* Answerer = nullptr;
  // The screen the forms are shown on; null runs headless.
  TScreenLink* ScreenLink = nullptr;
  // Opens the screen: run on the main thread the first time a window or a question is to be
  // shown, before it is (a program attaches its renderer here, which becomes the Answerer and
  // the ScreenLink). Tried once; without it everything runs headless.
  std::function<void()> OnScreenWanted;
  void ScreenWanted();

  HWND Handle() const { return m_handle; }

 private:
  friend class TCustomForm;
  bool ProcessMessage();
  void FormGone(TCustomForm* form);

  HWND m_handle = nullptr;
  TCustomForm* m_mainForm = nullptr;
  bool m_terminated = false;
  bool m_screenTried = false;
  TApplication* m_previous = nullptr;
};

// The current application object: the innermost TApplication alive, else one made on first use.
TApplication& CurrentApplication();
struct TApplicationRef {
  TApplication* operator->() const { return &CurrentApplication(); }
  TApplication& operator*() const { return CurrentApplication(); }
};
inline constexpr TApplicationRef Application{};

// Runs `action` as a handler of the message loop would: an exception is shown, not raised.
void RunHandler(TObject* sender, const std::function<void()>& action);

}  // namespace forms
