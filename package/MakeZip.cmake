# cmake -DPLUGIN= -DPROFILE= -DREADME= -DLICENSES= -DSTAGE= -DZIP= -P MakeZip.cmake
# Lays out the fat plug-in folder in STAGE and zips it into ZIP, whose only
# top-level entry is Glideward/. LICENSES is "name=file|name=file|...".
file(REMOVE_RECURSE "${STAGE}")
set(folder "${STAGE}/Glideward")
file(MAKE_DIRECTORY "${folder}/lin_x64" "${folder}/licenses")
file(COPY_FILE "${PLUGIN}" "${folder}/lin_x64/Glideward.xpl")
file(COPY_FILE "${PROFILE}" "${folder}/default_profile.gwcfg")
file(COPY_FILE "${README}" "${folder}/ReadMe.txt")
string(REPLACE "|" ";" licenses "${LICENSES}")
foreach(entry IN LISTS licenses)
  if(entry MATCHES "^([^=]+)=(.+)$")
    file(COPY_FILE "${CMAKE_MATCH_2}" "${folder}/licenses/${CMAKE_MATCH_1}")
  endif()
endforeach()

file(REMOVE "${ZIP}.part")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar cf "${ZIP}.part" --format=zip Glideward
  WORKING_DIRECTORY "${STAGE}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "zipping ${folder} failed: ${status}")
endif()
file(RENAME "${ZIP}.part" "${ZIP}")
