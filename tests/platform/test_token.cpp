/*
 * Checks the simulated process-token calls against a TempMachine whose machine.ini Token section
 * decides which privileges the token starts with. SetUp writes one setting per privilege state and
 * resets the process token so it is rebuilt from them. Tests then open the current process's
 * token, read its privileges back through GetTokenInformation with the Privileges helper, and
 * check name lookups, adjustments, handle access rights and the Failures switches that make single
 * calls fail.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <vector>

#include "platform/win/Token.h"
#include "tests/support/TempMachine.h"

using namespace win;

namespace {

// Privilege identifiers as the LUID low parts the lookups return; the tests compare only LowPart.
constexpr DWORD kLoadDriver = 10, kShutdown = 19, kDebug = 20;

class TokenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto machine = m.Machine();
    // The four settings cover each state: disabled stays in the token with no attributes, default
    // becomes enabled and enabled-by-default, absent leaves it out, and enabled sets only the
    // enabled bit.
    machine->SetSetting("Token", "SeLoadDriverPrivilege", "disabled");
    machine->SetSetting("Token", "SeShutdownPrivilege", "default");
    machine->SetSetting("Token", "SeDebugPrivilege", "absent");
    machine->SetSetting("Token", "SeChangeNotifyPrivilege", "enabled");
    // The reset comes after the settings so the token is built from these values rather than from
    // a state left by an earlier test.
    ResetProcessToken();
  }

  HANDLE Open(DWORD access) {
    HANDLE token = nullptr;
    // EXPECT rather than ASSERT: a failed open records a failure and the caller goes on with a
    // null handle.
    EXPECT_TRUE(OpenProcessToken(GetCurrentProcess(), access, &token));
    return token;
  }

  // The token's privileges as (identifier, attributes), through GetTokenInformation.
  std::vector<std::pair<DWORD, DWORD>> Privileges() {
    HANDLE token = Open(TOKEN_QUERY);
    std::vector<unsigned char> buffer(2048);
    DWORD length = 0;
    EXPECT_TRUE(GetTokenInformation(token, TokenPrivileges, buffer.data(), 2048, &length));
    CloseHandle(token);
    DWORD count = 0;
    // The layout is a 4-byte count, then one 12-byte entry per privilege (8-byte LUID, 4-byte
    // attributes), so three privileges take 40 bytes, the length checked next.
    std::memcpy(&count, buffer.data(), 4);
    EXPECT_EQ(length, 4 + 12 * count);
    std::vector<std::pair<DWORD, DWORD>> out;
    for (DWORD i = 0; i < count; ++i) {
      LUID_AND_ATTRIBUTES e;
      std::memcpy(&e, buffer.data() + 4 + 12 * i, sizeof e);
      out.emplace_back(e.Luid.LowPart, e.Attributes);
    }
    return out;
  }

  testsupport::TempMachine m;
};

TEST_F(TokenTest, StartsAsTheMachineSaysInIdentifierOrder) {
  using P = std::pair<DWORD, DWORD>;
  // Disabled LoadDriver (10) has attributes 0, default Shutdown (19) is enabled and
  // enabled-by-default, the enabled privilege shows as 23, and absent Debug (20) is missing;
  // entries are sorted by identifier.
  EXPECT_EQ(Privileges(), (std::vector<P>{{kLoadDriver, 0},
                                          {kShutdown, SE_PRIVILEGE_ENABLED | SE_PRIVILEGE_ENABLED_BY_DEFAULT},
                                          {23, SE_PRIVILEGE_ENABLED}}));
}

TEST_F(TokenTest, NamesAndIdentifiersLookEachOtherUp) {
  LUID luid{};
  // An empty system name counts as the local machine, as nullptr does below.
  ASSERT_TRUE(LookupPrivilegeValueA("", "SeLoadDriverPrivilege", &luid));
  EXPECT_EQ(luid.LowPart, kLoadDriver);
  ASSERT_TRUE(LookupPrivilegeValueW(nullptr, u"sedebugprivilege", &luid));  // letter case ignored
  EXPECT_EQ(luid.LowPart, kDebug);
  EXPECT_FALSE(LookupPrivilegeValueA(nullptr, "SeNoSuchPrivilege", &luid));
  EXPECT_EQ(GetLastError(), ERROR_NO_SUCH_PRIVILEGE);
  // Any other system name fails.
  EXPECT_FALSE(LookupPrivilegeValueA("\\\\other", "SeDebugPrivilege", &luid));

  char16_t name[64];
  DWORD length = 64;
  LUID shutdown{kShutdown, 0};
  ASSERT_TRUE(LookupPrivilegeNameW(nullptr, &shutdown, name, &length));
  EXPECT_EQ(String(name), u"SeShutdownPrivilege");
  // On success the length is the name's characters without the terminator; when the buffer is too
  // small it becomes the size needed with the terminator, 19 + 1 = 20.
  EXPECT_EQ(length, 19u);
  length = 5;
  EXPECT_FALSE(LookupPrivilegeNameW(nullptr, &shutdown, name, &length));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(length, 20u);
  LUID unknown{99, 0};
  length = 64;
  EXPECT_FALSE(LookupPrivilegeNameW(nullptr, &unknown, name, &length));
}

TEST_F(TokenTest, AdjustChangesThisProcessOnlyAndReportsUnassignedPrivileges) {
  HANDLE token = Open(TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY);
  TOKEN_PRIVILEGES enable{1, {{{kLoadDriver, 0}, SE_PRIVILEGE_ENABLED}}};
  ASSERT_TRUE(AdjustTokenPrivileges(token, FALSE, &enable, 0, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  // Index 0 is LoadDriver because entries are sorted by identifier; the machine setting stays
  // disabled, so the change lives in this process's token only.
  EXPECT_EQ(Privileges()[0].second, SE_PRIVILEGE_ENABLED);
  EXPECT_EQ(m.Machine()->Setting("Token", "SeLoadDriverPrivilege", ""), "disabled");

  // A privilege the token lacks: the call succeeds, the last error says not all were assigned.
  TOKEN_PRIVILEGES debug{1, {{{kDebug, 0}, SE_PRIVILEGE_ENABLED}}};
  ASSERT_TRUE(AdjustTokenPrivileges(token, FALSE, &debug, 0, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_NOT_ALL_ASSIGNED);
  // The lacking privilege is not added: the token still holds three entries.
  EXPECT_EQ(Privileges().size(), 3u);

  // Disabling keeps the enabled-by-default mark; the previous state names what changed.
  TOKEN_PRIVILEGES disable{1, {{{kShutdown, 0}, 0}}};
  TOKEN_PRIVILEGES previous{};
  DWORD length = 0;
  ASSERT_TRUE(AdjustTokenPrivileges(token, FALSE, &disable, sizeof previous, &previous, &length));
  // 16 bytes: the 4-byte count plus one 12-byte entry, for the one privilege the call changed.
  EXPECT_EQ(length, 16u);
  EXPECT_EQ(previous.PrivilegeCount, 1u);
  EXPECT_EQ(previous.Privileges[0].Attributes, SE_PRIVILEGE_ENABLED | SE_PRIVILEGE_ENABLED_BY_DEFAULT);
  // Index 1 is Shutdown; only the enabled bit is cleared.
  EXPECT_EQ(Privileges()[1].second, SE_PRIVILEGE_ENABLED_BY_DEFAULT);
  EXPECT_FALSE(ProcessPrivilegeEnabled("SeShutdownPrivilege"));
  CloseHandle(token);
}

TEST_F(TokenTest, HandlesNeedTheirAccess) {
  HANDLE query = Open(TOKEN_QUERY);
  TOKEN_PRIVILEGES enable{1, {{{kLoadDriver, 0}, SE_PRIVILEGE_ENABLED}}};
  // A TOKEN_QUERY handle may read but not adjust, and the TOKEN_ADJUST_PRIVILEGES handle below the
  // other way round.
  EXPECT_FALSE(AdjustTokenPrivileges(query, FALSE, &enable, 0, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  CloseHandle(query);

  HANDLE adjust = Open(TOKEN_ADJUST_PRIVILEGES);
  unsigned char buffer[64];
  DWORD length = 0;
  EXPECT_FALSE(GetTokenInformation(adjust, TokenPrivileges, buffer, sizeof buffer, &length));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  CloseHandle(adjust);

  HANDLE token = Open(TOKEN_READ);
  EXPECT_FALSE(GetTokenInformation(token, TokenPrivileges, buffer, 16, &length));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  // The 16-byte buffer fails and the length reports the full 4 + 3 * 12 = 40 bytes the three
  // privileges need.
  EXPECT_EQ(length, 4u + 3 * 12);
  CloseHandle(token);
  // The closed handle is no longer accepted.
  EXPECT_FALSE(GetTokenInformation(token, TokenPrivileges, buffer, sizeof buffer, &length));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

  HANDLE other = nullptr;
  // A value that is no process handle fails to open a token.
  EXPECT_FALSE(OpenProcessToken(reinterpret_cast<HANDLE>(0x1234), TOKEN_QUERY, &other));
}

TEST_F(TokenTest, MachineCanMakeEachCallFail) {
  struct Case {
    const char* call;
    DWORD error;
  };
  // Cases are in the same order as the calls in results, so case i switches on the failure of call
  // i alone and every other call must succeed.
  const Case cases[] = {
      Case{"OpenProcessToken", ERROR_ACCESS_DENIED}, Case{"LookupPrivilegeValue", ERROR_NO_SUCH_PRIVILEGE},
      Case{"LookupPrivilegeName", ERROR_NO_SUCH_PRIVILEGE}, Case{"AdjustTokenPrivileges", ERROR_ACCESS_DENIED},
      Case{"GetTokenInformation", ERROR_ACCESS_DENIED}};
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.call);
    HANDLE token = Open(TOKEN_ALL_ACCESS);  // opened before the failure is switched on
    m.Machine()->SetSetting("Failures", c.call, "1");
    HANDLE other = nullptr;
    // Preset to Shutdown so LookupPrivilegeName gets a known identifier even in the case where
    // LookupPrivilegeValue is made to fail.
    LUID luid{kShutdown, 0};
    char16_t name[64];
    DWORD length = 64;
    // Sets LoadDriver to attributes 0, the state SetUp gave it, so a successful adjustment leaves
    // the token as the other cases expect it.
    TOKEN_PRIVILEGES keep{1, {{{kLoadDriver, 0}, 0}}};
    unsigned char buffer[256];
    SetLastError(ERROR_SUCCESS);
    DWORD error = ERROR_SUCCESS;
    // Records the last error of a failing call; with only one call failing per case, that is the
    // error compared with c.error.
    auto call = [&](BOOL ok) {
      if (!ok) error = GetLastError();
      return ok != FALSE;
    };
    bool results[] = {
        call(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &other)),
        call(LookupPrivilegeValueA(nullptr, "SeShutdownPrivilege", &luid)),
        call(LookupPrivilegeNameW(nullptr, &luid, name, &length)),
        call(AdjustTokenPrivileges(token, FALSE, &keep, 0, nullptr, nullptr)),
        call(GetTokenInformation(token, TokenPrivileges, buffer, sizeof buffer, &length)),
    };
    for (size_t r = 0; r < std::size(results); ++r) EXPECT_EQ(results[r], r != i) << r;
    EXPECT_EQ(error, c.error);
    // Switched off again before the next case, whose Open must succeed.
    m.Machine()->SetSetting("Failures", c.call, "0");
    if (other) CloseHandle(other);
    CloseHandle(token);
  }
}

}  // namespace
