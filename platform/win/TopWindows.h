// Other programs' top-level windows: the machine's window table (windows.txt), finding a window
// by class and title, the messages such a window answers, its place and show state, and the
// screen's work area.
//
// windows.txt: one window per line, top of the window order first; fields separated by tabs
// (UTF-8): handle (0x...), class, title, rectangle "left,top,right,bottom", show state (normal,
// hidden, minimized, maximized), owner process id, behaviour. The behaviour says how the window's program answers:
//   normal         WM_CLOSE closes the window, WM_COMMAND IDCANCEL (a wizard's Cancel) too;
//                  WM_SYSCOMMAND SC_RESTORE restores a minimized or maximized one
//   ignore-cancel  WM_CLOSE closes it; IDCANCEL is ignored
//   hung           the program answers nothing: posted messages are lost, a send waits
// Every message such a window gets is written to the machine's journal (windows.log).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/win/Machine.h"
#include "platform/win/MessageCodes.h"
#include "platform/win/Types.h"

namespace win {

struct RECT {
  LONG left = 0;
  LONG top = 0;
  LONG right = 0;
  LONG bottom = 0;
};

enum class WindowBehaviour { Normal, IgnoreCancel, Hung };
enum class WindowShowState { Normal, Hidden, Minimized, Maximized };

struct TopWindowRecord {
  uintptr_t handle = 0;
  std::string className;
  std::string title;
  RECT rect;
  WindowShowState show = WindowShowState::Normal;
  DWORD processId = 0;
  WindowBehaviour behaviour = WindowBehaviour::Normal;
};

bool ParseWindowLine(const std::string& line, TopWindowRecord& window);
std::string FormatWindowLine(const TopWindowRecord& window);
std::optional<WindowBehaviour> ParseWindowBehaviour(const std::string& text);
std::string WindowBehaviourName(WindowBehaviour behaviour);
std::optional<WindowShowState> ParseWindowShowState(const std::string& text);
// "left,top,right,bottom"
bool ParseWindowRect(const std::string& text, RECT& rect);
// A handle as the table writes it: "0x" and at least eight hexadecimal digits.
std::string WindowHandleText(HWND hwnd);
std::string WindowShowStateName(WindowShowState show);

// The table in window order (top first). No table yet is an empty one; false (errno kept) when
// the file exists but cannot be read.
bool ReadWindowTable(const Machine& machine, std::vector<TopWindowRecord>& windows);
// The same for a look at the table (tests): empty when it cannot be read.
std::vector<TopWindowRecord> ReadWindowTable(const Machine& machine);

// Opens a window of another program on top of the window order and returns its new handle
// (winsim window open, tests). The record's handle is ignored. Null with the last error set
// when the table cannot be read or written, and with ERROR_INVALID_PARAMETER for a class or
// title that the table cannot hold (a tab, a line break or another control character).
// Every function below that changes or reads the table fails likewise when the table cannot
// be read; one that cannot be read is never written over.
HWND OpenTopWindow(const TopWindowRecord& window);
// Removes a window as its program would when it closes; false when there is no such window.
bool CloseTopWindow(HWND hwnd);
// Changes how a window's program answers (tests: a program that hangs, then recovers).
bool SetTopWindowBehaviour(HWND hwnd, WindowBehaviour behaviour);

// Whether a handle is of the kind given to other programs' windows (it need not exist).
bool IsTopWindowHandle(HWND hwnd);
// Whether such a window exists now.
bool TopWindowExists(HWND hwnd);

// The first window in window order whose class and title match without regard to letter case;
// a null class or title matches any; an empty title only an empty one. Hidden windows count.
HWND FindWindowW(const char16_t* className, const char16_t* windowName);
HWND FindWindowA(const char* className, const char* windowName);
// The same, starting after childAfter in window order (null: from the top); only top-level
// windows are kept here, so a parent other than null finds nothing.
HWND FindWindowExA(HWND parent, HWND childAfter, const char* className, const char* windowName);

// Messages to another program's window (the message functions pass those handles here).
BOOL PostMessageToTopWindow(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Waits for the answer up to timeoutMs on the current clock (INFINITE: until the program
// answers or the window goes); false with ERROR_TIMEOUT when it does not come in time.
bool SendMessageToTopWindow(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, DWORD timeoutMs, bool abortIfHung,
                            LRESULT& result);

inline HWND const HWND_TOP = reinterpret_cast<HWND>(0);
inline HWND const HWND_BOTTOM = reinterpret_cast<HWND>(1);
inline HWND const HWND_TOPMOST = reinterpret_cast<HWND>(-1);
inline HWND const HWND_NOTOPMOST = reinterpret_cast<HWND>(-2);

constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;

// Places another program's window: position and size unless SWP_NOMOVE / SWP_NOSIZE, its place
// in the window order (HWND_TOP, HWND_BOTTOM, HWND_TOPMOST or after a window) unless
// SWP_NOZORDER, shown or hidden by SWP_SHOWWINDOW / SWP_HIDEWINDOW.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL GetWindowRect(HWND hwnd, RECT* rect);

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_RESTORE = 9;

// Shows, hides, minimizes, maximizes or restores another program's window; returns whether it
// was visible before.
BOOL ShowWindow(HWND hwnd, int command);
BOOL IsWindowVisible(HWND hwnd);

constexpr UINT SPI_GETWORKAREA = 0x0030;

// SPI_GETWORKAREA: the screen less the task bar (machine.ini [Display] WorkArea
// "left,top,right,bottom", 0,0,1920,1040 when unset), into a RECT at pvParam.
BOOL SystemParametersInfoW(UINT action, UINT uiParam, void* pvParam, UINT winIni);
BOOL SystemParametersInfoA(UINT action, UINT uiParam, void* pvParam, UINT winIni);

}  // namespace win
