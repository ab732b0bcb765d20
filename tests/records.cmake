# Whole runs against reference records and pictures in tests/references:
# the campaign on each difficulty, a lost mission and duel matches, headless.
# VELTRANO_REWRITE_REFERENCES=1 build/tests/records_tests rewrites them.

find_package(PNG REQUIRED)
# The recorder and the reference pictures: they run in every frame of a record.
add_library(records_recorder STATIC
  ${CMAKE_CURRENT_LIST_DIR}/record_format.cpp
  ${CMAKE_CURRENT_LIST_DIR}/reference_picture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/records_run.cpp)
target_link_libraries(records_recorder PUBLIC campaign_pilot PNG::PNG)
target_compile_definitions(records_recorder PRIVATE
  VELTRANO_REFERENCES_DIR="${CMAKE_CURRENT_LIST_DIR}/references"
  VELTRANO_FAILURES_DIR="${CMAKE_CURRENT_BINARY_DIR}/records-failures")
add_executable(records_tests
  ${CMAKE_CURRENT_LIST_DIR}/records_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/record_format_test.cpp)
target_link_libraries(records_tests PRIVATE records_recorder duel_pilot GTest::gtest_main)
gtest_discover_tests(records_tests TEST_PREFIX "records." DISCOVERY_TIMEOUT 30
                     PROPERTIES LABELS headless TIMEOUT 120)
if(TARGET game_assets)
  add_dependencies(records_tests game_assets)
endif()
