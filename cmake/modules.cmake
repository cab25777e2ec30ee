# bc_module(NAME SOURCES ... [DEPS ...]): one static library per module, include paths rooted at src/.
function(bc_module name)
  cmake_parse_arguments(M "" "" "SOURCES;DEPS;PUBLIC_DEPS" ${ARGN})
  add_library(${name} STATIC ${M_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE bc_warnings ${M_DEPS} PUBLIC ${M_PUBLIC_DEPS})
endfunction()

# bc_test(NAME SOURCES ... [LIBS ...] [LABELS ...] [ENVIRONMENT VAR=VALUE ...]): a GoogleTest
# executable registered with CTest.
function(bc_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE bc_warnings ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    BC_TEST_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures"
    BC_ASSET_DIR="${BC_ASSET_DIR}"
    BC_GENERATED_DIR="${BC_GENERATED_DIR}"
    BC_BINARY_DIR="${CMAKE_BINARY_DIR}")
  include(GoogleTest)
  if(T_ENVIRONMENT)  # an empty LABELS would swallow the key after it
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "${T_ENVIRONMENT}")
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()
