// The step-kind table and the reboot-flag rule.
#include <gtest/gtest.h>

#include <set>

#include "engine/steps/Processitemkinds.h"

namespace {

// One expected row: kind number, class name and operation.
struct KindCase {
  int kind;
  const char* className;
  StepOperation operation;
};

class StepKindTable : public testing::TestWithParam<KindCase> {};

// Besides the lookup, the row's create is called with null configuration, snapshot and second
// argument, silent true and restart type 2. The resulting item must keep the step pointer, the
// silent flag and the restart type exactly as passed.
TEST_P(StepKindTable, KindGivesItsClassAndOperation) {
  const KindCase& c = GetParam();
  const StepKind* row = findStepKind(c.kind);
  ASSERT_NE(row, nullptr);
  EXPECT_STREQ(row->className, c.className);
  EXPECT_EQ(row->operation, c.operation);
  OneSetupParam step(u"Install_Step_", 6100064, 0);
  // The step is given the kind being tested, so the item is built from a matching step.
  step.MsiDPinstExeType = c.kind;
  auto item = row->create(&step, nullptr, nullptr, nullptr, true, 2);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->oneSetupParam, &step);
  EXPECT_TRUE(item->m_bAllSilent);
  EXPECT_EQ(item->m_osRestartType, 2);
}

constexpr auto I = StepOperation::Install;
constexpr auto U = StepOperation::Uninstall;

// Most classes appear twice, once for install and once for uninstall. The last two kinds are
// uninstall only.
INSTANTIATE_TEST_SUITE_P(
    Fourteen, StepKindTable,
    testing::Values(KindCase{1, "ProcessItemMsi", I}, KindCase{7, "ProcessItemMsi", U},
                    KindCase{2, "ProcessItemDPInst", I}, KindCase{8, "ProcessItemDPInst", U},
                    KindCase{91, "ProcessItemAutoDPInst", I}, KindCase{92, "ProcessItemAutoDPInst", U},
                    KindCase{3, "ProcessItemSetupExe", I}, KindCase{9, "ProcessItemSetupExe", U},
                    KindCase{300, "ProcessItemCmdLine", I}, KindCase{310, "ProcessItemCmdLine", U},
                    KindCase{31, "ProcessItemHotFixExe", I}, KindCase{910, "ProcessItemHotFixExe", U},
                    KindCase{93, "ProcessItemRemoveDrvStore", U}, KindCase{931, "ProcessItemRemoveOldVersion", U}));

// A set size of 14 together with a vector size of 14 shows that no kind appears twice. Each number
// next to a listed kind, as well as 0 and -1, must find no row.
TEST(StepKindTable, HoldsTheFourteenKindsOnceAndNoOther) {
  std::set<int> kinds;
  for (const StepKind& row : stepKinds()) kinds.insert(row.kind);
  EXPECT_EQ(kinds.size(), 14u);
  EXPECT_EQ(stepKinds().size(), 14u);
  for (int other : {0, 4, 10, 94, 301, 932, -1}) EXPECT_EQ(findStepKind(other), nullptr) << other;
}

struct RebootCase {
  RebootRule rule;
  uint32_t exitCode;
  int osRestartType;
  bool set;
};

class RebootFlagRule : public testing::TestWithParam<RebootCase> {};

TEST_P(RebootFlagRule, SetsTheFlagByExitCodeAndRestartType) {
  const RebootCase& c = GetParam();
  // rebootFlagNeeded depends only on these three values, so no fixture is needed.
  EXPECT_EQ(rebootFlagNeeded(c.rule, c.exitCode, c.osRestartType), c.set);
}

constexpr auto Msi = RebootRule::MsiUninstall;
constexpr auto DPInst = RebootRule::DPInstInstall;

// Read with the comments, restart type 1 acts as force and 2 as if-required. Types 0 and 3 never
// set the flag in these rows. 0xC0000000 sets the flag under force only, like an other code.
INSTANTIATE_TEST_SUITE_P(
    Table, RebootFlagRule,
    testing::Values(
        // msiexec: 3010 for force and if-required, any other code (259 too) for force only.
        RebootCase{Msi, 3010, 1, true}, RebootCase{Msi, 3010, 2, true}, RebootCase{Msi, 3010, 3, false},
        RebootCase{Msi, 0, 1, true}, RebootCase{Msi, 0, 2, false}, RebootCase{Msi, 259, 1, true},
        RebootCase{Msi, 259, 2, false}, RebootCase{Msi, 1641, 0, false},
        // DPInst: 0x80 nothing installed, 0x40 restart needed (force and if-required), others force only.
        RebootCase{DPInst, 0x80000000, 1, false}, RebootCase{DPInst, 0x80010203, 2, false},
        RebootCase{DPInst, 0x40000001, 1, true}, RebootCase{DPInst, 0x40000001, 2, true},
        RebootCase{DPInst, 0x40000001, 3, false}, RebootCase{DPInst, 257, 1, true}, RebootCase{DPInst, 257, 2, false},
        RebootCase{DPInst, 0xC0000000, 1, true}, RebootCase{DPInst, 0xC0000000, 2, false},
        RebootCase{DPInst, 259, 1, true}, RebootCase{DPInst, 0, 3, false}));

}  // namespace
