// A silent install whose response file cannot be rewritten, on a full disk or under a file-size
// limit: the file never keeps an earlier result as if it were this run's, and the failed write is
// said on stderr.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "tests/support/HostRun.h"
#include "tests/support/MediumMachine.h"

namespace fs = std::filesystem;
using testsupport::MediumMachine;

namespace {

// An earlier run's result, which this run did not have.
constexpr const char* kEarlier = "[ResponseResult]\r\nResultCode=12345\r\nDateTime=09/07/03 08:05:09\r\n";

// A small file system of its own (tmpfs) mounted on a folder for the object's lifetime.
class SmallDisk {
 public:
  SmallDisk(const fs::path& folder, size_t bytes) : m_folder(folder) {
    fs::create_directories(folder);
    const std::string options = "size=" + std::to_string(bytes);
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0) {
      m_mounted = true;
    } else {
      m_error = std::strerror(errno);
    }
  }
  ~SmallDisk() {
    if (m_mounted) ::umount2(m_folder.c_str(), MNT_DETACH);
  }
  bool Mounted() const { return m_mounted; }
  const std::string& Error() const { return m_error; }
  // Fills the disk until at most `freeBytes` are left.
  void Fill(size_t freeBytes) const {
    std::ofstream filler(m_folder / "filler", std::ios::binary);
    const std::string page(4096, 'x');
    for (;;) {
      std::error_code ec;
      const fs::space_info space = fs::space(m_folder, ec);
      if (ec || space.available <= freeBytes) break;
      const uintmax_t more = std::min<uintmax_t>(page.size(), space.available - freeBytes);
      if (!filler.write(page.data(), static_cast<std::streamsize>(more)).flush()) break;
    }
  }

 private:
  fs::path m_folder;
  bool m_mounted = false;
  std::string m_error;
};

class ResponseFileWithoutRoom : public ::testing::Test {
 protected:
  ResponseFileWithoutRoom() {
    setenv("WINSIM_CLOCK_SCALE", "50", 1);
    machine.PlaceVornel(VORNEL_EXE);
    machine.PlugTuner();
  }
  ~ResponseFileWithoutRoom() override { unsetenv("WINSIM_CLOCK_SCALE"); }

  // Runs the silent install with the response file given; its stderr.
  std::string Install(const std::string& responseFile) const {
    const std::string vornel = (machine.Root() / "drive_d" / "Vornel.exe").string();
    const auto run = simtest::RunHost({vornel, "/S", "-F2" + responseFile});
    EXPECT_EQ(run.status, 0);
    return run.err;
  }
  // The response file holds this run's result, or there is none.
  void ExpectNoEarlierResult(const fs::path& file, const std::string& err) const {
    std::string bytes;
    if (!win::ReadHostFile(file, bytes)) {
      EXPECT_NE(err.find("Vornel: Cannot write the response file "), std::string::npos) << err;
      return;
    }
    EXPECT_EQ(bytes.find("ResultCode=12345"), std::string::npos) << bytes;
    EXPECT_EQ(bytes.rfind("[ResponseResult]\r\nResultCode=0\r\n", 0), 0u) << bytes;
  }

  MediumMachine machine;
};

// The response file on a disk of its own, filled to a few pages of room or none: each step's
// write that finds no room takes the earlier file away, and a later one that finds room again
// writes its own.
TEST_F(ResponseFileWithoutRoom, OnAFullDiskTheEarlierFileGoes) {
  const fs::path folder = machine.Root() / "drive_d" / "out";
  for (size_t freeBytes : {size_t{0}, size_t{4096}, size_t{8192}, size_t{16384}}) {
    SCOPED_TRACE(std::to_string(freeBytes) + " bytes free");
    SmallDisk disk(folder, 256 << 10);
    if (!disk.Mounted())
      GTEST_SKIP() << "cannot mount a small tmpfs here (" << disk.Error() << "); the file-size limit test stands in";
    machine.WriteFile("D:\\out\\RESULT.TXT", kEarlier);
    disk.Fill(freeBytes);
    const std::string err = Install("D:\\OUT\\RESULT.TXT");
    ExpectNoEarlierResult(folder / "RESULT.TXT", err);
    if (freeBytes == 0) {
      EXPECT_FALSE(fs::exists(folder / "RESULT.TXT"));
      EXPECT_NE(err.find("Vornel: Cannot write the response file D:\\OUT\\RESULT.TXT: "), std::string::npos) << err;
      EXPECT_NE(err.find("; the earlier file is removed\n"), std::string::npos) << err;
    }
  }
}

// Under a file-size limit smaller than the file, no write of it succeeds: the earlier file goes
// and every failed write is said.
TEST_F(ResponseFileWithoutRoom, UnderAFileSizeLimitTheEarlierFileGoes) {
  machine.WriteFile("D:\\RESULT.TXT", kEarlier);
  struct rlimit old = {};
  getrlimit(RLIMIT_FSIZE, &old);
  struct rlimit limited = {40, old.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const std::string err = Install("D:\\RESULT.TXT");
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_FALSE(fs::exists(machine.Root() / "drive_d" / "RESULT.TXT"));
  EXPECT_NE(err.find("Vornel: Cannot write the response file D:\\RESULT.TXT: "), std::string::npos) << err;
  EXPECT_NE(err.find("; the earlier file is removed\n"), std::string::npos) << err;
}

}  // namespace
