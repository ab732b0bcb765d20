# Tests of the audio generator: they run the real audiogen on the real sources
# in assets/audio and read back what it wrote.
if(NOT TARGET audiogen)
  add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/../tools/audiogen ${CMAKE_BINARY_DIR}/audiogen)
endif()
if(NOT TARGET GTest::gtest_main)
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)

get_filename_component(AUDIOGEN_TEST_SOURCES "${CMAKE_CURRENT_LIST_DIR}/../assets/audio" ABSOLUTE)
add_executable(audiogen_test ${CMAKE_CURRENT_LIST_DIR}/audiogen_test.cpp)
target_link_libraries(audiogen_test PRIVATE GTest::gtest_main)
target_compile_definitions(audiogen_test PRIVATE
  AUDIOGEN_EXE="$<TARGET_FILE:audiogen>"
  AUDIO_SOURCE_DIR="${AUDIOGEN_TEST_SOURCES}")
add_dependencies(audiogen_test audiogen)
gtest_discover_tests(audiogen_test TEST_PREFIX "audio." DISCOVERY_TIMEOUT 30 PROPERTIES LABELS headless)
