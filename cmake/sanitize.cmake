# ECF_SANITIZE=ON builds everything with AddressSanitizer (leaks included)
# and UndefinedBehaviorSanitizer. Any report aborts the program, so a test
# that triggers one fails. `make sanitize` uses it in a build folder of its own.
option(ECF_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if(ECF_SANITIZE)
  set(_ecf_san -fsanitize=address,undefined -fno-sanitize-recover=all)
  add_compile_options(${_ecf_san} -fno-omit-frame-pointer)
  add_link_options(${_ecf_san})
  # The optimisation usual for sanitizer builds, with line tables only: the
  # reports still name file and line, and the build takes half the time.
  set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG")
  set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG")

  # CTest reads this file before it starts any test, so a plain `ctest` in
  # the build folder runs every test with the same options and suppressions.
  set(_ecf_supp ${CMAKE_CURRENT_LIST_DIR}/lsan.supp)
  set(_ecf_env ${PROJECT_BINARY_DIR}/sanitize_env.cmake)
  file(WRITE ${_ecf_env}
    "set(ENV{ASAN_OPTIONS} \"detect_leaks=1:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=1:strict_init_order=1\")\n"
    "set(ENV{UBSAN_OPTIONS} \"print_stacktrace=1:halt_on_error=1\")\n"
    "set(ENV{LSAN_OPTIONS} \"suppressions=${_ecf_supp}:print_suppressions=0\")\n")
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY TEST_INCLUDE_FILES ${_ecf_env})
endif()
