# Runs the build's salt check for a table of values: four decimal digits pass,
# anything else stops the configuration. Without a value the default is 4711,
# the salt every stored report was signed with.
set(check ${GW_SOURCE_DIR}/cmake/GlidewardReportSeed.cmake)

function(expect_seed value accepted)
  execute_process(COMMAND ${CMAKE_COMMAND} "-DGW_REPORT_SEED=${value}" -P ${check}
                  RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE error)
  if(accepted AND NOT result EQUAL 0)
    message(FATAL_ERROR "salt '${value}' refused: ${error}")
  elseif(NOT accepted AND result EQUAL 0)
    message(FATAL_ERROR "salt '${value}' accepted")
  elseif(NOT accepted AND NOT error MATCHES "GW_REPORT_SEED must be four decimal digits")
    message(FATAL_ERROR "salt '${value}' refused without the reason: ${error}")
  endif()
endfunction()

foreach(value 4711 0000 9999 0042)
  expect_seed("${value}" TRUE)
endforeach()
foreach(value "" 471 47111 12a4 "-123" "+123" " 4711" "47.1" "4711\n" "０１２３")
  expect_seed("${value}" FALSE)
endforeach()

include(${check})
if(NOT GW_REPORT_SEED STREQUAL "4711")
  message(FATAL_ERROR "the default salt is ${GW_REPORT_SEED}, not 4711: stored reports would stop verifying")
endif()
