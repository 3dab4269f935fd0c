/*
 * Runs TTimer on a window handle of its own. Update kills timer 1 and restarts it only while
 * enabled with a nonzero interval, and the handle's callback fires OnTimer on WM_TIMER. TAnimate
 * only stores what Play is given.
 */
#include "platform/forms/ExtCtrls.h"

namespace forms {

TTimer::TTimer(TComponent* owner) : TComponent(owner) {
  m_handle = win::CreateWindowHandle([this](HWND, UINT msg, WPARAM, LPARAM) -> LRESULT {
    // Enabled is checked again, so a tick queued before disabling fires nothing.
    if (msg == win::WM_TIMER && m_enabled && OnTimer) RunHandler(this, [&] { OnTimer(this); });
    return 0;
  });
  Update();
}

TTimer::~TTimer() {
  win::DestroyWindow(m_handle);
}

void TTimer::SetEnabled(bool enabled) {
  if (enabled == m_enabled) return;
  m_enabled = enabled;
  Update();
}

void TTimer::SetInterval(unsigned ms) {
  if (ms == m_interval) return;
  m_interval = ms;
  Update();
}

void TTimer::Update() {
  win::KillTimer(m_handle, 1);
  if (m_enabled && m_interval > 0) win::SetTimer(m_handle, 1, m_interval);
}

void TAnimate::Play(int fromFrame, int toFrame, int count) {
  StartFrame = fromFrame;
  StopFrame = toFrame;
  Repetitions = count;
  Active = true;
}

}  // namespace forms
