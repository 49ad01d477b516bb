# libpng (with zlib) and libjpeg for the picture decoders, libvorbisfile for the sound decoders:
# Debian's -dev packages on the host, the cross-built static libraries of tools/setup.sh (and
# MinGW's static zlib) on Windows.
if(WIN32)
  set(ZLIB_USE_STATIC_LIBS ON)
endif()
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})
find_package(VorbisFile REQUIRED)
