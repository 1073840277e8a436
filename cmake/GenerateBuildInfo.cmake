# Writes the build-info header from TEMPLATE to OUTPUT, touching OUTPUT only when its text changes.
# -D: SOURCE_DIR, GIT (may be empty), VERSION, TEMPLATE, OUTPUT
set(KORVEL_COMMIT "unknown")
if(GIT)
  execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" rev-parse --verify -q HEAD RESULT_VARIABLE result
                  OUTPUT_VARIABLE commit ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  # Only a commit of this project's own checkout: a tarball unpacked inside another repository
  # must not take that repository's commit.
  execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" rev-parse --show-toplevel RESULT_VARIABLE top_result
                  OUTPUT_VARIABLE top ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(result EQUAL 0 AND top_result EQUAL 0 AND commit MATCHES "^[0-9a-f]+$")
    file(REAL_PATH "${top}" top)
    file(REAL_PATH "${SOURCE_DIR}" source)
    if(top STREQUAL source)
      set(KORVEL_COMMIT "${commit}")
    endif()
  endif()
endif()
set(KORVEL_VERSION "${VERSION}")
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
