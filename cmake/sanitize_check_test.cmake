# The test sanitizer_defaults_check: the check of sanitize_check.cmake run
# on build trees made here, outside the build folder (the real check would
# find these programs there): a program that carries no defaults fails it,
# listed or not, and so does one with its defaults that the manifest does not
# list; what lies under CMakeFiles/ and a shared library are not programs.
# CHECK: sanitize_check.cmake; CXX: the C++ compiler; NM: the nm program.
cmake_minimum_required(VERSION 3.22)

if(DEFINED ENV{TMPDIR} AND IS_DIRECTORY "$ENV{TMPDIR}")
  set(tmp "$ENV{TMPDIR}")
else()
  set(tmp /tmp)
endif()
string(RANDOM LENGTH 12 tag)
set(work "${tmp}/sanitize-check-${tag}")
file(MAKE_DIRECTORY "${work}/src")

# A program with the four defaults in its dynamic symbol table, one with
# none, and a shared library with none.
file(WRITE "${work}/src/with.cpp" [=[
extern "C" {
const char* __asan_default_options() { return ""; }
const char* __ubsan_default_options() { return ""; }
const char* __lsan_default_options() { return ""; }
const char* __lsan_default_suppressions() { return ""; }
}
int main() { return 0; }
]=])
file(WRITE "${work}/src/without.cpp" "int main() { return 0; }\n")
file(WRITE "${work}/src/lib.cpp" "int f() { return 1; }\n")
set(faults "")
foreach(build "with.cpp;-rdynamic;with" "without.cpp;;without" "lib.cpp;-shared;-fPIC;libx.so")
  list(POP_BACK build out)
  list(POP_FRONT build src)
  execute_process(COMMAND ${CXX} ${build} ${work}/src/${src} -o ${work}/src/${out}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE text ERROR_VARIABLE text)
  if(NOT rc EQUAL 0)
    file(REMOVE_RECURSE "${work}")
    message(FATAL_ERROR "${src} did not build: ${text}")
  endif()
endforeach()

# _ecf_case(<name> <files> <listed> <expected>): a tree holding files (each
# "source>place"), a manifest listing the places in listed, and the check's
# verdict: "pass", or the texts its failure must show, each a regular
# expression.
function(_ecf_case name files listed)
  set(tree "${work}/${name}")
  file(MAKE_DIRECTORY "${tree}")
  foreach(f ${files})
    string(REPLACE ">" ";" f "${f}")
    list(GET f 0 src)
    list(GET f 1 place)
    get_filename_component(dir "${tree}/${place}" DIRECTORY)
    file(MAKE_DIRECTORY "${dir}")
    file(COPY_FILE "${work}/src/${src}" "${tree}/${place}")
  endforeach()
  set(manifest "")
  foreach(place ${listed})
    string(MAKE_C_IDENTIFIER "${place}" p)
    string(APPEND manifest "list(APPEND programs ${p})\nset(path_${p} [[${tree}/${place}]])\nset(entries_${p} [[]])\n")
  endforeach()
  file(WRITE "${work}/${name}.cmake" "${manifest}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DTREE=${tree} -DMANIFEST=${work}/${name}.cmake -DNM=${NM} -P ${CHECK}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE text ERROR_VARIABLE text)
  if(ARGN STREQUAL "pass")
    if(NOT rc EQUAL 0)
      string(APPEND faults "${name}: the check failed:\n${text}\n")
    endif()
  elseif(rc EQUAL 0)
    string(APPEND faults "${name}: the check passed:\n${text}\n")
  else()
    # The check's message is wrapped and indented: compare it as one line.
    string(REGEX REPLACE "[ \n]+" " " flat "${text}")
    foreach(want ${ARGN})
      if(NOT flat MATCHES "${want}")
        string(APPEND faults "${name}: the failure does not say \"${want}\":\n${text}\n")
      endif()
    endforeach()
  endif()
  set(faults "${faults}" PARENT_SCOPE)
endfunction()

_ecf_case(listed_with_defaults "with>bin/good" "bin/good" pass)
_ecf_case(unlisted_without_defaults "with>bin/good;without>app/prog" "bin/good"
          "app/prog is a program that [^ ]+ does not list" "app/prog does not define __asan_default_options"
          "app/prog does not define __lsan_default_suppressions")
_ecf_case(listed_without_defaults "with>bin/good;without>app/prog" "bin/good;app/prog"
          "prog does not define __ubsan_default_options")
_ecf_case(unlisted_with_defaults "with>bin/good;with>app/other" "bin/good"
          "app/other is a program that [^ ]+ does not list")
_ecf_case(not_programs "with>bin/good;without>CMakeFiles/3.25/CompilerIdCXX/a.out;libx.so>lib/libx.so"
          "bin/good" pass)
_ecf_case(no_program "libx.so>lib/libx.so" "" "no program found under")

file(REMOVE_RECURSE "${work}")
if(faults)
  message(FATAL_ERROR "${faults}")
endif()
