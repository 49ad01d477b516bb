set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(PELTO_TRIPLET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw.cmake)
# Test programs run under 64-bit Wine through the project's launcher, where it is beside this file
# (in the source tree; an installed copy builds programs without running them).
if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
endif()
