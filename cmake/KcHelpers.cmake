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

# Runtime options of sanitizer builds, given to every test (and so to every process it starts).
set(KC_SANITIZER_LOG_DIR ${CMAKE_BINARY_DIR}/sanitizer-logs)
if(KC_SANITIZER STREQUAL "address")
  # Leak checking stays off: Qt, fontconfig and Mesa keep process-lifetime allocations. GCC's UBSan
  # runtime ignores log_path beside ASan: its reports go to stderr and end the process, so a
  # child's report fails the test through the child's exit.
  set(KC_SANITIZER_ENV
    "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:log_path=${KC_SANITIZER_LOG_DIR}/asan"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
elseif(KC_SANITIZER STREQUAL "thread")
  # The longest access history: a suppression that names a frame of the earlier access (the queued
  # signal's copy helper) matches only when that access's stack can still be restored.
  set(KC_SANITIZER_ENV
    "TSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tools/sanitizers/tsan.supp:history_size=7:second_deadlock_stack=1:log_path=${KC_SANITIZER_LOG_DIR}/tsan"
    "LD_PRELOAD=${KC_BIN_DIR}/libKcTsanQtSync.so")
endif()

# kc_add_qt_test(<name> SOURCES ... [LIBS ...] [DISPLAY offscreen|xvfb|private|twoscreen [SCREEN WxHxD]]
#                [TIMEOUT s] [LABELS ...])
# One QtTest executable, registered with CTest. DISPLAY offscreen (the default) runs it on
# Qt's offscreen platform; xvfb runs it on the X display the test command provides
# (the README's test command runs ctest under xvfb-run); private on an Xvfb of its own, of
# SCREEN's size (1920x1080x24 unless given); twoscreen on two side-by-side screens (Xephyr).
# LABELS threaded puts the test in the ThreadSanitizer run (target kc_threaded_tests, ctest -L threaded).
# COST: about how many seconds the test takes in the sanitized run; CTest starts the costliest
# first, which a fresh clone (with no timings of its own yet) otherwise leaves to the test order.
function(kc_add_qt_test name)
  cmake_parse_arguments(ARG "" "DISPLAY;SCREEN;TIMEOUT;COST" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
  target_link_libraries(${name} PRIVATE Qt5::Test ${ARG_LIBS})
  target_compile_definitions(${name} PRIVATE KC_BIN_DIR="${KC_BIN_DIR}" KC_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  if(NOT ARG_DISPLAY)
    set(ARG_DISPLAY offscreen)
  endif()
  if(ARG_DISPLAY STREQUAL "private")
    # An X server of its own: for tests that read the screen back or need window activation,
    # which other tests' windows on a shared display would disturb.
    if(NOT ARG_SCREEN)
      set(ARG_SCREEN 1920x1080x24)
    endif()
    add_test(NAME ${name} COMMAND ${CMAKE_SOURCE_DIR}/cmake/kc-display-run.sh private ${ARG_SCREEN}
                                  $<TARGET_FILE:${name}>)
  elseif(ARG_DISPLAY STREQUAL "twoscreen")
    # Two side-by-side screens (1920x1080, then 1366x768 at 1920,0) from a nested Xephyr inside
    # an Xvfb of its own, for what lays itself out on a second screen.
    add_test(NAME ${name} COMMAND ${CMAKE_SOURCE_DIR}/cmake/kc-display-run.sh twoscreen $<TARGET_FILE:${name}>)
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  # The rule separator is escaped: unescaped, CMake splits the variable in two and Qt's own
  # debug output (every X event) floods the test logs.
  set(env "QT_LOGGING_RULES=*.debug=true\\;qt.*.debug=false")
  # No session bus on a test display: without an address libdbus forks to start one when Qt
  # connects (accessibility, platform theme), and under the sanitizers that child can hang in the
  # allocator, holding up the program's start.
  list(APPEND env "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent")
  if(ARG_DISPLAY STREQUAL "offscreen")
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  if(KC_SANITIZER)
    # Tests that bound how late a timer may fire allow a sanitized, slower process more.
    target_compile_definitions(${name} PRIVATE KC_SANITIZED_BUILD=1)
    kc_sanitizer_test_setup()
    list(APPEND env ${KC_SANITIZER_ENV})
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED kc_sanitizer_logs)
    if(TARGET KcTsanQtSync)
      add_dependencies(${name} KcTsanQtSync)
    endif()
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "${env}" LABELS "${ARG_LABELS}")
  if(ARG_COST)
    set_tests_properties(${name} PROPERTIES COST ${ARG_COST})
  endif()
  # Tests labelled "threaded" form the ThreadSanitizer run; one target builds just them.
  if("threaded" IN_LIST ARG_LABELS)
    if(NOT TARGET kc_threaded_tests)
      add_custom_target(kc_threaded_tests)
    endif()
    add_dependencies(kc_threaded_tests ${name})
  endif()
endfunction()

# Sanitizer runs: every process a test starts (peers, services) inherits the runtime options and
# writes its reports to one folder, since a child's stderr may never reach the test's output. A
# fixture empties that folder before the tests and fails after them if any report was written.
macro(kc_sanitizer_test_setup)
  get_property(kc_done GLOBAL PROPERTY KC_SANITIZER_TESTS_ADDED)
  if(NOT kc_done)
    set_property(GLOBAL PROPERTY KC_SANITIZER_TESTS_ADDED TRUE)
    set(kc_logs ${KC_SANITIZER_LOG_DIR})
    set(kc_check ${CMAKE_SOURCE_DIR}/tools/sanitizers/check-logs.cmake)
    add_test(NAME sanitizer_logs_clear COMMAND ${CMAKE_COMMAND} -DLOG_DIR=${kc_logs} -DCLEAR=ON -P ${kc_check})
    add_test(NAME sanitizer_logs_check COMMAND ${CMAKE_COMMAND} -DLOG_DIR=${kc_logs} -P ${kc_check})
    set_tests_properties(sanitizer_logs_clear PROPERTIES FIXTURES_SETUP kc_sanitizer_logs LABELS sanitizer)
    set_tests_properties(sanitizer_logs_check PROPERTIES FIXTURES_CLEANUP kc_sanitizer_logs LABELS sanitizer)
  endif()
endmacro()
