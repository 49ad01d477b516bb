# cmake -DREADME=file -DFILES=a;b -P readme_shows.cmake: fails unless the README holds each
# file's text as it is.
file(READ ${README} readme)
foreach(shown ${FILES})
  file(READ ${shown} text)
  string(FIND "${readme}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${README} does not show ${shown} as it is")
  endif()
endforeach()
