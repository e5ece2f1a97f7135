/*
 * Checks that the card type lookup gives 0 before a controller info object exists, 36 for a stored
 * type of 0, and otherwise the stored type, which also appears in the log.
 */
#include <gtest/gtest.h>

#include "infra/checks.h"
#include "infra/environment.h"
#include "model/controllerinfo.h"
#include "support/testmedium.h"

using zevtest::TestMedium;

namespace {

TEST(CardType, SafelyFromTheCurrentController)
{
    EXPECT_EQ(0, UtGetCardTypeSafely());  // no controller info object yet
    TestMedium medium(WinNT40);
    ASSERT_TRUE(medium.Read());
    medium.Info().CardType = 0;
    EXPECT_EQ(36, UtGetCardTypeSafely());  // the setup card type
    medium.Info().CardType = 32;
    EXPECT_EQ(32, UtGetCardTypeSafely());
    EXPECT_TRUE(medium.Log().Contains("UtGetCardTypeSafely(), ktOurCard=32"));
}

}  // namespace
