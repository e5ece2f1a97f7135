// Entry point of every test program: GoogleTest with the program-wide state reset around each
// test (see testutil.h).
#include <gtest/gtest.h>

#include "support/testutil.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new zevtest::ProgramEnvironment);
    ::testing::UnitTest::GetInstance()->listeners().Append(new zevtest::StateResetListener);
    return RUN_ALL_TESTS();
}
