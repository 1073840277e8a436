# Shows that the ABI agreement check can fail: it compiles abi/LibraryAbiAgreement.cpp against
# copies of the two headers, first unchanged (it must compile), then with one difference planted
# on either side at a time (each must fail with the assertion that names it).
# -D: COMPILER, SOURCE_DIR (the project), WORK (a scratch folder)
set(check "${SOURCE_DIR}/platform/nnx/abi/LibraryAbiAgreement.cpp")
set(lib_header "${SOURCE_DIR}/src/nnrt/NNRuntimeTypes.h")
set(host_header "${SOURCE_DIR}/platform/nnx/include/nnx/NnxRuntime.h")

# compile(SIDE FROM TO EXPECT): SIDE lib or host gets FROM replaced by TO (nothing when FROM is
# empty); EXPECT is "" for a clean compile, else text the compiler's output must hold.
function(compile side from to expect)
  file(REMOVE_RECURSE "${WORK}")
  file(MAKE_DIRECTORY "${WORK}/lib/nnrt" "${WORK}/host/nnx")
  file(READ "${lib_header}" lib_text)
  file(READ "${host_header}" host_text)
  if(NOT from STREQUAL "")
    set(text "${${side}_text}")
    string(FIND "${text}" "${from}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "the ${side} header no longer holds '${from}': update this proof")
    endif()
    string(REPLACE "${from}" "${to}" ${side}_text "${text}")
  endif()
  file(WRITE "${WORK}/lib/nnrt/NNRuntimeTypes.h" "${lib_text}")
  file(WRITE "${WORK}/host/nnx/NnxRuntime.h" "${host_text}")
  execute_process(COMMAND "${COMPILER}" -std=c++17 -fsyntax-only "-I${WORK}/lib" "-I${WORK}/host" "${check}"
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(expect STREQUAL "")
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "the unchanged headers do not pass the check:\n${out}")
    endif()
    return()
  endif()
  string(FIND "${out}" "${expect}" found)
  if(result EQUAL 0 OR found EQUAL -1)
    message(FATAL_ERROR "'${from}' -> '${to}' in the ${side} header was not caught as '${expect}':\n${out}")
  endif()
  message(STATUS "caught: ${side} '${from}' -> '${to}'")
endfunction()

compile(lib "" "" "")
compile(host "NN_IMAGE_LUMA = 2," "NN_IMAGE_LUMA = 3," "luma")
compile(host "int32_t cropWidth;" "uint32_t cropWidth;" "NNAippBatchPara.inputW type")
compile(lib "uint32_t option32;" "uint16_t option32;" "NNModelFileDesc.option32")
compile(host "NNX_EXPORT void* NNTensorBufferGetData(const NNTensorBuffer* tensor);"
        "NNX_EXPORT void* NNTensorBufferGetData(NNTensorBuffer* tensor);" "NNTensorBufferGetData")
compile(lib "enum NNErrorCode : int32_t" "enum NNErrorCode : int64_t" "NNErrorCode width")
