# The help book: every window keeps its page in a help/ folder beside its code; the build gathers
# them into a Qt help project and Qt's help generator makes the compiled book (twk.qch, with its
# full-text search) and the collection the program opens (twk.qhc, with the index), in
# <build>/share/twk/help where twk looks for them (beside bin/, as installed).
find_package(Qt6 REQUIRED COMPONENTS Help ToolsTools)

file(GLOB_RECURSE TWK_HELP_PAGES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.htm ${CMAKE_SOURCE_DIR}/src/*.css)
list(FILTER TWK_HELP_PAGES INCLUDE REGEX "/help/[^/]+$")
set(TWK_HELP_DIR ${CMAKE_BINARY_DIR}/share/twk/help)
set(TWK_HELP_WORK ${CMAKE_BINARY_DIR}/help-book)

add_custom_command(
  OUTPUT ${TWK_HELP_DIR}/twk.qch ${TWK_HELP_DIR}/twk.qhc
  COMMAND ${CMAKE_COMMAND} -DWORK=${TWK_HELP_WORK} "-DPAGES=${TWK_HELP_PAGES}"
          -P ${CMAKE_SOURCE_DIR}/cmake/make_help_project.cmake
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TWK_HELP_DIR}
  COMMAND Qt6::qhelpgenerator -s ${TWK_HELP_WORK}/twk.qhp -o ${TWK_HELP_DIR}/twk.qch
  COMMAND ${CMAKE_COMMAND} -E copy ${TWK_HELP_WORK}/twk.qhcp ${TWK_HELP_DIR}/twk.qhcp
  COMMAND Qt6::qhelpgenerator -s ${TWK_HELP_DIR}/twk.qhcp -o ${TWK_HELP_DIR}/twk.qhc
  COMMAND ${CMAKE_COMMAND} -E remove ${TWK_HELP_DIR}/twk.qhcp
  DEPENDS ${TWK_HELP_PAGES} ${CMAKE_SOURCE_DIR}/cmake/make_help_project.cmake
  COMMENT "Help book: twk.qch and twk.qhc"
  VERBATIM)
add_custom_target(twk_help_book ALL DEPENDS ${TWK_HELP_DIR}/twk.qch ${TWK_HELP_DIR}/twk.qhc)
install(FILES ${TWK_HELP_DIR}/twk.qch ${TWK_HELP_DIR}/twk.qhc DESTINATION share/twk/help)
