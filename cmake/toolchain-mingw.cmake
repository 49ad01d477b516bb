# Shared part of the two MinGW-w64 toolchain files; PELTO_TRIPLET is set by the includer.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${PELTO_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PELTO_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${PELTO_TRIPLET}-windres)

# Cross-built libpng, libjpeg-turbo and GoogleTest live here (tools/setup.sh), and beside them the
# font files the tests and the sprites example load (fonts/).
if(DEFINED ENV{PELTO_DEPS})
  set(PELTO_DEPS_ROOT $ENV{PELTO_DEPS})
else()
  set(PELTO_DEPS_ROOT /var/cache/pelto-deps)
endif()
set(PELTO_DEPS_PREFIX ${PELTO_DEPS_ROOT}/${PELTO_TRIPLET})
set(CMAKE_FIND_ROOT_PATH /usr/${PELTO_TRIPLET} ${PELTO_DEPS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static runtime: under Wine there are no MinGW runtime DLLs to find.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
