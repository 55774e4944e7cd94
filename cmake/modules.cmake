# Shared build rules. Program code is written in UTF-8 and compiled to
# Windows-1252 bytes: one byte per character, as the printer and the store count them.
set(ECF_WARNINGS -Wall -Wextra -Wno-unused-parameter)
set(ECF_CHARSET -finput-charset=UTF-8 -fexec-charset=CP1252)
# The test programs' own files are compiled unoptimised: they drive the
# windows and wait for the emulated printer, and optimising their large test
# bodies took most of a clean build. What they test is compiled as the
# programs are.
set(ECF_TEST_OPT -O0)

# ecf_compile_options(<target>): the warnings and the charset rule, for every
# file. ecf_test_options(<target>): what a test program's own files add. The
# precompiled headers are made through the same two (cmake/precompile.cmake):
# the compiler takes a set only with the options it was made with, so a
# change here changes the sets with their users.
function(ecf_compile_options tgt)
  target_compile_options(${tgt} PRIVATE ${ECF_WARNINGS} ${ECF_CHARSET})
endfunction()

function(ecf_test_options tgt)
  target_compile_options(${tgt} PRIVATE ${ECF_TEST_OPT})
endfunction()

# _ecf_pch_argument(<caller> <args>...): T_PCH from "PCH <set>", the only
# argument ecf_target and ecf_add_test take after the target.
macro(_ecf_pch_argument caller)
  cmake_parse_arguments(T "" "PCH" "" ${ARGN})
  if(T_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "${caller}: unknown arguments ${T_UNPARSED_ARGUMENTS}")
  endif()
endmacro()

# ecf_target(<target> [PCH <set>]): warnings and the charset rule on one
# target, and the precompiled headers it compiles with (the sets are listed in
# cmake/precompile.cmake). A library gets the libraries' set unless it names
# another; a program names its own (none for a program of one file), and a
# test program gets it from ecf_add_test.
function(ecf_target tgt)
  _ecf_pch_argument("ecf_target(${tgt})" ${ARGN})
  ecf_compile_options(${tgt})
  target_include_directories(${tgt} PUBLIC ${PROJECT_SOURCE_DIR})
  get_target_property(type ${tgt} TYPE)
  if(DEFINED T_PCH)
    ecf_precompile(${tgt} ${T_PCH})
  elseif(type MATCHES "^(STATIC|SHARED|OBJECT)_LIBRARY$")
    ecf_precompile(${tgt} lib)
  endif()
endfunction()

