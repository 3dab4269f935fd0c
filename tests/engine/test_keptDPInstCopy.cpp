#include <gtest/gtest.h>

#include "engine/steps/keptDPInstCopy.h"
#include "platform/win/Paths.h"
#include "tests/support/TempMachine.h"

using testsupport::TempMachine;

namespace {

struct KeptCopyCase {
  int osCode;
  std::vector<std::string> present;  // file names below the DIFX folder
  std::string expected;              // file name found, "" for none
};

class KeptDPInstCopy : public ::testing::TestWithParam<KeptCopyCase> {};

TEST_P(KeptDPInstCopy, IsTheFirstOfTheThreeNamesThatExistsInTheProgramsProgramFilesFolder) {
  const auto& c = GetParam();
  TempMachine m({.osCode = c.osCode});
  // A 32-bit program on 64-bit Windows is given the "(x86)" folder; a copy in the other one
  // is never looked at.
  std::string programFiles = c.osCode % 100 == 64 ? "C:\\Program Files (x86)\\" : "C:\\Program Files\\";
  m.WriteFile("C:\\Program Files\\DIFX\\270581355A767BF1\\unrelated.txt", "");
  if (c.osCode % 100 == 64) m.WriteFile("C:\\Program Files\\DIFX\\270581355A767BF1\\DPInst.exe", "other view");
  for (const auto& name : c.present) m.WriteFile(programFiles + "DIFX\\270581355A767BF1\\" + name, "dpinst");
  String expected =
      c.expected.empty() ? String() : rtl::FromUtf8(programFiles + "DIFX\\270581355A767BF1\\" + c.expected);
  EXPECT_EQ(rtl::ToUtf8(findKeptDPInstCopy()), rtl::ToUtf8(expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, KeptDPInstCopy,
                         ::testing::Values(KeptCopyCase{6100064, {}, ""},
                                           KeptCopyCase{
                                               6100064, {"dpinst64.exe", "DPInstX64.exe", "dpinst.exe"}, "DPINST.EXE"},
                                           KeptCopyCase{6100064, {"dpinst64.exe", "DPInstX64.exe"}, "DPINSTX64.EXE"},
                                           KeptCopyCase{6100064, {"DPInst64.exe"}, "DPINST64.EXE"},
                                           KeptCopyCase{6100032, {"DPInst.exe"}, "DPINST.EXE"},
                                           KeptCopyCase{5100032, {"dpinstx64.exe", "dpinst64.exe"}, "DPINSTX64.EXE"},
                                           KeptCopyCase{6100032, {}, ""}));

TEST(KeptDPInstCopyFolder, AFolderOfThatNameIsNoCopy) {
  TempMachine m({.osCode = 6100032});
  m.WriteFile("C:\\Program Files\\DIFX\\270581355A767BF1\\DPINST.EXE\\inner.txt", "");
  EXPECT_EQ(findKeptDPInstCopy(), u"");
}

// Without a Program Files folder no copy is looked for, also where the query's failure text
// would make a name relative to the current folder that names a file.
TEST(KeptDPInstCopyFolder, NoneIsLookedForWithoutAProgramFilesFolder) {
  TempMachine m({.osCode = 6100032});
  m.WriteFile("C:\\Program Files\\DIFX\\270581355A767BF1\\DPInst.exe", "dpinst");
  m.WriteFile("C:\\W\\ErrorDIFX\\270581355A767BF1\\DPInst.exe", "dpinst");
  m.Machine()->SetSetting("Folders", "ProgramFiles", "");
  const String previous = win::GetCurrentDirectory();
  ASSERT_TRUE(win::SetCurrentDirectory(u"C:\\W"));
  EXPECT_EQ(findKeptDPInstCopy(), u"");
  win::SetCurrentDirectory(previous);
}

}  // namespace
