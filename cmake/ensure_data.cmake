# Writes the demo data set into the resources folder when no data set is there yet.
if(NOT EXISTS "${RESOURCES}/book_item.pvt")
  execute_process(COMMAND "${DATA_TOOL}" demo --out "${RESOURCES}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "pothivan-data demo failed")
  endif()
endif()
