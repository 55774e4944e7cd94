# The test sanitizer_defaults: every program of the sanitizer build defines
# the four default functions where the sanitizer runtime looks them up (its
# dynamic symbol table), and its leak suppressions are exactly the entries of
# its kind. MANIFEST: sanitize_programs.cmake, written by sanitize.cmake with
# every program of the build; NM: the nm program.
include(${MANIFEST})
if(NOT programs)
  message(FATAL_ERROR "${MANIFEST} lists no program")
endif()
set(faults "")
foreach(p ${programs})
  execute_process(COMMAND ${NM} -D --defined-only ${path_${p}}
                  OUTPUT_VARIABLE symbols ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    string(APPEND faults "${p}: nm failed: ${err}\n")
    continue()
  endif()
  foreach(fn __asan_default_options __ubsan_default_options __lsan_default_options __lsan_default_suppressions)
    if(NOT symbols MATCHES " T ${fn}\n")
      string(APPEND faults "${p} does not define ${fn}\n")
    endif()
  endforeach()
  # The suppressions are one text in the program; its lines are strings here.
  file(STRINGS ${path_${p}} carried REGEX "^leak:")
  set(wanted ${entries_${p}})
  list(SORT carried)
  list(SORT wanted)
  if(NOT "${carried}" STREQUAL "${wanted}")
    string(APPEND faults "${p} carries the suppressions [${carried}], not [${wanted}]\n")
  endif()
endforeach()
if(faults)
  message(FATAL_ERROR "Programs without their sanitizer defaults:\n${faults}")
endif()
