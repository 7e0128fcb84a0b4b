# Fails unless the generator, run on this machine, writes the table that is checked in.
# -DGENERATOR=<sine_table> -DEXPECTED=<sin_cos_corrections.inc> -DOUTPUT=<scratch file>
execute_process(COMMAND ${GENERATOR} OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${GENERATOR} failed (${result})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT} ${EXPECTED}
                RESULT_VARIABLE different)
if(NOT different EQUAL 0)
  message(FATAL_ERROR "${EXPECTED} is not what this machine's x87 gives: see ${OUTPUT}, and "
                      "regenerate with ${GENERATOR} > ${EXPECTED}")
endif()
