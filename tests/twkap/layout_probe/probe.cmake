# cmake -DBUILD_DIR=dir -DREFUSED="target=header|…" -DBUILT=target -P probe.cmake
# Builds each REFUSED target and expects the compiler to stop at the header named; builds BUILT and
# expects it to build.
include(${CMAKE_CURRENT_LIST_DIR}/../probe_build.cmake)

require_built(${BUILT} "the window-free probe")
string(REPLACE "|" ";" refused "${REFUSED}")
foreach(entry IN LISTS refused)
  string(REPLACE "=" ";" pair "${entry}")
  list(GET pair 0 target)
  list(GET pair 1 header)
  require_refused(${target} "${header}: No such file or directory")
endforeach()
