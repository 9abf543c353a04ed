# One library per folder: every .cpp except tests (*_test.cpp), fuzz targets
# (*_fuzz.cpp) and program entry points (*_main.cpp). The folder's unit tests
# become one GoogleTest executable registered with ctest; they may use the
# shared test helpers of testing/.
function(kelvora_module name)
  cmake_parse_arguments(MOD "" "" "DEPENDS;TEST_DEPENDS" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY KELVORA_MODULES kelvora_${name})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  list(FILTER sources EXCLUDE REGEX "(_test|_fuzz|_main)\\.cpp$")
  if(sources)
    add_library(kelvora_${name} STATIC ${sources})
    target_include_directories(kelvora_${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(kelvora_${name} PUBLIC ${MOD_DEPENDS})
  else()
    add_library(kelvora_${name} INTERFACE)
    target_include_directories(kelvora_${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(kelvora_${name} INTERFACE ${MOD_DEPENDS})
  endif()
  if(KELVORA_GTEST_TESTS AND tests)
    add_executable(${name}_tests ${tests})
    target_link_libraries(${name}_tests PRIVATE kelvora_${name} kelvora_testing ${MOD_TEST_DEPENDS}
                          GTest::gtest_main GTest::gmock)
    target_compile_definitions(${name}_tests PRIVATE
      KELVORA_BINARY_DIR="${PROJECT_BINARY_DIR}"
      KELVORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 60
                         PROPERTIES LABELS unit)
  endif()
endfunction()
