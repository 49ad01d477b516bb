# The Pelto package: Pelto::pelto, the static library, and on Windows Pelto::pelto_dll, the same
# library as pelto.dll. The DLL carries everything inside and needs nothing more. The static
# library needs the picture and sound libraries it was built with (libpng with zlib, libjpeg,
# libvorbisfile with libvorbis and libogg), found the way it found them; where they are not found
# the package gives the DLL alone.
if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/PeltoDllTargets.cmake)
  include(${CMAKE_CURRENT_LIST_DIR}/PeltoDllTargets.cmake)
endif()

if(WIN32)
  set(ZLIB_USE_STATIC_LIBS ON)
endif()
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})
find_package(ZLIB QUIET)
find_package(PNG QUIET)
find_package(JPEG QUIET)
find_package(VorbisFile QUIET)
if(ZLIB_FOUND AND PNG_FOUND AND JPEG_FOUND AND VorbisFile_FOUND)
  include(${CMAKE_CURRENT_LIST_DIR}/PeltoStaticTargets.cmake)
elseif(TARGET Pelto::pelto_dll)
  if(NOT Pelto_FIND_QUIETLY)
    message(STATUS "Pelto: libpng, libjpeg or libvorbisfile not found: Pelto::pelto_dll alone")
  endif()
else()
  set(Pelto_FOUND FALSE)
  set(Pelto_NOT_FOUND_MESSAGE
      "Pelto::pelto needs libpng (with zlib), libjpeg and libvorbisfile, which were not found")
endif()
