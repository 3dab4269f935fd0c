/*
 * Delivers device-interface arrival and removal events between the processes of one machine
 * through named FIFOs in the machine's devnotify directory. Register creates one FIFO per
 * registration. The FIFO's name holds the process id, a serial and the class GUID or ALL. Register
 * hands the FIFO to the process's single Notifier, whose thread polls every FIFO together with an
 * eventfd that makes it reread its list. PlugDevice and UnplugDevice change the device table under
 * the machine's "devices" lock, then Announce writes "+" or "-" lines into each matching FIFO. The
 * reader thread parses those lines and sends WM_DEVICECHANGE with a broadcast record to the
 * registered window.
 */
#include "platform/win/DeviceNotify.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/rtl/Strings.h"
#include "platform/win/Process.h"

namespace fs = std::filesystem;

namespace win {

namespace {

// The class part of the FIFO name for a registration with DEVICE_NOTIFY_ALL_INTERFACE_CLASSES;
// Announce then matches every interface.
constexpr const char* kAllClasses = "ALL";

fs::path NotifyDir(const Machine& machine) {
  return machine.Root() / "devnotify";
}

// ---- the receiving side: one reader thread per process --------------------------------------

struct Registration {
  HWND hwnd = nullptr;
  GUID interfaceClass;
  bool allClasses = false;
  bool wide = false;
  fs::path fifo;
  int fd = -1;
  // A line can arrive split over two reads; its start waits here until its newline comes.
  std::string pending;  // a line not yet complete
  // Set by Remove under the Notifier's lock. The reader thread may still hold this registration
  // from its snapshot, and it checks this flag before each delivery.
  std::atomic<bool> closed{false};

  // Runs when the last shared_ptr goes, either from the map or from the reader's snapshot.
  ~Registration() {
    if (fd >= 0) ::close(fd);
  }
};

// Builds the broadcast record of one event and sends it to the window, which handles it on its
// own thread while this one waits; the record lives until the window has answered.
void Deliver(const Registration& reg, WPARAM event, const GUID& interfaceClass, const std::string& pathUtf8) {
  // The record is at least the full struct, or the header plus the name and its terminator.
  // Example: a 10-character wide path needs head + 22 bytes.
  const size_t head = offsetof(DEV_BROADCAST_DEVICEINTERFACE_A, dbcc_name);
  std::vector<uint64_t> storage;  // 8-byte aligned
  size_t size = 0;
  if (reg.wide) {
    String name = rtl::FromUtf8(pathUtf8);
    size = std::max(sizeof(DEV_BROADCAST_DEVICEINTERFACE_W), head + (name.size() + 1) * sizeof(char16_t));
    // Rounds up to whole zero-filled 8-byte words. Example: 45 bytes take 6 words, 48 bytes.
    storage.assign((size + 7) / 8, 0);
    auto* record = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W*>(storage.data());
    std::memcpy(record->dbcc_name, name.c_str(), (name.size() + 1) * sizeof(char16_t));
  } else {
    AnsiString name = rtl::StringToAnsi(rtl::FromUtf8(pathUtf8));
    size = std::max(sizeof(DEV_BROADCAST_DEVICEINTERFACE_A), head + name.size() + 1);
    storage.assign((size + 7) / 8, 0);
    auto* record = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_A*>(storage.data());
    std::memcpy(record->dbcc_name, name.c_str(), name.size() + 1);
  }
  // The common header is written through the ANSI layout, whose fields before dbcc_name match the
  // wide one's.
  auto* header = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_A*>(storage.data());
  header->dbcc_size = static_cast<DWORD>(size);
  header->dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
  header->dbcc_reserved = 0;
  header->dbcc_classguid = interfaceClass;
  // SendMessage returns only after the window has handled the message, so storage outlives the
  // handling.
  SendMessage(reg.hwnd, WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(storage.data()));
}

// One line: "+" or "-", a blank, the class GUID, a blank, the interface path.
void DeliverLine(const Registration& reg, const std::string& line) {
  // Example: "+ {guid} path" passes these checks; the GUID is the text from position 2 to the next
  // blank.
  if (line.size() < 4 || (line[0] != '+' && line[0] != '-') || line[1] != ' ') return;
  size_t blank = line.find(' ', 2);
  if (blank == std::string::npos) return;
  auto guid = ParseGuid(std::string_view(line).substr(2, blank - 2));
  if (!guid) return;
  // The path is the whole rest of the line, blanks included.
  Deliver(reg, line[0] == '+' ? DBT_DEVICEARRIVAL : DBT_DEVICEREMOVECOMPLETE, *guid, line.substr(blank + 1));
}

class Notifier {
 public:
  static Notifier& Instance() {
    // Never destroyed: its thread may still wait in poll while the process ends.
    static Notifier* instance = new Notifier;
    return *instance;
  }

