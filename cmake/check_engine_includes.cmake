# Fails when a file of the engine folder FOLDER includes a project header from
# a folder outside ALLOWED (comma separated): the engine's dependencies point
# down, from sim/ to doppler/ to model/ to base/, never up or sideways.
# Standard headers (<...>) are the engine's only other includes.
#
#   cmake -DFOLDER=doppler -DALLOWED=doppler,model,base -DSTAMP=<file> -P check_engine_includes.cmake -- <file>...

cmake_minimum_required(VERSION 3.25)

string(REPLACE "," ";" allowed "${ALLOWED}")
set(faults "")
math(EXPR last "${CMAKE_ARGC} - 1")
set(files "")
set(after_separator FALSE)
foreach(i RANGE 1 ${last})
  if(after_separator)
    list(APPEND files "${CMAKE_ARGV${i}}")
  elseif(CMAKE_ARGV${i} STREQUAL "--")
    set(after_separator TRUE)
  endif()
endforeach()

foreach(file IN LISTS files)
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" header "${line}")
    if(header MATCHES "^([A-Za-z0-9_]+)/")
      set(used ${CMAKE_MATCH_1})
    else()
      set(used "")
    endif()
    if(NOT used IN_LIST allowed)
      get_filename_component(name "${file}" NAME)
      if(used STREQUAL "")
        string(APPEND faults "  ${FOLDER}/${name}: \"${header}\" names no engine folder\n")
      else()
        string(APPEND faults "  ${FOLDER}/${name}: \"${header}\" is in ${used}/, which ${FOLDER}/ may not use\n")
      endif()
    endif()
  endforeach()
endforeach()

if(NOT faults STREQUAL "")
  message(FATAL_ERROR "Wrong include in the engine (${FOLDER}/ may use ${ALLOWED}; "
                      "see src/engine/CMakeLists.txt):\n${faults}")
endif()
file(TOUCH "${STAMP}")
