# 32-bit Windows: built and linked only; these machines cannot execute 32-bit code.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(PELTO_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw.cmake)
