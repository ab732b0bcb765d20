# The catalogue test: loads the built game/veltrano.dat and checks every object
# against the asset catalogue (tools/assetgen/catalogue.cpp).
add_executable(asset_catalogue_test ${CMAKE_CURRENT_LIST_DIR}/asset_catalogue_test.cpp)
target_link_libraries(asset_catalogue_test PRIVATE veltrano_catalogue veltrano_core GTest::gtest_main PkgConfig::ALLEGRO)
target_include_directories(asset_catalogue_test PRIVATE ${PROJECT_SOURCE_DIR}/src)
add_dependencies(asset_catalogue_test game_assets)
# NO_PRETTY_VALUES: the per-object tests are named by the object alone, not
# followed by a dump of their parameter.
gtest_discover_tests(asset_catalogue_test TEST_PREFIX "assets." WORKING_DIRECTORY ${GAME_DIR}
                     DISCOVERY_TIMEOUT 30 NO_PRETTY_VALUES PROPERTIES LABELS headless)
