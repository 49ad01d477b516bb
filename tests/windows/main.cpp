// The Windows test program. Started with "--fatal-stop-child FOLDER" it is the child process
// that fatal_stop_test.cpp watches end.
#include <gtest/gtest.h>

#include <cstring>

int RunFatalStopChild(const char* folder);

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--fatal-stop-child") == 0)
    return RunFatalStopChild(argv[2]);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
