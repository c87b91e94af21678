# cmake -DBUILD_DIR=dir -DSOURCE_ROOT=dir -DREFUSED="target|…" -DBUILT=target -P probe.cmake
# 1. Each REFUSED target calls a raw transaction function of the record store: the compiler must
#    refuse it for reaching a private member. BUILT does the same work through a unit of work and
#    must build, so a refusal is not a broken setup.
# 2. No source of the program outside the record store (src/, but src/runtime/db) names the raw
#    transaction functions or runs transaction statements of its own.
include(${CMAKE_CURRENT_LIST_DIR}/../probe_build.cmake)

require_built(${BUILT} "the unit-of-work probe")
string(REPLACE "|" ";" refused "${REFUSED}")
foreach(target IN LISTS refused)
  require_refused(${target} "private")
endforeach()

file(GLOB_RECURSE sources ${SOURCE_ROOT}/src/*.cpp ${SOURCE_ROOT}/src/*.h)
set(found "")
foreach(f IN LISTS sources)
  if(f MATCHES "/src/runtime/db/")
    continue()
  endif()
  file(STRINGS ${f} lines REGEX "db::(Begin|Commit|Rollback)[ \t]*\\(|(\\.|->)[ \t]*Begin[ \t]*\\(|\"(BEGIN|COMMIT|ROLLBACK|SAVEPOINT|RELEASE)[ ;\"]")
  foreach(l IN LISTS lines)
    string(APPEND found "\n${f}: ${l}")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "raw transaction calls outside the record store:${found}")
endif()
