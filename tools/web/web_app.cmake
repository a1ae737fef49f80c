# The browser build's programs: the game as one page (golazor.js, its .wasm and one data bundle of
# scenes, sprites, sound recipes and the font), with the page, its manifest and its service worker,
# in build-web/site/, each beside a gzip copy that the page's server sends to browsers that take it.

# The desktop's SDL backends run in the browser as they are (SDL draws into a canvas, reads touch,
# mouse, keys and the gamepad API, and plays through Web Audio); the web_* files add what differs.
add_library(golazor_web OBJECT ${GOLAZOR_DESKTOP_SOURCES} ${GOLAZOR_WEB_SOURCES})
target_link_libraries(golazor_web PUBLIC golazor_scene PkgConfig::SDL2 golazor_web_utf8proc)

add_library(golazor_runner OBJECT app/headless_dump.cpp app/classic_bot.cpp app/endless_bot.cpp app/inferno_bot.cpp app/scripted_player.cpp)
target_link_libraries(golazor_runner PUBLIC golazor_game golazor_frame)

set(site ${CMAKE_BINARY_DIR}/site)
add_executable(golazor_web_app app/web_main.cpp)
target_link_libraries(golazor_web_app PRIVATE golazor_runner ${GOLAZOR_GAME_LINK} golazor_web)
set_target_properties(golazor_web_app PROPERTIES OUTPUT_NAME golazor SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${site})

# What the game reads at run time, at the paths the game's build settings name.
set(font_dir /usr/share/fonts/truetype/dejavu)
# (SHELL: keeps CMake from folding the repeated flag into one.)
set(bundle
  "SHELL:--preload-file ${GOLAZOR_WEB_SCENE_SOURCE}@${GOLAZOR_SCENE_DIR}"
  "SHELL:--preload-file ${GOLAZOR_WEB_RESOURCE_SOURCE}@${GOLAZOR_RESOURCE_DIR}"
  "SHELL:--preload-file ${font_dir}/DejaVuSans.ttf@${font_dir}/DejaVuSans.ttf"
  "SHELL:--preload-file ${font_dir}/DejaVuSans-Bold.ttf@${font_dir}/DejaVuSans-Bold.ttf")
file(GLOB_RECURSE bundle_files CONFIGURE_DEPENDS ${GOLAZOR_WEB_SCENE_SOURCE}/* ${GOLAZOR_WEB_RESOURCE_SOURCE}/*)
set(pre_js ${CMAKE_SOURCE_DIR}/web/pre.js)
target_link_options(golazor_web_app PRIVATE
  -sUSE_SDL=0 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
  -sEXPORTED_FUNCTIONS=_main,_golazor_probe,_golazor_ranking_answered,_golazor_ranking_failed,_free -sEXPORTED_RUNTIME_METHODS=UTF8ToString
  -sFORCE_FILESYSTEM=1 -lidbfs.js
  # SDL's sound calls these helpers of the toolchain's runtime, which only its own port asks for.
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/tools/web/runtime_helpers.json --pre-js ${pre_js} ${bundle})
set_property(TARGET golazor_web_app APPEND PROPERTY LINK_DEPENDS ${pre_js} ${bundle_files})

# The page and what makes it an installable app, and a gzip copy of everything shipped (-n leaves
# out the file's name and time, so the same build gives the same bytes).
add_custom_command(TARGET golazor_web_app POST_BUILD
  COMMAND gzip -9 -n -k -f golazor.js golazor.wasm golazor.data WORKING_DIRECTORY ${site})
set(page_files index.html manifest.webmanifest sw.js icon.svg)
set(shipped)
foreach(f ${page_files})
  add_custom_command(OUTPUT ${site}/${f} ${site}/${f}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/${f} ${site}/${f}
    COMMAND gzip -9 -n -k -f ${site}/${f}
    DEPENDS ${CMAKE_SOURCE_DIR}/web/${f})
  list(APPEND shipped ${site}/${f})
endforeach()
add_custom_target(golazor_web_site ALL DEPENDS ${shipped} golazor_web_app)

# emcc's JavaScript passes find their modules (acorn) among Debian's node modules.
set_property(TARGET golazor_web_app PROPERTY RULE_LAUNCH_LINK "env NODE_PATH=/usr/share/nodejs")