  HDEVNOTIFY Add(std::shared_ptr<Registration> reg) {
    std::lock_guard lock(m_mutex);
    // Started on the first Add, under the lock, so only one thread is ever made.
    if (!m_thread.joinable()) m_thread = std::thread([this] { Run(); });
    // Handles come from a counter that steps by 4 and is never reused in this process.
    uintptr_t handle = m_next;
    m_next += 4;
    m_regs.emplace(handle, std::move(reg));
    // Makes the thread leave poll and include the new FIFO in its next round.
    Wake();
    return reinterpret_cast<HDEVNOTIFY>(handle);
  }

  bool Remove(HDEVNOTIFY handle) {
    std::lock_guard lock(m_mutex);
    auto it = m_regs.find(reinterpret_cast<uintptr_t>(handle));
    if (it == m_regs.end()) return false;
    // The FIFO file is removed, so Announce no longer finds it, and the flag stops a Drain already
    // running on the reader's snapshot.
    it->second->closed = true;
    std::error_code ec;
    fs::remove(it->second->fifo, ec);
    m_regs.erase(it);
    Wake();
    return true;
  }

 private:
  Notifier() : m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

  // Adds 1 to the eventfd counter; several wakes before a read collapse into one.
  void Wake() {
    uint64_t one = 1;
    ssize_t n = ::write(m_wake, &one, sizeof one);
    (void)n;
  }

  // Each round copies the registrations under the lock, then polls without it and with no timeout.
  // The copies keep removed registrations alive until the round ends.
  void Run() {
    for (;;) {
      std::vector<std::shared_ptr<Registration>> regs;
      {
        std::lock_guard lock(m_mutex);
        for (const auto& [handle, reg] : m_regs) regs.push_back(reg);
      }
      std::vector<pollfd> fds{{m_wake, POLLIN, 0}};
      for (const auto& reg : regs) fds.push_back({reg->fd, POLLIN, 0});
      // A failed poll, such as one broken by a signal, just starts a new round.
      if (::poll(fds.data(), fds.size(), -1) < 0) continue;
      if (fds[0].revents & POLLIN) {
        uint64_t count;
        // Reading resets the counter to zero, so the next poll blocks again.
        ssize_t n = ::read(m_wake, &count, sizeof count);
        (void)n;
      }
      for (size_t i = 0; i < regs.size(); ++i) {
        // fds[i + 1] belongs to regs[i] because fds[0] is the eventfd.
        if (fds[i + 1].revents & POLLIN) Drain(*regs[i]);
      }
    }
  }

  // The descriptor is non-blocking and also open for writing. So the read loop ends when the FIFO
  // is empty, never on a hang-up. Then every complete line is delivered in order.
  static void Drain(Registration& reg) {
    char buffer[4096];
    for (;;) {
      ssize_t n = ::read(reg.fd, buffer, sizeof buffer);
      if (n <= 0) break;
      reg.pending.append(buffer, static_cast<size_t>(n));
    }
    size_t end;
    while ((end = reg.pending.find('\n')) != std::string::npos) {
      std::string line = reg.pending.substr(0, end);
      reg.pending.erase(0, end + 1);
      if (!reg.closed) DeliverLine(reg, line);
    }
  }

