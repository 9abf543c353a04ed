include(${CMAKE_CURRENT_LIST_DIR}/module_sources.cmake)

# kelvora_plain_program(TARGET NAME MAIN MODULE...): in a build with the sanitizers, the program
# NAME built again from MAIN and its own copy of the sources of MODULE... (and every module they
# depend on) without them, into plain/ of the build folder, as the target TARGET. Tests run it
# where a sanitizer's shadow memory cannot be: under RLIMIT_AS or RLIMIT_DATA. Sets
# TARGET_PATH to the program to run: that copy, or the program of the build itself (the target
# NAME) when the build has no sanitizers.
function(kelvora_plain_program target name main)
  if(NOT KELVORA_SANITIZE)
    set(${target}_PATH $<TARGET_FILE:${name}> PARENT_SCOPE)
    return()
  endif()
  kelvora_module_sources(modules ${ARGN})
  add_executable(${target} ${main} ${modules_SOURCES})
  target_include_directories(${target} PRIVATE ${modules_INCLUDES})
  target_compile_definitions(${target} PRIVATE ${modules_DEFINITIONS})
  target_link_libraries(${target} PRIVATE ${modules_LIBRARIES})
  foreach(property COMPILE_OPTIONS LINK_OPTIONS)
    get_target_property(options ${target} ${property})
    if(options)
      list(FILTER options EXCLUDE REGEX "^-fsanitize|^-fno-sanitize")
      set_property(TARGET ${target} PROPERTY ${property} ${options})
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${name}
                        RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/plain)
  set(${target}_PATH $<TARGET_FILE:${target}> PARENT_SCOPE)
endfunction()
