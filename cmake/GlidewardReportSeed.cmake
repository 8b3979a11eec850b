# Salt of the report integrity hash (GW_REPORT_SEED). Chosen once: changing it
# breaks the hash of every stored report, which could then never be saved
# again, so it is a build setting and never edited in code. The build refuses
# any value that is not four decimal digits.
set(GW_REPORT_SEED "4711" CACHE STRING "Report hash salt: exactly four decimal digits")
if(NOT GW_REPORT_SEED MATCHES "^[0-9][0-9][0-9][0-9]$")
  message(FATAL_ERROR "GW_REPORT_SEED must be four decimal digits, got '${GW_REPORT_SEED}'")
endif()
