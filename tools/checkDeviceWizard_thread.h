// The new-hardware wizard suppressor: a background thread that, twice a second while it is
// active, closes the found-new-hardware wizard and its balloon tip.
#pragma once

#include <atomic>

#include "platform/rtl/Clock.h"
#include "platform/rtl/Thread.h"

class CheckDeviceWizardThread : public TThread {
 public:
  // Starts at once unless createSuspended; reads the OS code once.
  explicit CheckDeviceWizardThread(bool createSuspended);
  // Stops the loop before the object goes, also when its owner did not.
  ~CheckDeviceWizardThread() override;

  // One pass: the closer of the running Windows' family.
  void closeDeviceWizard();
  void closeDeviceWizardXP();
  void closeDeviceWizard2000();
  void closeDeviceWizardNT6();

  // Set by the main window; the thread closes windows only while it is true.
  std::atomic<bool> m_bActive{false};

 protected:
  void Execute() override;
  // Stopping wakes the loop from its wait between passes at once.
  void TerminatedSet() override;

  // The OS code of the running Windows, read at construction.
  int m_osCode;

 private:
  // Set when the loop is to stop; the wait between passes ends as soon as it is.
  rtl::TEvent m_stop;
};
