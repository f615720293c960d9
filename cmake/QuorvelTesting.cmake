# quorvel_add_test(NAME <name> SOURCES <files...> [LIBRARIES <targets...>] [KEYRING]
#                  [OWN_KEYRING] [PAM] [TIMEOUT <s>])
#
# Builds one Qt Test executable and registers it with CTest. Every test runs through
# tests/isolate.sh, which gives it a fresh temporary HOME and XDG folders, LANG, the offscreen
# Qt platform; with KEYRING a private session bus with a throwaway unlocked keyring of the
# test's own; OWN_KEYRING says the same of a test that locks its keyring;
# with PAM a pam_wrapper set-up whose password for the current user is "correct-horse".
function(quorvel_add_test)
  cmake_parse_arguments(T "PAM;KEYRING;OWN_KEYRING" "NAME;TIMEOUT" "SOURCES;LIBRARIES" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE Qt6::Test quorvel_warnings ${T_LIBRARIES})
  target_include_directories(${T_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests/common)
  target_compile_definitions(${T_NAME} PRIVATE
    QUORVEL_BINARY="$<TARGET_FILE:quorvel>"
    QUORVEL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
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
endfunction()
