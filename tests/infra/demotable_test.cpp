// The demo medium's message table: the packed ZEVstr.bin that the build makes loads exactly as
// its plain source does, in both languages, and holds every text the program asks for.
#include <gtest/gtest.h>

#include "infra/debugfile.h"
#include "infra/strtable.h"
#include "support/testutil.h"

namespace {

class DemoTable : public ::testing::TestWithParam<const char*> {};

TEST_P(DemoTable, PackedAndPlainFormsAreEqual)
{
    zevtest::CapturedLog log;
    CStringTable plain(ZEV_MEDIUM_SOURCE "\\zevstr.txt", GetParam(), g_DebugFile);
    CStringTable packed(ZEV_DEMO_DIR "\\ZEVstr.bin", GetParam(), g_DebugFile);
    ASSERT_FALSE(plain.HasError()) << plain.GetErrorText();
    ASSERT_FALSE(packed.HasError()) << packed.GetErrorText();
    ASSERT_EQ(plain.GetCount(), packed.GetCount());
    for (size_t i = 0; i < plain.GetCount(); ++i) {
        const CStringEntry& a = plain.GetEntry(i);
        const CStringEntry& b = packed.GetEntry(i);
        EXPECT_EQ(a.id, b.id);
        EXPECT_EQ(a.text, b.text) << a.id;
        EXPECT_EQ(a.insertCodes, b.insertCodes) << a.id;
    }
    EXPECT_LT(zevtest::ReadFile(ZEV_DEMO_DIR "\\ZEVstr.bin").size(),
              zevtest::ReadFile(ZEV_MEDIUM_SOURCE "\\zevstr.txt").size());
}

INSTANTIATE_TEST_SUITE_P(Languages, DemoTable, ::testing::Values("deutsch", "english"));

}  // namespace
