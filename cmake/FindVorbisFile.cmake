# Finds libvorbisfile with the libvorbis and libogg under it and gives them as one target,
# VorbisFile::VorbisFile: Debian's -dev packages on the host, the static libraries cross-built by
# tools/setup.sh on Windows (the order on the link line is vorbisfile, vorbis, ogg).
find_path(VorbisFile_INCLUDE_DIR vorbis/vorbisfile.h)
find_library(VorbisFile_LIBRARY vorbisfile)
find_library(VorbisFile_VORBIS_LIBRARY vorbis)
find_library(VorbisFile_OGG_LIBRARY ogg)
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(VorbisFile REQUIRED_VARS VorbisFile_LIBRARY
  VorbisFile_VORBIS_LIBRARY VorbisFile_OGG_LIBRARY VorbisFile_INCLUDE_DIR)
if(VorbisFile_FOUND AND NOT TARGET VorbisFile::VorbisFile)
  add_library(VorbisFile::VorbisFile INTERFACE IMPORTED)
  set_target_properties(VorbisFile::VorbisFile PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${VorbisFile_INCLUDE_DIR}"
    INTERFACE_LINK_LIBRARIES
      "${VorbisFile_LIBRARY};${VorbisFile_VORBIS_LIBRARY};${VorbisFile_OGG_LIBRARY}")
endif()
