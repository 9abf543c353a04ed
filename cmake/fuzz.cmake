# libFuzzer targets (-DKELVORA_FUZZ=ON, clang only). Each target compiles its own instrumented
# copy of the module sources it needs, so the module libraries, and the programs and tests linked
# with them, stay as every other build has them.
include(${CMAKE_CURRENT_LIST_DIR}/module_sources.cmake)

if(KELVORA_FUZZ AND NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "KELVORA_FUZZ needs clang: -DCMAKE_CXX_COMPILER=clang++")
endif()
if(KELVORA_FUZZ)
  add_custom_target(fuzz_targets)
endif()

# kelvora_fuzz_target(NAME SOURCE MODULE...): the fuzz program NAME from SOURCE, over the
# sources of the module libraries MODULE... and of every module they depend on (other libraries
# they use are linked as they are), seeing their include trees and testing/, all built with
# the fuzzer's coverage and AddressSanitizer and UndefinedBehaviorSanitizer. Does nothing unless
# KELVORA_FUZZ is on.
function(kelvora_fuzz_target name source)
  if(NOT KELVORA_FUZZ)
    return()
  endif()
  kelvora_module_sources(modules ${ARGN})

  set(instrument -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
  add_executable(${name} ${source} ${modules_SOURCES})
  target_include_directories(${name} PRIVATE ${modules_INCLUDES})
  target_compile_definitions(${name} PRIVATE ${modules_DEFINITIONS})
  kelvora_include_tree(${name} ${name} PRIVATE testing)
  target_compile_options(${name} PRIVATE ${instrument})
  target_link_options(${name} PRIVATE ${instrument})
  target_link_libraries(${name} PRIVATE ${modules_LIBRARIES})
  add_dependencies(fuzz_targets ${name})
  set_property(GLOBAL APPEND PROPERTY KELVORA_FUZZ_TARGETS ${name})
endfunction()

# Writes fuzz_targets.txt into the build folder, the path of every fuzz program a line, for
# scripts/fuzz.
function(kelvora_fuzz_target_list)
  if(NOT KELVORA_FUZZ)
    return()
  endif()
  get_property(targets GLOBAL PROPERTY KELVORA_FUZZ_TARGETS)
  set(lines)
  foreach(target ${targets})
    string(APPEND lines "$<TARGET_FILE:${target}>\n")
  endforeach()
  file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/fuzz_targets.txt CONTENT "${lines}")
endfunction()