# ecf_module(<name> [DEPS libs...] [TEST_DEPS libs...] [EXCLUDE files...])
# Builds library <name> from every *.cpp of the current folder except
# *_test.cpp, *_bench.cpp and *_main.cpp, and one test program <name>_tests
# from the *_test.cpp files, registered with CTest (offscreen, own temp folder).
function(ecf_module name)
  cmake_parse_arguments(M "" "" "DEPS;TEST_DEPS;EXCLUDE" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  list(FILTER srcs EXCLUDE REGEX "(_test|_bench|_main)\\.cpp$")
  foreach(x ${M_EXCLUDE})
    list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${x})
    list(REMOVE_ITEM tests ${CMAKE_CURRENT_SOURCE_DIR}/${x})
  endforeach()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_link_libraries(${name} PUBLIC ${M_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${M_DEPS})
  endif()
  if(srcs)
    ecf_target(${name})
  else()
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
  endif()
  if(tests)
    add_executable(${name}_tests ${tests})
    ecf_target(${name}_tests)
    target_link_libraries(${name}_tests PRIVATE ${name} ${M_TEST_DEPS} GTest::gtest GTest::gtest_main Threads::Threads)
    ecf_add_test(${name}_tests)
  endif()
endfunction()

# ecf_add_test(<exe> [PCH <set>]): one CTest entry per test program; every
# test runs offscreen, so no display is needed and tests can run in parallel.
# Each program keeps what Qt and the libraries it uses save for the user (the
# file dialog's settings, caches) in a folder of its own in the build tree,
# never in the user's home, and runs without the desktop's Qt theme. Its own
# files compile unoptimised, with the test programs' precompiled headers, or
# with the set it names (window_tests for one that compiles with Qt).
function(ecf_add_test exe)
  _ecf_pch_argument("ecf_add_test(${exe})" ${ARGN})
  if(NOT DEFINED T_PCH)
    set(T_PCH tests)
  endif()
  ecf_precompile(${exe} ${T_PCH})
  ecf_test_options(${exe})
  add_test(NAME ${exe} COMMAND ${exe})
  set(home ${CMAKE_CURRENT_BINARY_DIR}/${exe}.home)
  file(MAKE_DIRECTORY ${home}/config ${home}/cache ${home}/data)
  set_tests_properties(${exe} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_QPA_FONTDIR=/usr/share/fonts/truetype;QT_QPA_PLATFORMTHEME=;XDG_CONFIG_HOME=${home}/config;XDG_CACHE_HOME=${home}/cache;XDG_DATA_HOME=${home}/data"
    TIMEOUT 900)
endfunction()

# ecf_station_tests(<exe> sources... [COST n]): a test program of the whole
# station, its windows started as the program starts them, against the
# emulated printer and the stand-in online service. COST starts a long one
# before the others (a clean build folder has no timings of an earlier run
# for CTest to go by), so that the others run beside it.
function(ecf_station_tests exe)
  cmake_parse_arguments(T "" "COST" "" ${ARGN})
  add_executable(${exe} ${T_UNPARSED_ARGUMENTS})
  ecf_target(${exe})
  target_link_libraries(${exe} PRIVATE ecfstart vcl_gtest_main ecfemu_lib fakeonline_lib GTest::gtest
                                       Threads::Threads)
  ecf_add_test(${exe} PCH window_tests)
  if(T_COST)
    set_tests_properties(${exe} PROPERTIES COST ${T_COST})
  endif()
endfunction()

# ecf_bench(<name> sources... DEPS libs...): a benchmark run by `make bench`,
# not by CTest. Like a test program, it keeps what Qt and the libraries save
# for the user in folders of its own (vcl_bench_folders), removed as it ends.
function(ecf_bench name)
  cmake_parse_arguments(B "" "" "DEPS" ${ARGN})
  add_executable(${name} ${B_UNPARSED_ARGUMENTS})
  ecf_target(${name} PCH none)
  target_link_libraries(${name} PRIVATE ${B_DEPS} vcl_bench_folders)
  if(benchmark_FOUND)
    target_link_libraries(${name} PRIVATE benchmark::benchmark)
  endif()
  set_property(GLOBAL APPEND PROPERTY ECF_BENCHES ${name})
endfunction()

# ecf_split_sources(<prefix> NAMES stems...): a folder that makes two libraries
# (a Qt-free core and the window side) sorts its *.cpp by stem. Sets
# <prefix>_core_srcs, <prefix>_core_tests (files whose stem, less "_test", is
# in NAMES) and <prefix>_rest_srcs, <prefix>_rest_tests (all others);
# *_bench.cpp and *_main.cpp are left to the folder.
function(ecf_split_sources prefix)
  cmake_parse_arguments(S "" "" "NAMES" ${ARGN})
  file(GLOB all_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER all_srcs EXCLUDE REGEX "(_bench|_main)\\.cpp$")
  set(core_srcs "")
  set(core_tests "")
  set(rest_srcs "")
  set(rest_tests "")
  foreach(f ${all_srcs})
    get_filename_component(base ${f} NAME_WE)
    string(REGEX REPLACE "_test$" "" stem ${base})
    list(FIND S_NAMES ${stem} in_core)
    if(in_core GREATER -1)
      set(side core)
    else()
      set(side rest)
    endif()
    if(base MATCHES "_test$")
      list(APPEND ${side}_tests ${f})
    else()
      list(APPEND ${side}_srcs ${f})
    endif()
  endforeach()
  set(${prefix}_core_srcs ${core_srcs} PARENT_SCOPE)
  set(${prefix}_core_tests ${core_tests} PARENT_SCOPE)
  set(${prefix}_rest_srcs ${rest_srcs} PARENT_SCOPE)
  set(${prefix}_rest_tests ${rest_tests} PARENT_SCOPE)
endfunction()
