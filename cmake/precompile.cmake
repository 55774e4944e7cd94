# Precompiled headers. Nearly every file includes the same standard headers,
# the test programs GoogleTest and the window layer Qt Widgets; parsing them
# again for each file took a fifth of a clean build.
#
# Each set is made once, in a target of its own, and reused by every target
# of its kind (REUSE_FROM). The set is put ahead of every file of the target,
# so a file that forgets one of these includes still builds here: ECF_PCH=OFF
# builds without them, and CI builds once that way.
#
# -Werror=invalid-pch: a set the compiler cannot use (made with other options)
# would be parsed as text again, quietly; it stops the build instead.
option(ECF_PCH "Precompile the standard, Qt and GoogleTest headers" ON)

set(ECF_PCH_STD
  <algorithm> <array> <atomic> <cerrno> <chrono> <condition_variable> <cstddef>
  <cstdint> <cstdio> <cstdlib> <cstring> <ctime> <deque> <exception> <filesystem>
  <fstream> <functional> <initializer_list> <map> <memory> <mutex> <optional>
  <set> <sstream> <stdexcept> <string> <thread> <utility> <vector>)
set(ECF_PCH_GTEST <gtest/gtest.h>)
set(ECF_PCH_QT
  <QApplication> <QWidget> <QLabel> <QTimer> <QImage> <QPixmap> <QScreen>
  <QPointer> <QClipboard> <QLineEdit> <QPushButton> <QScrollArea> <QScrollBar>
  <QTreeView> <QHeaderView> <QFileDialog> <QFontMetrics> <QString>)

# One set in one target, made with the options of the files that use it,
# through the functions that give them those options (cmake/modules.cmake).
# Libraries are compiled position-independent (-fPIC) and programs as
# position-independent executables (-fPIE); the compiler refuses a set made
# the other way, so each kind has its own. The programs' sets serve the test
# programs.
function(_ecf_pch_set name kind)
  add_library(${name} OBJECT ${PROJECT_SOURCE_DIR}/cmake/precompile.cpp)
  ecf_compile_options(${name})
  target_precompile_headers(${name} PRIVATE ${ARGN})
  if(kind STREQUAL "program")
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(${name} PRIVATE ${CMAKE_CXX_COMPILE_OPTIONS_PIE})
    ecf_test_options(${name})
  endif()
  target_compile_options(${name} PRIVATE -Werror=invalid-pch)
  set_property(TARGET ${name} PROPERTY ECF_PCH_SET self)
endfunction()

if(ECF_PCH)
  _ecf_pch_set(ecf_pch_lib library ${ECF_PCH_STD})
  _ecf_pch_set(ecf_pch_tests program ${ECF_PCH_STD} ${ECF_PCH_GTEST})
  _ecf_pch_set(ecf_pch_window_tests program ${ECF_PCH_STD} ${ECF_PCH_GTEST})
  _ecf_pch_set(ecf_pch_qt library ${ECF_PCH_STD} ${ECF_PCH_QT})
  # The definitions and options the users of each set get from these
  # libraries (Qt's include -fPIC, even in a program).
  target_link_libraries(ecf_pch_tests PRIVATE GTest::gtest)
  target_link_libraries(ecf_pch_window_tests PRIVATE GTest::gtest Qt6::Widgets)
  target_link_libraries(ecf_pch_qt PRIVATE Qt6::Widgets)
endif()

# The sets, by the targets they serve. Every target that compiles names its
# set where it is declared (ecf_target, ecf_add_test); "none" is named too:
#   lib           libraries (what ecf_target gives a library by default)
#   qt            the window layer's libraries, which compile with Qt
#   tests         test programs (what ecf_add_test gives by default)
#   window_tests  test programs that compile with Qt (through vcl_gtest_main):
#                 the test set, made with Qt's options
#   qt-tests      the window layer's own tests, whose files include Qt and
#                 GoogleTest: made in the target itself, not shared
#   none          programs of one file: nothing to share
set(ECF_PCH_SETS lib qt tests window_tests qt-tests none)

# ecf_precompile(<target> <set>): names the set <target> compiles with, once.
# The sets are given out by CMake itself at the end of the configuration,
# when every target is declared: a test program names its set after
# ecf_target, and a target that names none can only be told then.
function(ecf_precompile tgt set)
  if(NOT set IN_LIST ECF_PCH_SETS)
    message(FATAL_ERROR "${tgt}: no precompiled-header set \"${set}\" (the sets: ${ECF_PCH_SETS})")
  endif()
  get_target_property(named ${tgt} ECF_PCH_SET)
  if(named)
    message(FATAL_ERROR "${tgt}: its precompiled-header set is named twice (${named}, then ${set})")
  endif()
  set_property(TARGET ${tgt} PROPERTY ECF_PCH_SET ${set})
endfunction()

function(_ecf_targets_in dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    _ecf_targets_in(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Every target that compiles gets the set it named. With ECF_PCH or without,
# one that named none stops the configuration: no target goes without a set
# by accident.
function(_ecf_precompile_all)
  # Last of all: after any other call deferred to the end of the top folder,
  # so that no target can come after it.
  cmake_language(DEFER GET_CALL_IDS pending)
  if(pending)
    cmake_language(DEFER CALL _ecf_precompile_all)
    return()
  endif()
  _ecf_targets_in(${PROJECT_SOURCE_DIR} targets)
  foreach(tgt ${targets})
    get_target_property(type ${tgt} TYPE)
    get_target_property(pch ${tgt} ECF_PCH_SET)
    if(type MATCHES "^(INTERFACE_LIBRARY|UTILITY)$" OR pch STREQUAL "self")
      # Nothing compiled, or a set's own target.
    elseif(NOT pch)
      get_target_property(dir ${tgt} SOURCE_DIR)
      message(SEND_ERROR "${tgt} (${type}, ${dir}) names no precompiled-header set: "
        "declare it with ecf_target(${tgt} PCH <set>), or ecf_add_test for a test program "
        "(the sets, none included, are listed in cmake/precompile.cmake)")
    elseif(ECF_PCH AND NOT pch STREQUAL "none")
      if(pch STREQUAL "qt-tests")
        target_precompile_headers(${tgt} PRIVATE ${ECF_PCH_STD} ${ECF_PCH_GTEST} ${ECF_PCH_QT})
      else()
        target_precompile_headers(${tgt} REUSE_FROM ecf_pch_${pch})
      endif()
      target_compile_options(${tgt} PRIVATE -Werror=invalid-pch)
    endif()
  endforeach()
endfunction()

cmake_language(DEFER CALL _ecf_precompile_all)
