# cmake -DBUILD_DIR=dir -DREFUSED="target=header|…" -DBUILT=target -P probe.cmake
# Builds each REFUSED target and expects the compiler to stop at the header named; builds BUILT and
# expects it to build.
include(${CMAKE_CURRENT_LIST_DIR}/../probe_build.cmake)

build_target(${BUILT} out rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the window-free probe ${BUILT} does not build:\n${out}")
endif()

string(REPLACE "|" ";" refused "${REFUSED}")
foreach(entry IN LISTS refused)
  string(REPLACE "=" ";" pair "${entry}")
  list(GET pair 0 target)
  list(GET pair 1 header)
  build_target(${target} out rc)
  if(rc EQUAL 0)
    message(FATAL_ERROR "${target}: a core file including ${header} was built")
  endif()
  string(FIND "${out}" "${header}: No such file or directory" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${target}: the build failed, but not for ${header}:\n${out}")
  endif()
  message(STATUS "${target}: refused (${header} not found)")
endforeach()
