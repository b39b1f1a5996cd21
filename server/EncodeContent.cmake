# Encodes one text-format message with protoc; a missing required field fails the build.
get_filename_component(dir ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${dir})
execute_process(
  COMMAND ${PROTOC} --proto_path=${PROTO_ROOT} --encode=${MESSAGE}
    com/quorvinlabs/lobby2.proto com/quorvinlabs/chat.proto
  INPUT_FILE ${INPUT} OUTPUT_FILE ${OUTPUT}.tmp ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR errors MATCHES "missing required")
  file(REMOVE ${OUTPUT}.tmp)
  message(FATAL_ERROR "${INPUT}: ${errors}")
endif()
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
