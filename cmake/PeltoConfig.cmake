# The Pelto package: Pelto::pelto, the static library, and on Windows Pelto::pelto_dll, the same
# library as pelto.dll. The static library needs the picture and sound libraries it was built with
# (libpng with zlib, libjpeg, libvorbisfile with libvorbis and libogg), found the way it found
# them.
include(CMakeFindDependencyMacro)
if(WIN32)
  set(ZLIB_USE_STATIC_LIBS ON)
endif()
find_dependency(ZLIB)
find_dependency(PNG)
find_dependency(JPEG)
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})
find_dependency(VorbisFile)
include(${CMAKE_CURRENT_LIST_DIR}/PeltoTargets.cmake)
