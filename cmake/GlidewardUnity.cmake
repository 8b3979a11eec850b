# gw_unity_build(TARGET BATCH_SIZE): compiles TARGET's C++ files in units of
# BATCH_SIZE files (0: all in one), as CMake's UNITY_BUILD does, except that
# a unit includes each file by its path in the source tree
# ("ui/DebugWindow.cpp", found through the source tree's root on the
# target's include path) rather than by the clone's absolute path; a file
# made in the build tree is compiled on its own. A unit's text is then the
# same in every clone, and a clone at another path gets the compiler cache's
# results for it (ccache with CCACHE_BASEDIR, scripts/lib/common.sh). The
# units are written once the top folder's CMakeLists.txt has been read, when
# every folder has added its files; a unit's file changes only with its text.
function(gw_unity_build target batch)
  # A deferred call reads its arguments' variables when it runs: they are
  # written into it as they are now.
  cmake_language(EVAL CODE
    "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL gw_write_unity_units [[${target}]] ${batch})")
endfunction()

function(gw_write_unity_units target batch)
  get_target_property(sources ${target} SOURCES)
  get_target_property(target_dir ${target} SOURCE_DIR)
  set(files "")
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${target_dir} NORMALIZE)
    cmake_path(IS_PREFIX CMAKE_SOURCE_DIR ${source} NORMALIZE in_tree)
    if(in_tree)
      list(APPEND files ${source})
    endif()
  endforeach()
  set_source_files_properties(${files} DIRECTORY ${target_dir} PROPERTIES HEADER_FILE_ONLY ON)

  set(units "")
  set(text "")
  set(count 0)
  list(LENGTH files total)
  foreach(file IN LISTS files)
    cmake_path(RELATIVE_PATH file BASE_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE relative)
    string(APPEND text "#include \"${relative}\"\n")
    math(EXPR count "${count} + 1")
    set(full OFF)
    if(batch GREATER 0)
      math(EXPR rest "${count} % ${batch}")
      if(rest EQUAL 0)
        set(full ON)
      endif()
    endif()
    if(full OR count EQUAL total)
      list(LENGTH units number)
      set(unit ${CMAKE_BINARY_DIR}/unity/${target}_${number}.cpp)
      file(CONFIGURE OUTPUT ${unit} CONTENT "${text}")
      list(APPEND units ${unit})
      set(text "")
    endif()
  endforeach()
  target_sources(${target} PRIVATE ${units})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
endfunction()
