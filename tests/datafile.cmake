# A damaged veltrano.dat: start-up on cut and altered copies of the built one
# (scenario), and a fuzz target for the check and load start-up does.

add_executable(datafile_tests ${CMAKE_CURRENT_LIST_DIR}/datafile_test.cpp)
target_link_libraries(datafile_tests PRIVATE veltrano_harness GTest::gtest_main)
# The tests repack the game's datafile with the dat tool (this machine's, also
# for a cross build: the datafile is the same on every machine).
find_program(DAT_EXECUTABLE dat REQUIRED)
target_compile_definitions(datafile_tests PRIVATE DAT_TOOL="${DAT_EXECUTABLE}")
gtest_discover_tests(datafile_tests TEST_PREFIX "scenario." DISCOVERY_TIMEOUT 30
                     PROPERTIES LABELS headless TIMEOUT 120)
if(TARGET game_assets)
  add_dependencies(datafile_tests game_assets)
endif()

if(VELTRANO_FUZZ)
  # The check is compiled into the target itself so that libFuzzer sees its branches.
  add_fuzz_target(fuzz_datafile
    ${CMAKE_CURRENT_LIST_DIR}/fuzz_datafile.cpp
    ${PROJECT_SOURCE_DIR}/src/shell/datafile_check.cpp
    ${PROJECT_SOURCE_DIR}/src/shell/asset_check.cpp)
  target_include_directories(fuzz_datafile PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(fuzz_datafile PRIVATE PkgConfig::ALLEGRO)

  # The starting corpus: small datafiles the game accepts, made afresh before each run.
  add_executable(datafile_seeds ${CMAKE_CURRENT_LIST_DIR}/datafile_seeds.cpp)
  target_link_libraries(datafile_seeds PRIVATE veltrano_core)
  add_dependencies(fuzz_datafile datafile_seeds)
  set(DATAFILE_CORPUS ${CMAKE_BINARY_DIR}/fuzz-corpus/datafile)
  add_test(NAME fuzz.datafile_seeds COMMAND datafile_seeds ${DATAFILE_CORPUS})
  set_tests_properties(fuzz.datafile_seeds PROPERTIES LABELS fuzz TIMEOUT 30 FIXTURES_SETUP datafile_corpus)

  # VELTRANO_FUZZ_SECONDS of fuzzing.
  add_test(NAME fuzz.datafile
           COMMAND fuzz_datafile -max_total_time=${VELTRANO_FUZZ_SECONDS} -max_len=8192 -artifact_prefix=${FUZZ_ARTIFACTS}/
                   ${DATAFILE_CORPUS})
  # Each run frees a few hundred small objects: a smaller quarantine for freed
  # memory keeps the pages warm and triples the runs a second.
  set_tests_properties(fuzz.datafile PROPERTIES LABELS fuzz TIMEOUT 120 FIXTURES_REQUIRED datafile_corpus
                       ENVIRONMENT ASAN_OPTIONS=quarantine_size_mb=16)
endif()
