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

# One set in one target. Libraries are compiled position-independent (-fPIC)
# and programs as position-independent executables (-fPIE); the compiler
# refuses a set made the other way, so each kind has its own. The programs'
# sets serve the test programs, and are made with their options.
function(_ecf_pch_set name kind)
  add_library(${name} OBJECT ${PROJECT_SOURCE_DIR}/cmake/precompile.cpp)
  target_compile_options(${name} PRIVATE ${ECF_WARNINGS} ${ECF_CHARSET})
  target_precompile_headers(${name} PRIVATE ${ARGN})
  if(kind STREQUAL "program")
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(${name} PRIVATE ${CMAKE_CXX_COMPILE_OPTIONS_PIE} ${ECF_TEST_OPT})
  endif()
  target_compile_options(${name} PRIVATE -Werror=invalid-pch)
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

# ecf_precompile(<target> lib|tests|qt|qt-tests): the set <target> compiles
# with; a later call for the same target replaces an earlier one. The sets
# are given out by CMake at the end of the configuration (_ecf_precompile_all,
# deferred below), since CMake takes a target's set only once. A test program
# that links Qt gets the test set made as Qt wants; qt-tests (the window
# layer's own tests, which include Qt and GoogleTest) is made in the target
# itself.
function(ecf_precompile tgt kind)
  set_property(TARGET ${tgt} PROPERTY ECF_PCH_KIND ${kind})
  set_property(GLOBAL APPEND PROPERTY ECF_PCH_TARGETS ${tgt})
endfunction()

function(_ecf_precompile_all)
  # Last of all: after any other call deferred to the end of the top folder,
  # so that no target can come after it.
  cmake_language(DEFER GET_CALL_IDS pending)
  if(pending)
    cmake_language(DEFER CALL _ecf_precompile_all)
    return()
  endif()
  if(NOT ECF_PCH)
    return()
  endif()
  get_property(targets GLOBAL PROPERTY ECF_PCH_TARGETS)
  list(REMOVE_DUPLICATES targets)
  foreach(tgt ${targets})
    get_target_property(kind ${tgt} ECF_PCH_KIND)
    get_target_property(links ${tgt} LINK_LIBRARIES)
    if(kind STREQUAL "tests" AND links MATCHES "(^|;)(vcl_gtest_main|Qt6::[A-Za-z]+)(;|$)")
      set(kind window_tests)
    endif()
    if(kind STREQUAL "qt-tests")
      target_precompile_headers(${tgt} PRIVATE ${ECF_PCH_STD} ${ECF_PCH_GTEST} ${ECF_PCH_QT})
    else()
      target_precompile_headers(${tgt} REUSE_FROM ecf_pch_${kind})
    endif()
    target_compile_options(${tgt} PRIVATE -Werror=invalid-pch)
  endforeach()
endfunction()

cmake_language(DEFER CALL _ecf_precompile_all)