  std::mutex m_mutex;
  std::map<uintptr_t, std::shared_ptr<Registration>> m_regs;
  uintptr_t m_next = 0xD000;
  int m_wake;
  std::thread m_thread;
};

// Keeps FIFO names distinct between registrations of one process.
std::atomic<unsigned> g_fifoSerial{0};

HDEVNOTIFY Register(HANDLE recipient, const void* filter, DWORD flags, bool wide) {
  auto machine = Machine::Current();
  // A nonzero machine setting makes every registration fail with that value as the last error.
  if (DWORD error = static_cast<DWORD>(machine->SettingInt("Devices", "RegisterDeviceNotificationError", 0))) {
    SetLastError(error);
    return nullptr;
  }
  if (flags & DEVICE_NOTIFY_SERVICE_HANDLE) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  HWND hwnd = static_cast<HWND>(recipient);
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  const auto* header = static_cast<const DEV_BROADCAST_HDR*>(filter);
  // The filter must reach at least the start of dbcc_name and be a device-interface filter.
  const size_t minimum = offsetof(DEV_BROADCAST_DEVICEINTERFACE_A, dbcc_name);
  if (!header || header->dbch_size < minimum || header->dbch_devicetype != DBT_DEVTYP_DEVICEINTERFACE) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  auto reg = std::make_shared<Registration>();
  reg->hwnd = hwnd;
  reg->interfaceClass = static_cast<const DEV_BROADCAST_DEVICEINTERFACE_A*>(filter)->dbcc_classguid;
  reg->allClasses = (flags & DEVICE_NOTIFY_ALL_INTERFACE_CLASSES) != 0;
  reg->wide = wide;

  std::error_code ec;
  fs::create_directories(NotifyDir(*machine), ec);
  // Example: "1234-7-ALL.fifo", or "1234-8-" followed by the class GUID string and ".fifo".
  std::string name = std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++g_fifoSerial) + "-" +
                     (reg->allClasses ? std::string(kAllClasses) : GuidToString(reg->interfaceClass)) + ".fifo";
  reg->fifo = NotifyDir(*machine) / name;
  fs::remove(reg->fifo, ec);  // left by an ended program that had this process id
  if (::mkfifo(reg->fifo.c_str(), 0600) != 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  // Held open for writing as well, so that the FIFO never reports a hang-up between two plugs.
  reg->fd = ::open(reg->fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (reg->fd < 0) {
    fs::remove(reg->fifo, ec);
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  SetLastError(ERROR_SUCCESS);
  return Notifier::Instance().Add(std::move(reg));
}

// ---- the sending side -----------------------------------------------------------------------

// Writes the event of every interface of the device to the FIFOs registered for its class.
int Announce(const Machine& machine, const DeviceRecord& device, char sign) {
  // Returns the number of lines written into FIFOs, not the number of windows that handled them.
  int delivered = 0;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(NotifyDir(machine), ec)) {
    std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".fifo") continue;
    // The class part starts after the second dash, so the dashes inside a GUID do not matter.
    size_t dash = name.find('-', name.find('-') + 1);
    if (dash == std::string::npos) continue;
    // The last 5 characters, ".fifo", are dropped. Example: "1234-7-ALL.fifo" has its second dash
    // at 6, which gives "ALL".
    std::string cls = name.substr(dash + 1, name.size() - dash - 1 - 5);
    std::string lines;
    for (const auto& iface : device.interfaces) {
      // A class part that does not parse yields no GUID, so it never matches.
      if (cls != kAllClasses && ParseGuid(cls) != std::optional<GUID>(iface)) continue;
      lines += std::string(1, sign) + ' ' + GuidToString(iface) + ' ' + device.InterfacePath(iface) + '\n';
    }
    if (lines.empty()) continue;
    // A non-blocking open for writing fails with ENXIO when no process has the FIFO open for
    // reading.
    int fd = ::open(entry.path().c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      if (errno == ENXIO) fs::remove(entry.path(), ec);  // nobody reads it: its program has ended
      continue;
    }
    // Lines up to PIPE_BUF bytes go in whole, so events of two plugs never mix.
    if (::write(fd, lines.data(), lines.size()) == static_cast<ssize_t>(lines.size())) {
      // A short or failed write counts none of its lines.
      delivered += static_cast<int>(std::count(lines.begin(), lines.end(), '\n'));
    }
    ::close(fd);
  }
  return delivered;
}

}  // namespace

HDEVNOTIFY RegisterDeviceNotificationA(HANDLE recipient, const void* filter, DWORD flags) {
  return Register(recipient, filter, flags, false);
}

HDEVNOTIFY RegisterDeviceNotificationW(HANDLE recipient, const void* filter, DWORD flags) {
  return Register(recipient, filter, flags, true);
}

// An unknown or already removed handle fails.
BOOL UnregisterDeviceNotification(HDEVNOTIFY handle) {
  if (!Notifier::Instance().Remove(handle)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

namespace {

// Reads the table under the "devices" lock for a change; false with `error` set when the lock
// or the table cannot be had (a table that cannot be read is never written over).
bool ReadForChange(const Machine& machine, const MachineLock& lock, std::vector<DeviceRecord>& devices,
                   std::string& error) {
  if (!lock.Held()) {
    error = "cannot lock the device table: " + std::string(std::strerror(errno));
    return false;
  }
  if (!ReadDeviceTable(machine, devices)) {
    error = "cannot read devices.txt: " + std::string(std::strerror(errno));
    return false;
  }
  return true;
}

// Instance ids are compared with case ignored, as in the duplicate checks.
bool SameInstance(const DeviceRecord& d, const std::string& instanceId) {
  return rtl::SameText(rtl::FromUtf8(d.instanceId), rtl::FromUtf8(instanceId));
}

}  // namespace

// Returns -1 with error set, or the count of lines Announce wrote.
int PlugDevice(const DeviceRecord& device, std::string& error, std::string* instanceId) {
  auto machine = Machine::Current();
  MachineLock lock(*machine, "devices");
  std::vector<DeviceRecord> devices;
  if (!ReadForChange(*machine, lock, devices, error)) return -1;
  DeviceRecord plugged = device;
  // The new instance id is chosen under the lock that writes the table, so two plugs at once
  // never get the same one.
  if (std::string problem = HardwareIdsProblem(plugged.hardwareIds); !problem.empty()) {
    error = problem;
    return -1;
  }
  // An id is made only when none was given and there is a hardware id; it is built from the first
  // hardware id.
  const bool madeId = plugged.instanceId.empty() && !plugged.hardwareIds.empty();
  if (madeId) plugged.instanceId = NewInstanceId(devices, plugged.hardwareIds[0]);
  // The default bus is the instance id up to its first backslash, or the whole id when it has
  // none.
  if (plugged.bus.empty()) plugged.bus = plugged.instanceId.substr(0, plugged.instanceId.find('\\'));
  if (std::string problem = DeviceRecordProblem(plugged); !problem.empty()) {
    // An instance id (and bus) made here is at fault through the hardware id it was made of.
    error = madeId ? "the hardware id " + plugged.hardwareIds[0] + " makes no instance id that can be stored (" +
                         problem + "); give one with --instance"
                   : problem;
    return -1;
  }
  for (const auto& d : devices) {
    // The duplicate check runs after the id is made, so a made id is checked too.
    if (SameInstance(d, plugged.instanceId)) {
      error = "a device " + d.instanceId + " is present already";
      return -1;
    }
  }
  devices.push_back(plugged);
  if (!WriteDeviceTable(*machine, devices)) {
    error = "cannot write devices.txt: " + rtl::ToUtf8(SysErrorMessage(ErrorFromErrno(errno)));
    return -1;
  }
  if (instanceId) *instanceId = plugged.instanceId;
  // The lock lives until return, so the announcements of two plugs follow the order in which they
  // changed the table.
  return Announce(*machine, plugged, '+');
}

int UnplugDevice(const std::string& instanceId, std::string& error) {
  auto machine = Machine::Current();
  MachineLock lock(*machine, "devices");
  std::vector<DeviceRecord> devices;
  if (!ReadForChange(*machine, lock, devices, error)) return -1;
  auto it =
      std::find_if(devices.begin(), devices.end(), [&](const DeviceRecord& d) { return SameInstance(d, instanceId); });
  if (it == devices.end()) {
    error = "no device " + instanceId;
    return -1;
  }
  // Copied before the erase because Announce needs its interfaces and path.
  DeviceRecord removed = *it;
  devices.erase(it);
  if (!WriteDeviceTable(*machine, devices)) {
    error = "cannot write devices.txt: " + rtl::ToUtf8(SysErrorMessage(ErrorFromErrno(errno)));
    return -1;
  }
  return Announce(*machine, removed, '-');
}

}  // namespace win
