# Warnings and sanitizers for our own code only; link quorvel_warnings into every target of ours.
add_library(quorvel_warnings INTERFACE)
target_compile_options(quorvel_warnings INTERFACE -Wall -Wextra -Wpedantic)
target_compile_definitions(quorvel_warnings INTERFACE QT_NO_CAST_FROM_ASCII QT_NO_KEYWORDS)

option(QUORVEL_WERROR "Treat warnings as errors" OFF)
if(QUORVEL_WERROR)
  target_compile_options(quorvel_warnings INTERFACE -Werror)
endif()

set(QUORVEL_SANITIZE "" CACHE STRING "Sanitizers to build with, e.g. address,undefined")
if(QUORVEL_SANITIZE)
  # Every finding ends the test that made it, so that none passes with one.
  add_compile_options(-fsanitize=${QUORVEL_SANITIZE} -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${QUORVEL_SANITIZE})
endif()
