# The build-info generator: the commit of the project's own checkout, "unknown" outside one (also
# when the sources sit inside some other repository), and the header left untouched while its text
# stays the same, so that a build without a new commit recompiles nothing.
# -D: GIT, GENERATOR, TEMPLATE, WORK
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT result EQUAL 0)
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "failed (${result}): ${command}\n${out}${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

function(generate source output)
  run("${CMAKE_COMMAND}" "-DSOURCE_DIR=${source}" "-DGIT=${GIT}" -DVERSION=7.3 "-DTEMPLATE=${TEMPLATE}"
      "-DOUTPUT=${output}" -P "${GENERATOR}")
endfunction()

function(expect_commit header expected)
  file(READ "${header}" text)
  if(NOT text MATCHES "#define KORVEL_COMMIT_TEXT \"${expected}\"" OR NOT text MATCHES "KORVEL_VERSION_TEXT \"7\\.3\"")
    message(FATAL_ERROR "${header}: expected version 7.3 and commit ${expected}:\n${text}")
  endif()
endfunction()

file(REMOVE_RECURSE "${WORK}")
set(repo "${WORK}/repo")
file(MAKE_DIRECTORY "${repo}/vendored")
set(git_identity -c user.name=korvel -c user.email=korvel@localhost -c commit.gpgsign=false)
run("${GIT}" -C "${repo}" init -q)
file(WRITE "${repo}/file.txt" "one")
run("${GIT}" -C "${repo}" add file.txt)
run("${GIT}" -C "${repo}" ${git_identity} commit -q -m one)
run("${GIT}" -C "${repo}" rev-parse HEAD)
set(first "${run_output}")

generate("${repo}" "${WORK}/checkout.h")
expect_commit("${WORK}/checkout.h" "${first}")
file(TIMESTAMP "${WORK}/checkout.h" before "%s")
# Old enough that a rewrite would show in the timestamp.
run(touch -d "2001-01-01" "${WORK}/checkout.h")
file(TIMESTAMP "${WORK}/checkout.h" before "%s")
generate("${repo}" "${WORK}/checkout.h")
file(TIMESTAMP "${WORK}/checkout.h" after "%s")
if(NOT before STREQUAL after)
  message(FATAL_ERROR "an unchanged commit rewrote the header")
endif()

file(WRITE "${repo}/file.txt" "two")
run("${GIT}" -C "${repo}" ${git_identity} commit -q -a -m two)
run("${GIT}" -C "${repo}" rev-parse HEAD)
generate("${repo}" "${WORK}/checkout.h")
expect_commit("${WORK}/checkout.h" "${run_output}")

generate("${repo}/vendored" "${WORK}/inside-other.h")
expect_commit("${WORK}/inside-other.h" "unknown")
file(MAKE_DIRECTORY "${WORK}/plain")
generate("${WORK}/plain" "${WORK}/plain.h")
expect_commit("${WORK}/plain.h" "unknown")
set(GIT "")
generate("${repo}" "${WORK}/no-git.h")
expect_commit("${WORK}/no-git.h" "unknown")
