# Small helpers shared by every folder of the build.

# kc_add_library(<target> [SOURCES ...] [LIBS ...] [DEFINE <EXPORT_MACRO>])
# A shared library of the system; its folder is its public include folder.
function(kc_add_library target)
  cmake_parse_arguments(ARG "" "DEFINE" "SOURCES;LIBS" ${ARGN})
  add_library(${target} SHARED ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  if(ARG_DEFINE)
    target_compile_definitions(${target} PRIVATE ${ARG_DEFINE})
  endif()
  target_link_libraries(${target} PUBLIC ${ARG_LIBS})
endfunction()

# kc_add_qt_test(<name> SOURCES ... [LIBS ...] [DISPLAY offscreen|xvfb] [TIMEOUT s] [LABELS ...])
# One QtTest executable, registered with CTest. DISPLAY offscreen (the default) runs it on
# Qt's offscreen platform; xvfb runs it on the X display the test command provides
# (the README's test command runs ctest under xvfb-run).
function(kc_add_qt_test name)
  cmake_parse_arguments(ARG "" "DISPLAY;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
  target_link_libraries(${name} PRIVATE Qt5::Test ${ARG_LIBS})
  target_compile_definitions(${name} PRIVATE KC_BIN_DIR="${KC_BIN_DIR}" KC_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_DISPLAY)
    set(ARG_DISPLAY offscreen)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set(env "QT_LOGGING_RULES=*.debug=true;qt.*.debug=false")
  if(ARG_DISPLAY STREQUAL "offscreen")
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "${env}" LABELS "${ARG_LABELS}")
endfunction()
