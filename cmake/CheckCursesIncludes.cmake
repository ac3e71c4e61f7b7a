# Fails when a source outside terminal/ includes a curses header: the terminal layer is the
# only one that may know about curses, and the include roots cannot keep a system header out.
# Run as `cmake -DSOURCE_DIR=<tree> -P CheckCursesIncludes.cmake`; every build runs it.
# The source folders only: build trees and package copies hold no sources of their own.
file(GLOB folders RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*)
set(sources "")
foreach(folder ${folders})
  if(NOT IS_DIRECTORY ${SOURCE_DIR}/${folder} OR folder MATCHES "^(build|\\.|obj-|debian$)")
    continue()
  endif()
  file(GLOB_RECURSE found RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*.cpp
       ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.c ${SOURCE_DIR}/${folder}/*.cc
       ${SOURCE_DIR}/${folder}/*.hpp)
  list(APPEND sources ${found})
endforeach()
set(pattern "#[ \t]*include[ \t]*[<\"](ncursesw?/)?(n?curses|term|terminfo|termcap|panel|menu|form|unctrl|eti)\\.h[>\"]")
set(offenders "")
foreach(source ${sources})
  if(source MATCHES "^terminal/")
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${source} hits REGEX "${pattern}")
  if(hits)
    list(APPEND offenders "${source}: ${hits}")
  endif()
endforeach()
if(offenders)
  list(JOIN offenders "\n  " text)
  message(FATAL_ERROR "curses is included outside terminal/:\n  ${text}")
endif()
