# twk_add_test(NAME name SOURCES a.cpp b.cpp LIBS lib1 lib2 [GUI])
# Builds one GoogleTest executable and registers each of its test cases with ctest, so that
# ctest -j runs them in parallel.  GUI tests run on Qt's offscreen platform.
function(twk_add_test)
  cmake_parse_arguments(T "GUI" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/test_main.cpp)
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  target_include_directories(${T_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  set(props TIMEOUT 300)
  if(T_GUI)
    list(APPEND props ENVIRONMENT QT_QPA_PLATFORM=offscreen)  # GUI tests run without a display
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${props})
endfunction()

# twk_test_under_locale(name locale): runs the test program `name` once more with the C library
# switched to `locale` (as the window library switches it at start), its cases named "<locale>.…".
# A machine without the locale reports them skipped.
function(twk_test_under_locale T_NAME T_LOCALE)
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    TEST_PREFIX "${T_LOCALE}."
    PROPERTIES TIMEOUT 300 ENVIRONMENT TWK_TEST_LOCALE=${T_LOCALE} SKIP_RETURN_CODE 77)
endfunction()

# twk_add_bench(NAME name SOURCES a.cpp LIBS lib1)
function(twk_add_bench)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark)
endfunction()
