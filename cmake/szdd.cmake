# Makes the compressed (SZDD) form of one file with mscompress: cmake -DINPUT=<file>
# -DOUTPUT=<file_> -DWORK=<scratch folder> -DMSCOMPRESS=<tool> -P szdd.cmake
# mscompress writes <name>_ beside its input; the input is copied into the scratch folder first,
# so that nothing lands beside the original. Inputs under 16 bytes are refused: mscompress
# encodes them wrongly.
foreach(var INPUT OUTPUT WORK MSCOMPRESS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "szdd.cmake: ${var} is not set")
  endif()
endforeach()
file(SIZE "${INPUT}" size)
if(size LESS 16)
  message(FATAL_ERROR "szdd.cmake: ${INPUT} has ${size} bytes; mscompress needs 16 or more")
endif()
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(COPY_FILE "${INPUT}" "${WORK}/file")
execute_process(COMMAND "${MSCOMPRESS}" file WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT EXISTS "${WORK}/file_")
  message(FATAL_ERROR "szdd.cmake: mscompress failed on ${INPUT} (${result})")
endif()
# The output's folder may not exist yet in a fresh build tree (nothing orders this step after
# the others that write there).
get_filename_component(output_dir "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${output_dir}")
file(COPY_FILE "${WORK}/file_" "${OUTPUT}")
file(REMOVE_RECURSE "${WORK}")
