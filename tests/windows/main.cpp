// The Windows test program. Started with "--fatal-stop-child FOLDER [CASE]" it is the child
// process that fatal_stop_test.cpp watches end.
#include <gtest/gtest.h>

#include <cstring>

int RunFatalStopChild(const char* folder, const char* which);

int main(int argc, char** argv) {
  if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "--fatal-stop-child") == 0)
    return RunFatalStopChild(argv[2], argc == 4 ? argv[3] : "");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
