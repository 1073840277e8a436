# Shows that the log macro's compile-time checks hold: each snippet below must fail to compile,
# naming its reason, and the sound one must compile. A check that let its fault through would
# otherwise go unnoticed until a device log line came out wrong.
# -D: CXX (the compiler), SOURCE_DIR (the project folder), WORK_DIR (a scratch folder)
cmake_minimum_required(VERSION 3.20)

file(MAKE_DIRECTORY "${WORK_DIR}")

# expect: PASS, or a text the compiler's message must hold
function(try_snippet name expect body)
  set(source "${WORK_DIR}/${name}.cpp")
  file(WRITE "${source}" "#include \"base/KorvelLog.h\"\nvoid Logs(unsigned value, const char* text) {\n${body}\n}\n")
  execute_process(COMMAND "${CXX}" -std=c++17 -fsyntax-only -Wformat -Werror=format
                          "-I${SOURCE_DIR}/src" "-I${SOURCE_DIR}/platform/hilog/include" "${source}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expect STREQUAL "PASS")
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "${name}: a sound call did not compile:\n${err}")
    endif()
  elseif(rc EQUAL 0)
    message(FATAL_ERROR "${name}: compiled, but must be refused")
  else()
    string(FIND "${err}" "${expect}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${name}: refused without naming \"${expect}\":\n${err}")
    endif()
  endif()
  message("${name}: as expected")
endfunction()

try_snippet(sound PASS [[
  KORVEL_LOG(LOG_INFO, ai, "value %u\n", value);
  KORVEL_LOG(LOG_ERROR, create, "ERROR: %s(), line:%d, %s\n", KORVEL_HERE, text);
  KORVEL_LOG(LOG_ERROR, ai, "ERROR: %s(), line = %d, failed\n", KORVEL_HERE);
  KORVEL_LOG_AS("KorvelCreate", LOG_WARN, untagged, "WARNING: %s(), line:%d, %u\n", KORVEL_HERE, value);
  KORVEL_LOG_AS("KorvelCreate", LOG_INFO, bare, "done\n");
]])
try_snippet(misspelt_category "KORVEL_LOG_TAG_aii" [[
  KORVEL_LOG(LOG_INFO, aii, "value %u\n", value);
]])
try_snippet(misspelt_category_named "KORVEL_LOG_TAG_Create" [[
  KORVEL_LOG_AS("KorvelCreate", LOG_INFO, Create, "value %u\n", value);
]])
try_snippet(repeat_without_here "takes KORVEL_HERE first" [[
  KORVEL_LOG(LOG_ERROR, create, "ERROR: %s(), line:%d, %u\n", text, 3, value);
]])
try_snippet(here_without_repeat "takes KORVEL_HERE first" [[
  KORVEL_LOG(LOG_ERROR, create, "ERROR: %s %d, %u\n", KORVEL_HERE, value);
]])
try_snippet(here_outside_a_log_call "korvelLogFunction" [[
  (void)KORVEL_HERE;
]])
try_snippet(argument_of_the_wrong_type "-Werror=format" [[
  KORVEL_LOG(LOG_INFO, ai, "value %u\n", text);
]])
