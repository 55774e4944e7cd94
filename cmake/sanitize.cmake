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

  # Every program carries its sanitizer options and the leak suppressions of
  # lsan.supp (read here, and again whenever it changes), so a test, `make
  # run` and a program started by hand check alike. The *_OPTIONS variables
  # of the environment still add to them.
  set(_ecf_supp ${CMAKE_CURRENT_LIST_DIR}/lsan.supp)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_ecf_supp})
  file(READ ${_ecf_supp} ECF_LSAN_SUPP)
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/sanitize_defaults.cpp @ONLY CONTENT [=[
// Generated from cmake/lsan.supp by cmake/sanitize.cmake: edit those.
extern "C" {
const char* __asan_default_options() {
  return "detect_leaks=1:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=1:strict_init_order=1";
}
const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
const char* __lsan_default_options() { return "print_suppressions=0"; }
const char* __lsan_default_suppressions() {
  return R"supp(@ECF_LSAN_SUPP@)supp";
}
}
]=])
  # Programs only: the printer library exports its fifteen functions and no more.
  link_libraries($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:ecf_sanitize_defaults>)
  # Declared at the end of the top folder, when ecf_target can name its
  # precompiled-header set (cmake/precompile.cmake comes after this file).
  function(_ecf_sanitize_defaults)
    add_library(ecf_sanitize_defaults OBJECT ${PROJECT_BINARY_DIR}/sanitize_defaults.cpp)
    ecf_target(ecf_sanitize_defaults PCH none)
  endfunction()
  cmake_language(DEFER CALL _ecf_sanitize_defaults)
endif()
