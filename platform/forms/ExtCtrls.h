// Bevels, timers and the animation control.
#pragma once

#include "platform/forms/Forms.h"

namespace forms {

enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum TBevelStyle { bsLowered, bsRaised };

class TBevel : public TControl {
  RTL_PUBLISHED
 public:
  using TControl::TControl;
  TBevelShape Shape = bsBox;
  TBevelStyle Style = bsLowered;
};

// Fires OnTimer every Interval ms on the current clock, on the thread that made it, while
// Enabled. Ticks come through the message queue: a late queue gets one tick, not a burst.
class TTimer : public TComponent {
  RTL_PUBLISHED
 public:
  explicit TTimer(TComponent* owner);
  ~TTimer() override;
  bool Enabled() const { return m_enabled; }
  void SetEnabled(bool enabled);
  unsigned Interval() const { return m_interval; }
  void SetInterval(unsigned ms);
  TNotifyEvent OnTimer;

 private:
  void Update();
  HWND m_handle;
  bool m_enabled = true;
  unsigned m_interval = 1000;
};

enum TCommonAVI {
  aviNone,
  aviFindFolder,
  aviFindFile,
  aviFindComputer,
  aviCopyFiles,
  aviCopyFile,
  aviRecycleFile,
  aviEmptyRecycle,
  aviDeleteFile
};

// Plays a clip while Active; headless, it only keeps its settings.
class TAnimate : public TWinControl {
  RTL_PUBLISHED
 public:
  using TWinControl::TWinControl;
  bool Active = false;
  TCommonAVI CommonAVI = aviNone;
  int StartFrame = 1;
  int StopFrame = 0;
  int Repetitions = 0;
  void Play(int fromFrame, int toFrame, int count);
  void Stop() { Active = false; }
};

}  // namespace forms
