# The targets of the layout. A folder of lib/ is one library, quill_<folder>; a folder
# of apps/ is one program and the library of its units, <program>_units, which the tests
# and benchmarks link. A target's include folder is its own folder only, and it links
# only what QUILL_USES_<folder> (in the top CMakeLists.txt) lets it use, so that an
# include across the rules fails to compile.

# Fails the configuration when folder AFOLDER's target links a library of this project
# that the map does not let it use.
function(quill_check_uses folder)
  foreach(used ${ARGN})
    if(used MATCHES "^quill_(.+)$" AND NOT used STREQUAL "quill_version")
      if(NOT CMAKE_MATCH_1 IN_LIST QUILL_USES_${folder})
        message(FATAL_ERROR "${folder} may not use ${CMAKE_MATCH_1} (see QUILL_USES_${folder})")
      endif()
    endif()
  endforeach()
endfunction()

# quill_library(NAME SOURCES ... USES ... [PRIVATE ...]): the library quill_NAME of the
# folder lib/NAME; USES are the libraries its headers need, PRIVATE those only its
# sources need.
function(quill_library name)
  cmake_parse_arguments(L "" "" "SOURCES;USES;PRIVATE" ${ARGN})
  quill_check_uses(${name} ${L_USES} ${L_PRIVATE})
  add_library(quill_${name} STATIC ${L_SOURCES})
  target_include_directories(quill_${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(quill_${name} PUBLIC ${L_USES} PRIVATE ${L_PRIVATE} quill_warnings)
endfunction()

# quill_program(NAME MAIN SOURCES ... USES ...): the units of apps/NAME as NAME_units and
# the program NAME from its MAIN source.
function(quill_program name main)
  cmake_parse_arguments(P "" "" "SOURCES;USES;PRIVATE" ${ARGN})
  quill_check_uses(${name} ${P_USES} ${P_PRIVATE})
  add_library(${name}_units STATIC ${P_SOURCES})
  target_include_directories(${name}_units PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name}_units PUBLIC ${P_USES} PRIVATE ${P_PRIVATE} quill_warnings)
  add_executable(${name} ${main})
  target_link_libraries(${name} PRIVATE ${name}_units quill_warnings)
endfunction()
