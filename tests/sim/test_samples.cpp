// The sample packages of sim/samples on a fresh machine, through winsim as a person uses it.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/HostRun.h"
#include "tests/support/StandInMachine.h"

using simtest::StandInMachine;
using simtest::Winsim;

namespace {

// Turns a host path into a Windows path on drive Z by prefixing "Z:" and flipping the slashes; for
// example "/src/sim/samples/sample.msi" becomes "Z:\src\sim\samples\sample.msi".
std::string ZPath(const std::string& hostPath) {
  std::string p = "Z:" + hostPath;
  std::replace(p.begin(), p.end(), '/', '\\');
  return p;
}

// A machine that winsim init makes, current while the object lives.
class FreshMachine {
 public:
  // mkdtemp fills the XXXXXX of the template in place, which is why it gets tmpl.data(); the
  // machine goes into the "m" subfolder, and it becomes current only after init succeeded.
  FreshMachine() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "winsim-init-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    m_tmp = tmpl;
    auto init = Winsim({"init", (m_tmp / "m").string()});
    if (init.status != 0) throw std::runtime_error("winsim init failed: " + init.err);
    win::Machine::SetCurrent(m_tmp / "m");
  }
  // The current machine is cleared before its folder is deleted, and the error_code overload keeps
  // a failed removal from throwing out of the destructor.
  ~FreshMachine() {
    win::Machine::SetCurrent({});
    std::error_code ec;
    std::filesystem::remove_all(m_tmp, ec);
  }

 private:
  std::filesystem::path m_tmp;
};

TEST(Samples, MsiexecInstallsAndRemovesTheSamplePackageOnAFreshMachine) {
  FreshMachine m;
  const std::string uninstall = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
  auto run = Winsim({"run", "\"msiexec.exe\" /i \"" + ZPath(SIM_SAMPLES_DIR "/sample.msi") + "\" /quiet /norestart "});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "exit code 0\n");
  auto dump = Winsim({"reg", "dump", uninstall});
  EXPECT_NE(dump.out.find("\"DisplayName\"=sz:\"Vornel Sample Product\""), std::string::npos) << dump.out;
  EXPECT_NE(dump.out.find("\"UninstallString\"=expand_sz:\"MsiExec.exe /I{6E1C7A4B-2D3F-4A5B-9C8D-0123456789AB}\""),
            std::string::npos);
  run = Winsim({"run", "--", "msiexec", "/x{6E1C7A4B-2D3F-4A5B-9C8D-0123456789AB}", "/quiet"});
  EXPECT_EQ(run.out, "exit code 0\n");
  dump = Winsim({"reg", "dump", uninstall});
  EXPECT_EQ(dump.out.find("Vornel Sample Product"), std::string::npos) << dump.out;
  // With the entry gone, a second removal of the same product code reports 1605.
  EXPECT_EQ(Winsim({"run", "--", "msiexec", "/x{6E1C7A4B-2D3F-4A5B-9C8D-0123456789AB}", "/quiet"}).out,
            "exit code 1605\n");
  auto journal = Winsim({"journal"});
  EXPECT_NE(journal.out.find("exit code 1605"), std::string::npos) << journal.out;
}

TEST(Samples, DriverUpdateAndSetupSamples) {
  StandInMachine m;
  // DPInst run from the sample driver folder, then the store listed.
  auto run = Winsim({"run", "\"C:\\winsim\\DPInst.exe\" /sw /PATH \"" + ZPath(SIM_SAMPLES_DIR "/driver") + "\""});
  // 256 is 0x00000100, the code the DPInst tests expect when one package goes into the store.
  EXPECT_EQ(run.out, "exit code 256\n") << run.err;
  auto store = Winsim({"store", "list"});
  EXPECT_NE(store.out.find("C:\\Windows\\System32\\DriverStore\\FileRepository\\sample.inf_amd64_"), std::string::npos)
      << store.out;
  run = Winsim({"run", "wusa.exe \"" + ZPath(SIM_SAMPLES_DIR "/sample.msu") + "\" /quiet /norestart"});
  EXPECT_EQ(run.out, "exit code 0\n") << run.err;
  // setup.exe needs its setup.ini in the same folder, so both go under C:\medium.
  m.PlaceProgram("setup.exe", "C:\\medium\\setup.exe");
  ASSERT_TRUE(sim::CopyMachineFile(rtl::FromUtf8(ZPath(SIM_SAMPLES_DIR "/setup/setup.ini")), u"C:\\medium\\setup.ini"));
  run = Winsim({"run", "C:\\medium\\setup.exe /S"});
  EXPECT_EQ(run.out, "exit code 0\n") << run.err;
  auto dump = Winsim({"reg", "dump", "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall"});
  // One entry from each of the three runs: the driver package, the update and the setup program.
  for (const char* name :
       {"Windows Driver Package - Sample Maker (sample) Media", "KB2999226", "Vornel Sample Tools"}) {
    EXPECT_NE(dump.out.find(name), std::string::npos) << name << "\n" << dump.out;
  }
}

}  // namespace
