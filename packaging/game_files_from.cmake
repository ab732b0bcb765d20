# The game files taken ready made from a native build (VELTRANO_GAME_FILES_FROM):
# veltrano.dat, tbild.pcx and patches.dat into this build's game folder, the
# icons into icons/, under the target the game's own build makes them with.

set(from ${VELTRANO_GAME_FILES_FROM})
if(NOT EXISTS ${from}/game/veltrano.dat OR NOT EXISTS ${from}/icons/48x48/apps/veltrano.png)
  message(FATAL_ERROR "${from} holds no built game files: build the game there first")
endif()
set(names veltrano.dat tbild.pcx)
if(EXISTS ${from}/game/patches.dat)
  list(APPEND names patches.dat)
endif()
set(sources "")
set(copies "")
foreach(name IN LISTS names)
  list(APPEND sources ${from}/game/${name})
  list(APPEND copies ${GAME_DIR}/${name})
endforeach()
add_custom_command(
  OUTPUT ${copies} ${CMAKE_BINARY_DIR}/icons/48x48/apps/veltrano.png
  COMMAND ${CMAKE_COMMAND} -E copy ${sources} ${GAME_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${from}/icons ${CMAKE_BINARY_DIR}/icons
  DEPENDS ${sources} ${from}/icons/48x48/apps/veltrano.png
  COMMENT "Taking the game files from ${from}"
  VERBATIM)
add_custom_target(game_assets ALL DEPENDS ${copies} ${CMAKE_BINARY_DIR}/icons/48x48/apps/veltrano.png)
set(VELTRANO_PATCHES_FROM_HOST ${copies})
list(FILTER VELTRANO_PATCHES_FROM_HOST INCLUDE REGEX "/patches\\.dat$")
