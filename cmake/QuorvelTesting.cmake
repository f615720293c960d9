# The paths of this build folder that tests start or read (tests/common/TestPaths.h). They live in
# one generated file, not in each test's compile flags, so that a test's object is the same in
# every clone and the compiler cache can share it.
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/tests/TestPaths.cpp CONTENT
"namespace TestPaths {
extern const char* const quorvelBinaryPath = \"$<TARGET_FILE:quorvel>\";
extern const char* const sourceDirPath = \"${CMAKE_SOURCE_DIR}\";
extern const char* const buildDirPath = \"${CMAKE_BINARY_DIR}\";
extern const char* const multiarch = \"${CMAKE_LIBRARY_ARCHITECTURE}\";
extern const char* const terminationSwitchHelperPath = \"$<TARGET_FILE:termination_switch_helper>\";
extern const char* const pamCheckHelperPath = \"$<TARGET_FILE:pam_check_helper>\";
extern const char* const terminalConversationHelperPath = \"$<TARGET_FILE:terminal_conversation_helper>\";
}
")

# What several tests share, compiled once: the paths above, what the person at the desktop does to
# the keyring, and the in-memory secret store.
add_library(quorvel_test_support STATIC ${CMAKE_BINARY_DIR}/tests/TestPaths.cpp
  ${CMAKE_SOURCE_DIR}/tests/common/KeyringControl.cpp
  ${CMAKE_SOURCE_DIR}/tests/common/MemorySecretStore.cpp)
set_target_properties(quorvel_test_support PROPERTIES AUTOMOC OFF)
target_compile_options(quorvel_test_support PRIVATE -Og -g1)
target_link_libraries(quorvel_test_support PRIVATE quorvel_store quorvel_warnings
  PkgConfig::LIBSECRET)

# Qt Test gives every test its source and build folder as macros, for QFINDTESTDATA, which no
# test of ours uses; they would make each test's object differ from clone to clone.
get_target_property(qt_test_definitions Qt6::Test INTERFACE_COMPILE_DEFINITIONS)
list(FILTER qt_test_definitions EXCLUDE REGEX "^QT_TESTCASE_(BUILD|SOURCE)DIR=")
set_target_properties(Qt6::Test PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${qt_test_definitions}")

# quorvel_add_test(NAME <name> SOURCES <files...> [LIBRARIES <targets...>] [KEYRING]
#                  [OWN_KEYRING] [PAM] [TIMEOUT <s>] [COST <s>])
#
# Builds one Qt Test executable and registers it with CTest. Every test runs through
# tests/isolate.sh, which gives it a fresh temporary HOME and XDG folders, LANG, the offscreen
# Qt platform; with KEYRING a private session bus with a throwaway unlocked keyring of the
# test's own; OWN_KEYRING says the same of a test that locks its keyring;
# with PAM a pam_wrapper set-up whose password for the current user is "correct-horse".
# COST, the seconds a long test took in one run, makes CTest start it among the first, so that a
# run does not end waiting for a long test that started last; CTest keeps its own timings after a
# build folder's first run.
function(quorvel_add_test)
  cmake_parse_arguments(T "PAM;KEYRING;OWN_KEYRING" "NAME;TIMEOUT;COST" "SOURCES;LIBRARIES"
    ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  # The tests' own code wants no optimisation, and line tables are enough for a failing test's
  # backtrace: together they halve the compile time. The code under test keeps its build's flags.
  target_compile_options(${T_NAME} PRIVATE -Og -g1)
  target_link_libraries(${T_NAME} PRIVATE Qt6::Test quorvel_warnings quorvel_test_support
    ${T_LIBRARIES})
  target_include_directories(${T_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests/common)
  set(flags "")
  if(T_PAM)
    list(APPEND flags --pam)
  endif()
  if(T_KEYRING)
    list(APPEND flags --keyring)
  endif()
  if(T_OWN_KEYRING)
    list(PREPEND flags --own-keyring)
  endif()
  add_test(NAME ${T_NAME}
    COMMAND ${CMAKE_SOURCE_DIR}/tests/isolate.sh ${flags} $<TARGET_FILE:${T_NAME}>)
  # A test case that skips in initTestCase lacks what it needs: CTest counts it as skipped.
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT} SKIP_RETURN_CODE 77
    SKIP_REGULAR_EXPRESSION "SKIP   : [A-Za-z0-9_]+::initTestCase\\(\\)")
  if(T_COST)
    set_tests_properties(${T_NAME} PROPERTIES COST ${T_COST})
  endif()
endfunction()
