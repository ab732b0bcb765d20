# The soak: the real game headless under seeded random input, checking the
# game's rules at every frame (tests/soak/). A short run is part of the tests
# (also in the sanitizer build); longer ones by hand: soak --frames 1000000.
add_executable(soak soak/soak_main.cpp soak/soak_tables.cpp)
target_link_libraries(soak PRIVATE duel_stage)
target_include_directories(soak PRIVATE ${CMAKE_CURRENT_LIST_DIR})
if(TARGET game_assets)
  add_dependencies(soak game_assets)
endif()
# A fixed seed, so that a failure in CI replays as printed.
add_test(NAME soak.short COMMAND soak --seed 1 --frames 60000)
set_tests_properties(soak.short PROPERTIES LABELS headless TIMEOUT 300)
