// Test entry point: every test process runs with its own empty HOME, program
// folder, settings store and XDG folders, so no test ever touches a real
// user's files.
#include <gtest/gtest.h>

#include "support/temp_env.hpp"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    orvel::test::IsolateEnvironment();
    return RUN_ALL_TESTS();
}
