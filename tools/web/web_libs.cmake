# The libraries of the browser build, from the cache that tools/web/build-libs.sh fills (each built
# from Debian's source package with emscripten), under the names the desktop build's packages give
# them, so the layers link them the same way.

set(GOLAZOR_WEB_CACHE "$ENV{HOME}/.cache/golazor-web" CACHE PATH "Folder of the libraries built by tools/web/build-libs.sh")

# The folder of one library, by its Debian source package; the script names them <package>-<version>.
function(golazor_web_lib_dir package out)
  file(GLOB found LIST_DIRECTORIES true "${GOLAZOR_WEB_CACHE}/${package}-[0-9]*")
  list(FILTER found EXCLUDE REGEX "\\.partial$")
  if(NOT found)
    message(FATAL_ERROR "No ${package} in ${GOLAZOR_WEB_CACHE}: run tools/web/build-libs.sh first")
  endif()
  list(GET found 0 dir)
  set(${out} ${dir} PARENT_SCOPE)
endfunction()

golazor_web_lib_dir(libsdl2 sdl2_dir)
golazor_web_lib_dir(libsdl2-ttf ttf_dir)
golazor_web_lib_dir(freetype freetype_dir)
golazor_web_lib_dir(harfbuzz harfbuzz_dir)
golazor_web_lib_dir(bullet bullet_dir)
golazor_web_lib_dir(sqlite3 sqlite_dir)
golazor_web_lib_dir(utf8proc utf8proc_dir)

# The toolchain's own sysroot carries old SDL 1 headers: SDL2's folder comes first.
add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
target_include_directories(PkgConfig::SDL2 BEFORE INTERFACE ${sdl2_dir}/include/SDL2 ${ttf_dir}/include/SDL2)
target_link_libraries(PkgConfig::SDL2 INTERFACE ${ttf_dir}/lib/libSDL2_ttf.a ${harfbuzz_dir}/lib/libharfbuzz.a
  ${freetype_dir}/lib/libfreetype.a ${sdl2_dir}/lib/libSDL2.a)

# utf8proc, which the interface's text needs beside SDL2_ttf, under the name of its library.
set(UTF8PROC_LIBRARY ${utf8proc_dir}/lib/libutf8proc.a)
add_library(golazor_web_utf8proc INTERFACE IMPORTED)
target_include_directories(golazor_web_utf8proc INTERFACE ${utf8proc_dir}/include)
target_link_libraries(golazor_web_utf8proc INTERFACE ${UTF8PROC_LIBRARY})

add_library(PkgConfig::BULLET INTERFACE IMPORTED)
target_include_directories(PkgConfig::BULLET INTERFACE ${bullet_dir}/include/bullet)
target_link_libraries(PkgConfig::BULLET INTERFACE ${bullet_dir}/lib/libBulletDynamics.a
  ${bullet_dir}/lib/libBulletCollision.a ${bullet_dir}/lib/libLinearMath.a)

add_library(SQLite::SQLite3 INTERFACE IMPORTED)
target_include_directories(SQLite::SQLite3 INTERFACE ${sqlite_dir}/include)
target_link_libraries(SQLite::SQLite3 INTERFACE ${sqlite_dir}/lib/libsqlite3.a)

# The header-only libraries (GLM, nlohmann-json, stb), copied from the machine's Debian packages.
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE ${GOLAZOR_WEB_CACHE}/headers)

# The page's data bundle holds the scene files, sprites and sound recipes at these paths.
set(GOLAZOR_WEB_SCENE_SOURCE ${GOLAZOR_SCENE_DIR})
set(GOLAZOR_WEB_RESOURCE_SOURCE ${GOLAZOR_RESOURCE_DIR})
set(GOLAZOR_SCENE_DIR /game/scenes)
set(GOLAZOR_RESOURCE_DIR /game/resources)

# Every failed look-up ends its entry point through an exception, so the browser build catches them.
add_compile_options(-fexceptions)
add_link_options(-fexceptions -sDISABLE_EXCEPTION_CATCHING=0)

# The standard headers the toolchain's C++ library lacks (<coroutine>).
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/tools/web/include)
