# The Pelto package: Pelto::pelto, the static library, and on Windows Pelto::pelto_dll, the same
# library as pelto.dll. The static library needs the picture libraries it was built with (libpng
# with zlib, libjpeg), found the way it found them.
include(CMakeFindDependencyMacro)
if(WIN32)
  set(ZLIB_USE_STATIC_LIBS ON)
endif()
find_dependency(ZLIB)
find_dependency(PNG)
find_dependency(JPEG)
include(${CMAKE_CURRENT_LIST_DIR}/PeltoTargets.cmake)
