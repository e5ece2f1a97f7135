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

// Every insert code of the shipped table names a source (1 to 3), and the maker name 2020, from
// which the product title is built, fills no insert itself.
TEST_P(DemoTable, InsertCodesNameASourceAndTheTitleFillsNone)
{
    zevtest::CapturedLog log;
    CStringTable table(ZEV_MEDIUM_SOURCE "\\zevstr.txt", GetParam(), g_DebugFile);
    ASSERT_FALSE(table.HasError()) << table.GetErrorText();
    for (size_t i = 0; i < table.GetCount(); ++i) {
        const CStringEntry& entry = table.GetEntry(i);
        for (int32_t code : entry.insertCodes) EXPECT_TRUE(code >= 1 && code <= 3) << entry.id << ": " << code;
    }
    ASSERT_NE(nullptr, table.Find(2020));
    EXPECT_TRUE(table.Find(2020)->insertCodes.empty());
}

INSTANTIATE_TEST_SUITE_P(Languages, DemoTable, ::testing::Values("deutsch", "english"));

}  // namespace
