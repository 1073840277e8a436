# Lists the defined dynamic symbols of a built library and fails on any the library does not mean
# to export: only the three C entry points, the global peak remover and names of the namespace
# KorvelSpace itself (no std:: template instances over its types, no typeinfo of std types). The
# test-only entry points appear in the tests' copy only.
# -D: NM, LIBRARY, TEST_COPY (ON for libKorvelTestRoot.so)

set(own_name "^(KorvelCreate|KorvelProcess|KorvelDestroy|_ZNK?11KorvelSpace.*|_ZT[ISV]N11KorvelSpace.*|_Z[0-9]+Depeak.*)$")
set(test_only_names "KorvelSpace::KorvelCreateWith(" "KorvelSpace::UYUV10BitTo8bitYUVReference("
                    "KorvelSpace::UYUV10BitTo8bitYReference(")
# Exported by their own names, templates included: a change of the patterns must keep them.
set(required_names "KorvelCreate" "KorvelProcess" "KorvelDestroy" "DepeakLtm(float*, unsigned int)"
                   "void KorvelSpace::AssignOutput<unsigned int, 65u>(" "void KorvelSpace::SmoothLtm<65u>("
                   "KorvelSpace::Korvel::Process(" "typeinfo for KorvelSpace::AiTmcInterface")

function(list_symbols out)
  execute_process(COMMAND "${NM}" -D --defined-only --no-sort --format=posix ${ARGN} "${LIBRARY}"
                  RESULT_VARIABLE result OUTPUT_VARIABLE text ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${LIBRARY}: ${err}")
  endif()
  string(REGEX REPLACE "\n$" "" text "${text}")
  string(REPLACE ";" "\\;" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

list_symbols(mangled_lines)
list_symbols(demangled_lines --demangle)
list(LENGTH mangled_lines count)
if(count EQUAL 0)
  message(FATAL_ERROR "${LIBRARY} exports nothing")
endif()

set(unexpected "")
set(demangled_names "")
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  list(GET mangled_lines ${i} mangled_line)
  list(GET demangled_lines ${i} demangled_line)
  # posix format: name, type, value, size; a demangled name may hold spaces, its type letter ends it
  string(REGEX REPLACE " [A-Za-z] [0-9a-f]+( [0-9a-f]+)?$" "" mangled "${mangled_line}")
  string(REGEX REPLACE " [A-Za-z] [0-9a-f]+( [0-9a-f]+)?$" "" demangled "${demangled_line}")
  string(APPEND demangled_names "${demangled}\n")
  if(NOT mangled MATCHES "${own_name}")
    string(APPEND unexpected "  ${demangled}\n")
    continue()
  endif()
  if(NOT TEST_COPY)
    foreach(test_only IN LISTS test_only_names)
      string(FIND "${demangled}" "${test_only}" at)
      if(at EQUAL 0)
        string(APPEND unexpected "  ${demangled} (test-only)\n")
      endif()
    endforeach()
  endif()
endforeach()

set(missing "")
foreach(required IN LISTS required_names)
  string(FIND "${demangled_names}" "\n${required}" at)
  string(FIND "${demangled_names}" "${required}" at_start)
  if(at EQUAL -1 AND NOT at_start EQUAL 0)
    string(APPEND missing "  ${required}\n")
  endif()
endforeach()

if(NOT unexpected STREQUAL "" OR NOT missing STREQUAL "")
  message(FATAL_ERROR "${LIBRARY}:\nexported but not meant to be:\n${unexpected}\nmeant to be exported but missing:\n${missing}")
endif()
message("${LIBRARY}: ${count} dynamic symbols, all the library's own")
