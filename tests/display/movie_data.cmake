# The movie the movie tests play, written next to display_tests and pelto_tests at build time by GStreamer: an
# AVI file of uncompressed 24-bit frames, 64 x 48 at 10 frames a second, five frames each of
# red, green, blue and white. Uncompressed frames come back exactly; the AVI splitter of Wine's
# DirectShow reads them through GStreamer's avidemux (gstreamer1.0-plugins-good).
if(NOT PELTO_RUN_TESTS)
  return()
endif()
find_program(GST_LAUNCH gst-launch-1.0 REQUIRED)
set(movie ${CMAKE_CURRENT_BINARY_DIR}/movie.avi)
set(frames video/x-raw,width=64,height=48,framerate=10/1)
set(segments)
foreach(colour red green blue white)
  list(APPEND segments videotestsrc pattern=${colour} num-buffers=5 ! ${frames} ! join.)
endforeach()
add_custom_command(
  OUTPUT ${movie}
  COMMAND ${GST_LAUNCH} -q concat name=join ! videoconvert ! video/x-raw,format=BGR ! avimux
          ! filesink location=${movie} ${segments}
  DEPENDS ${CMAKE_CURRENT_LIST_FILE}
  COMMENT "Writing the test movie"
  VERBATIM)
add_custom_target(test_movie DEPENDS ${movie})
add_dependencies(display_tests test_movie)
add_dependencies(pelto_tests test_movie)
