# The game's rules as tables, one row per value: added to the campaign's and
# the duel's scenario executables, which already hold their rigs.
target_sources(campaign_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/campaign_rules_test.cpp)
target_sources(duel_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/duel_rules_test.cpp)
