# The sources of scenegen, shared by the host build (tools/CMakeLists.txt) and the native build
# the Windows presets make of it to write the viewer's data (native/CMakeLists.txt).
set(SCENEGEN_RENDER_SOURCES scene_noise.cpp scene_objects.cpp scene_materials.cpp scene_render.cpp)
set(SCENEGEN_DATA_SOURCES
  rgb_picture.cpp
  bmp_file.cpp
  png_file.cpp
  jpeg_file.cpp
  pixel_font.cpp
  background_art.cpp
  scene_generate.cpp
  scene_layout.cpp
  picture_folder.cpp
  ../imgdump/rgba_rows.cpp
)
list(TRANSFORM SCENEGEN_RENDER_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
list(TRANSFORM SCENEGEN_DATA_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
set(SCENEGEN_MAIN_SOURCE ${CMAKE_CURRENT_LIST_DIR}/scenegen_main.cpp)
set(SCENEGEN_INCLUDE_DIRS ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_LIST_DIR}/../imgdump)
