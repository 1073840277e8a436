# korvel_gn_root(COMPONENT_DIR STANDIN_DIR ROOT): lays out a GN source root at ROOT as an
# OpenHarmony tree would hold the component: //build is the template stand-in, the component sits
# at its bundle.json segment.destPath; then runs gn gen into ROOT/out. Sets KORVEL_GN_LABEL_DIR
# ("//" + destPath) in the caller.
function(korvel_gn_run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "failed (${result}): ${command}\n${out}${err}")
  endif()
  set(run_output "${out}${err}" PARENT_SCOPE)
endfunction()

function(korvel_gn_root component_dir standin_dir root)
  file(READ "${component_dir}/bundle.json" bundle)
  string(JSON dest_path GET "${bundle}" segment destPath)
  file(REMOVE_RECURSE "${root}")
  get_filename_component(dest_parent "${root}/${dest_path}" DIRECTORY)
  file(MAKE_DIRECTORY "${dest_parent}")
  file(CREATE_LINK "${standin_dir}/build" "${root}/build" SYMBOLIC)
  file(CREATE_LINK "${component_dir}" "${root}/${dest_path}" SYMBOLIC)
  file(WRITE "${root}/.gn" "buildconfig = \"//build/config/BUILDCONFIG.gn\"\nroot = \"//build:host_root\"\n")
  korvel_gn_run("${GN}" gen "--root=${root}" "${root}/out"
                "--args=host_bundle_json=\"//${dest_path}/bundle.json\" host_cc=\"${HOST_CC}\" host_cxx=\"${HOST_CXX}\"")
  set(KORVEL_GN_LABEL_DIR "//${dest_path}" PARENT_SCOPE)
endfunction()
