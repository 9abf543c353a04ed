# The layering rule, read from cmake/layers.txt: KELVORA_USES_<folder> lists the folders that
# folder's code may include from, besides its own.
set(KELVORA_LAYERS_FILE ${PROJECT_SOURCE_DIR}/cmake/layers.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KELVORA_LAYERS_FILE})
file(STRINGS ${KELVORA_LAYERS_FILE} layerLines REGEX "^[^#]")
set(KELVORA_LAYERED_FOLDERS)
foreach(line ${layerLines})
  if(NOT line MATCHES "^([a-z]+):([a-z ]*)$")
    message(FATAL_ERROR "${KELVORA_LAYERS_FILE}: not a line of the form 'folder: folders': ${line}")
  endif()
  set(folder ${CMAKE_MATCH_1})
  string(STRIP "${CMAKE_MATCH_2}" uses)
  string(REGEX REPLACE " +" ";" uses "${uses}")
  set(KELVORA_USES_${folder} "${uses}")
  list(APPEND KELVORA_LAYERED_FOLDERS ${folder})
endforeach()

# Each folder's include tree holds only the folders it may use, and a library links those
# folders' libraries, which bring their own trees: so the table must list, for each folder,
# everything the folders it uses may use.
foreach(folder ${KELVORA_LAYERED_FOLDERS})
  foreach(use ${KELVORA_USES_${folder}})
    if(NOT use IN_LIST KELVORA_LAYERED_FOLDERS)
      message(FATAL_ERROR "${KELVORA_LAYERS_FILE}: ${folder} uses ${use}, which has no line")
    endif()
    foreach(indirect ${KELVORA_USES_${use}})
      if(NOT indirect IN_LIST KELVORA_USES_${folder})
        message(FATAL_ERROR "${KELVORA_LAYERS_FILE}: ${folder} uses ${use}, which uses "
                            "${indirect}; list ${indirect} for ${folder} too")
      endif()
    endforeach()
  endforeach()
endforeach()

# kelvora_include_tree(TARGET TREE SCOPE FOLDER...): compiles TARGET against the folder
# include/TREE of the build tree, which holds a link to each source folder FOLDER and nothing
# else, so `#include "folder/header.h"` finds only those folders.
function(kelvora_include_tree target tree scope)
  set(root ${PROJECT_BINARY_DIR}/include/${tree})
  file(MAKE_DIRECTORY ${root})
  file(GLOB links LIST_DIRECTORIES true ${root}/*)
  foreach(link ${links})
    file(REMOVE ${link})
  endforeach()
  foreach(folder ${ARGN})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endforeach()
  target_include_directories(${target} ${scope} ${root})
endfunction()

# kelvora_unit_tests(NAME SOURCES FOLDERS LIBRARIES): the GoogleTest executable NAME from the
# list SOURCES, seeing the folders in the list FOLDERS and testing/, linked with LIBRARIES and
# registered with ctest.
function(kelvora_unit_tests name sources folders libraries)
  add_executable(${name} ${sources})
  kelvora_include_tree(${name} ${name} PRIVATE ${folders} testing)
  target_link_libraries(${name} PRIVATE ${libraries} GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    KELVORA_BINARY_DIR="${PROJECT_BINARY_DIR}"
    KELVORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS unit)
endfunction()

# kelvora_module(NAME [LIBRARIES lib...] [TEST_DEPENDS lib...]): one library per folder, of every
# .cpp except tests (*_test.cpp), fuzz targets (*_fuzz.cpp) and program entry points
# (*_main.cpp), linked with the libraries of the folders cmake/layers.txt lets it use and with
# LIBRARIES (those from outside the project). The folder's unit tests become one GoogleTest
# executable NAME_tests registered with ctest; they may also use the test helpers of testing/
# named in TEST_DEPENDS (kelvora_testing, the helpers over GoogleTest alone, always), each
# kelvora_testing_FOLDER only where the folder may use FOLDER.
function(kelvora_module name)
  cmake_parse_arguments(MOD "" "" "LIBRARIES;TEST_DEPENDS" ${ARGN})
  if(NOT name IN_LIST KELVORA_LAYERED_FOLDERS)
    message(FATAL_ERROR "${name}/ has no line in ${KELVORA_LAYERS_FILE}")
  endif()
  set_property(GLOBAL APPEND PROPERTY KELVORA_MODULES kelvora_${name})
  set(uses ${KELVORA_USES_${name}})
  list(TRANSFORM uses PREPEND kelvora_ OUTPUT_VARIABLE dependencies)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  list(FILTER sources EXCLUDE REGEX "(_test|_fuzz|_main)\\.cpp$")
  if(sources)
    add_library(kelvora_${name} STATIC ${sources})
    set(scope PUBLIC)
  else()
    add_library(kelvora_${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  kelvora_include_tree(kelvora_${name} ${name} ${scope} ${name} ${uses})
  target_link_libraries(kelvora_${name} ${scope} ${dependencies} ${MOD_LIBRARIES})
  foreach(helpers ${MOD_TEST_DEPENDS})
    if(helpers MATCHES "^kelvora_testing_(.+)$" AND NOT CMAKE_MATCH_1 IN_LIST uses
       AND NOT CMAKE_MATCH_1 STREQUAL name)
      message(FATAL_ERROR "${name}/'s tests may not link ${helpers}: the layering rule does not "
                          "let ${name} use ${CMAKE_MATCH_1}")
    endif()
  endforeach()
  if(KELVORA_GTEST_TESTS AND tests)
    kelvora_unit_tests(${name}_tests "${tests}" "${name};${uses}"
                       "kelvora_${name};kelvora_testing;${MOD_TEST_DEPENDS}")
  endif()
endfunction()
