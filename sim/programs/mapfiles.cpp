// Test program: maps the files given after its first parameter into memory (Windows paths),
// then writes one byte to the FIFO named by its first parameter and waits until it is ended. When
// a FIFO of that name with ".end" after it exists, a byte there ends it with exit code 5, which
// nothing else gives: a test tells so for sure that nothing ended it before.
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/rtl/CmdLine.h"
#include "platform/win/Paths.h"

int main(int argc, char** argv) {
  rtl::InitCommandLine(argc, argv);
  for (int i = 2; i <= rtl::ParamCount(); ++i) {
    auto host = win::HostPath(rtl::ParamStr(i));
    int fd = host ? ::open(host->c_str(), O_RDONLY | O_CLOEXEC) : -1;
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_size == 0) return 2;
    if (::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0) == MAP_FAILED) return 3;
    ::close(fd);
  }
  auto ready = win::HostPath(rtl::ParamStr(1));
  // Opened before the ready byte goes, so that a writer finds it open as long as this program runs.
  const int end = ready ? ::open((ready->string() + ".end").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
  int fd = ready ? ::open(ready->c_str(), O_WRONLY) : -1;
  if (fd < 0 || ::write(fd, "R", 1) != 1) return 4;
  ::close(fd);
  if (end >= 0) {
    pollfd p{end, POLLIN, 0};
    char byte = 0;
    while (::poll(&p, 1, -1) < 0) continue;  // interrupted
    if (::read(end, &byte, 1) == 1) return 5;
  }
  for (;;) ::pause();
}
