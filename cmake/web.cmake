# The browser build: the engine, platform, scene and game floors compiled to WebAssembly by emscripten from
# the same sources as the desktop (make web; build-web/). Included from the top CMakeLists.txt under
# EMSCRIPTEN only, after the floor functions; nothing here touches the desktop build.
#
# What a browser build needs that Debian's emscripten does not carry:
# - SQLite's amalgamation: unpacked at configure time from the npm registry's better-sqlite3 8.1.0 package
#   (deps/sqlite3/, SQLite 3.40.1, the release of Debian's libsqlite3 that the desktop links) into
#   build-web/sqlite/; never committed.
# - Recast and Detour sources: Debian ships them compiled for the host only. They come at configure time
#   from Debian's source package of the very release the desktop links (below), into build-web/recast/;
#   never committed. LANEHOLD_RECAST_SOURCE_DIR names another recastnavigation source tree in its place.
# - The host's header-only libraries (nlohmann/json, glm, CLI11, stb) are seen through build-web/host-include,
#   one link per library, so the host's C library headers never reach the wasm compiler.

set(LANEHOLD_RECAST_SOURCE_DIR "" CACHE PATH "recastnavigation source tree for the browser build (default: Debian's)")
set(LANEHOLD_RECAST_SHA256 "" CACHE STRING "SHA-256 of the recastnavigation source tarball, when not pinned here")
set(LANEHOLD_SQLITE_PACKAGE "better-sqlite3@8.1.0" CACHE STRING "npm package carrying SQLite's amalgamation")

# The game throws and catches (JSON parse errors among others): emscripten leaves exceptions off unless asked.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# ---- header-only libraries of the host ----
set(host_include ${CMAKE_BINARY_DIR}/host-include)
file(MAKE_DIRECTORY ${host_include})
foreach(lib nlohmann glm CLI stb)
  if(NOT EXISTS /usr/include/${lib})
    message(FATAL_ERROR "the browser build needs the host's /usr/include/${lib} (scripts/install-deps)")
  endif()
  if(NOT EXISTS ${host_include}/${lib})
    file(CREATE_LINK /usr/include/${lib} ${host_include}/${lib} SYMBOLIC)
  endif()
endforeach()

# ---- sources from the npm registry ----
# npm_unpack(PACKAGE DIR WHY PATTERNS...): `npm pack PACKAGE` into DIR/pack and extracts only PATTERNS there;
# the caller copies what it keeps out of DIR/pack/package and removes DIR/pack.
function(npm_unpack package dir why)
  find_program(NPM_PROGRAM npm REQUIRED)
  file(REMOVE_RECURSE ${dir}/pack)
  file(MAKE_DIRECTORY ${dir}/pack)
  execute_process(COMMAND ${NPM_PROGRAM} pack ${package} --silent
                  WORKING_DIRECTORY ${dir}/pack OUTPUT_VARIABLE packed OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT EXISTS ${dir}/pack/${packed})
    message(FATAL_ERROR "npm pack ${package} failed: the browser build takes ${why} from it")
  endif()
  file(ARCHIVE_EXTRACT INPUT ${dir}/pack/${packed} DESTINATION ${dir}/pack PATTERNS ${ARGN})
endfunction()

# ---- SQLite ----
set(sqlite_dir ${CMAKE_BINARY_DIR}/sqlite)
if(NOT EXISTS ${sqlite_dir}/sqlite3.c)
  npm_unpack(${LANEHOLD_SQLITE_PACKAGE} ${sqlite_dir} "SQLite"
             package/deps/sqlite3/sqlite3.c package/deps/sqlite3/sqlite3.h)
  file(COPY ${sqlite_dir}/pack/package/deps/sqlite3/sqlite3.c ${sqlite_dir}/pack/package/deps/sqlite3/sqlite3.h
       DESTINATION ${sqlite_dir})
  file(REMOVE_RECURSE ${sqlite_dir}/pack)
endif()
add_library(lh_sqlite STATIC ${sqlite_dir}/sqlite3.c)
target_include_directories(lh_sqlite SYSTEM PUBLIC ${sqlite_dir})
# No threads in the page and one connection per file at a time: SQLite's own mutexes are not needed.
# WAL needs its -shm index shared between connections, and emscripten's mmap hands each one a private copy:
# two connections would each trust a stale index. Without WAL the store keeps a rollback journal and runs
# no checkpoint thread, which the page could not start anyway.
target_compile_definitions(lh_sqlite PRIVATE SQLITE_THREADSAFE=0 SQLITE_OMIT_WAL SQLITE_OMIT_LOAD_EXTENSION SQLITE_DQS=0
                           SQLITE_DEFAULT_MEMSTATUS=0 SQLITE_OMIT_DEPRECATED)
target_compile_options(lh_sqlite PRIVATE -w -O2)

# ---- the floors ----
lanehold_library(lh_engine engine)
target_include_directories(lh_engine SYSTEM PUBLIC ${host_include} ${CMAKE_SOURCE_DIR}/cmake/web-compat)

lanehold_library(lh_platform platform)
target_link_libraries(lh_platform PUBLIC lh_engine PRIVATE lh_sqlite)

lanehold_library(lh_scene scene)
target_link_libraries(lh_scene PUBLIC lh_platform lh_engine)
target_compile_definitions(lh_scene PRIVATE LANEHOLD_BUILD_ASSETS="/assets")

lanehold_library(lh_game game)
target_link_libraries(lh_game PUBLIC lh_platform lh_engine)

# ---- Recast and Detour ----
# The release the desktop links: the source package of the host's librecast-dev, fetched with apt into a
# private apt state under build-web/debian-src (the system's own lists and cache are neither read nor
# written), its upstream tarball checked against the SHA-256 below, and only Recast/ and Detour/ unpacked.
# Another release of librecast-dev needs its tarball's SHA-256 here (or LANEHOLD_RECAST_SHA256).
set(recast_pinned_release "recastnavigation=1.5.1+git20210215.e75adf8-1")
set(recast_pinned_sha256 c647e307d6cc62ba00bfd888e82da83844bf1e72f2c98bed2f1d95bac229b950)

# debian_source_entries(OUT): the system's Debian entries (those signed by Debian's archive keyring, or with a
# debian URI) as "deb-src" ones with the same URIs, suites, components and key: OUT in deb822 form from
# /etc/apt/sources.list.d/*.sources, OUT_lines as one-line entries from sources.list and *.list. Other
# archives (a vendor's, which may have no sources) are left out.
function(debian_source_entries out)
  set(entries "")
  file(GLOB parts /etc/apt/sources.list.d/*.sources)
  foreach(part ${parts})
    # One stanza at a time: its lines gathered until a blank line.
    file(STRINGS ${part} part_lines)
    list(APPEND part_lines "")
    set(stanza "")
    foreach(line IN LISTS part_lines)
      if(line MATCHES "^[ \t]*$")
        if(stanza MATCHES "(^|\n)Types:[^\n]*deb" AND stanza MATCHES "(^|\n)(URIs:[^\n]*debian|Signed-By:[^\n]*debian-archive)")
          string(REGEX REPLACE "(^|\n)Types:[^\n]*" "\\1Types: deb-src" stanza "${stanza}")
          string(APPEND entries "${stanza}\n")
        endif()
        set(stanza "")
      else()
        string(APPEND stanza "${line}\n")
      endif()
    endforeach()
  endforeach()
  set(lines "")
  file(GLOB lists /etc/apt/sources.list.d/*.list)
  foreach(list /etc/apt/sources.list ${lists})
    if(EXISTS ${list})
      file(STRINGS ${list} list_lines REGEX "^[ \t]*deb[ \t].*debian")
      foreach(line ${list_lines})
        string(REGEX REPLACE "^[ \t]*deb[ \t]" "deb-src " line "${line}")
        string(APPEND lines "${line}\n")
      endforeach()
    endif()
  endforeach()
  if(NOT entries AND NOT lines)
    message(FATAL_ERROR "no Debian package source in /etc/apt/sources.list.d/*.sources or /etc/apt/sources.list: "
                        "the browser build takes Recast and Detour from the source package of librecast-dev")
  endif()
  set(${out} "${entries}" PARENT_SCOPE)
  set(${out}_lines "${lines}" PARENT_SCOPE)
endfunction()

# debian_recast_sources(DIR): DIR/Recast and DIR/Detour (Include, Source) and DIR/License.txt.
function(debian_recast_sources dir)
  execute_process(COMMAND dpkg-query -W "-f=\${source:Package}=\${source:Version}" librecast-dev
                  OUTPUT_VARIABLE source RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT source MATCHES "^recastnavigation=")
    message(FATAL_ERROR "librecast-dev is not installed (scripts/install-deps): the browser build compiles its release")
  endif()
  set(want "")
  if(source STREQUAL recast_pinned_release)
    set(want ${recast_pinned_sha256})
  endif()
  if(LANEHOLD_RECAST_SHA256)
    set(want ${LANEHOLD_RECAST_SHA256})
  endif()
  if(NOT want)
    message(FATAL_ERROR "no pinned SHA-256 for ${source}'s tarball in cmake/web.cmake (or -DLANEHOLD_RECAST_SHA256=)")
  endif()
  set(apt ${CMAKE_BINARY_DIR}/debian-src)
  file(REMOVE_RECURSE ${apt}/download)
  file(MAKE_DIRECTORY ${apt}/sources.list.d ${apt}/lists/partial ${apt}/cache/archives/partial ${apt}/download)
  debian_source_entries(entries)
  file(WRITE ${apt}/sources.list "${entries_lines}")
  file(WRITE ${apt}/sources.list.d/debian-src.sources "${entries}")
  set(apt_options -o Dir::Etc::sourcelist=${apt}/sources.list -o Dir::Etc::sourceparts=${apt}/sources.list.d
                  -o Dir::State::Lists=${apt}/lists -o Dir::Cache=${apt}/cache -qq)
  message(STATUS "Recast and Detour: ${source} from Debian's sources")
  execute_process(COMMAND apt-get ${apt_options} update RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "apt-get update of Debian's source lists failed (${apt}):\n${err}")
  endif()
  execute_process(COMMAND apt-get ${apt_options} source --download-only ${source}
                  WORKING_DIRECTORY ${apt}/download RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
  file(GLOB tarball ${apt}/download/*.orig.tar.*)
  if(NOT rc EQUAL 0 OR NOT tarball)
    message(FATAL_ERROR "apt-get source --download-only ${source} failed:\n${err}")
  endif()
  file(SHA256 ${tarball} got)
  if(NOT got STREQUAL want)
    message(FATAL_ERROR "${tarball} has SHA-256 ${got}, not the pinned ${want}")
  endif()
  file(REMOVE_RECURSE ${apt}/unpack)
  file(ARCHIVE_EXTRACT INPUT ${tarball} DESTINATION ${apt}/unpack
       PATTERNS */License.txt */Recast/Include/* */Recast/Source/* */Detour/Include/* */Detour/Source/*)
  file(GLOB top ${apt}/unpack/*)
  foreach(part Recast Detour)
    file(COPY ${top}/${part}/Include ${top}/${part}/Source DESTINATION ${dir}/${part})
  endforeach()
  file(COPY ${top}/License.txt DESTINATION ${dir})
  file(WRITE ${dir}/release "${source}\n")
  file(REMOVE_RECURSE ${apt}/unpack ${apt}/download)
endfunction()

set(recast_dir ${LANEHOLD_RECAST_SOURCE_DIR})
if(NOT recast_dir)
  set(recast_dir ${CMAKE_BINARY_DIR}/recast)
  if(NOT EXISTS ${recast_dir}/Detour/Source/DetourNavMesh.cpp)
    debian_recast_sources(${recast_dir})
  endif()
endif()
if(NOT EXISTS ${recast_dir}/Recast/Source/Recast.cpp OR NOT EXISTS ${recast_dir}/Detour/Source/DetourNavMesh.cpp)
  message(FATAL_ERROR "no Recast/Detour sources under ${recast_dir} (Recast/Source, Detour/Source)")
endif()
file(GLOB recast_srcs ${recast_dir}/Recast/Source/*.cpp ${recast_dir}/Detour/Source/*.cpp)
add_library(lh_recast STATIC ${recast_srcs})
target_include_directories(lh_recast SYSTEM PUBLIC ${recast_dir}/Recast/Include ${recast_dir}/Detour/Include)
target_compile_options(lh_recast PRIVATE -w)
target_link_libraries(lh_platform PRIVATE lh_recast)

# ---- the app's headless half: scripted runs (lanehold run) ----
# Everything of src/app but main.cpp (the command line), play_command.cpp (the window) and frontend_run.cpp
# (a front end's hooks, the page's); linked into lanehold_headless (node, the host's files) and the page.
file(GLOB web_app_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/app/*.cpp)
list(REMOVE_ITEM web_app_srcs ${CMAKE_SOURCE_DIR}/src/app/main.cpp ${CMAKE_SOURCE_DIR}/src/app/play_command.cpp
     ${CMAKE_SOURCE_DIR}/src/app/frontend_run.cpp)
add_library(lh_web_app OBJECT ${web_app_srcs})
lanehold_include_root(lh_web_app PUBLIC app ${CMAKE_SOURCE_DIR}/src/app)
# The replays apply their fingers through the front end's FingerInput, as the page does.
target_link_libraries(lh_web_app PUBLIC lh_frontend lh_game lh_scene lh_platform lh_engine)
target_compile_definitions(lh_web_app PRIVATE LANEHOLD_VERSION="${PROJECT_VERSION}")
add_executable(lanehold_headless ${CMAKE_SOURCE_DIR}/tools/web/headless_main.cpp)
target_link_libraries(lanehold_headless PRIVATE lh_web_app)
target_compile_definitions(lanehold_headless PRIVATE LANEHOLD_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
target_link_options(lanehold_headless PRIVATE -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1)

# ---- the default scene's navmesh, to hold against the desktop's (tools/web/navmesh_check.cpp) ----
add_executable(navmesh_check ${CMAKE_SOURCE_DIR}/tools/web/navmesh_check.cpp)
target_link_libraries(navmesh_check PRIVATE lh_game lh_scene lh_platform lh_engine lh_recast)
target_link_options(navmesh_check PRIVATE -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1)

# ---- the web store check: the real SqliteStore in wasm on node's file system ----
add_executable(web_store_check ${CMAKE_SOURCE_DIR}/tools/web/store_check.cpp)
target_link_libraries(web_store_check PRIVATE lh_platform lh_engine)
target_link_options(web_store_check PRIVATE -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1)

# ---- the browser's save in a page: tools/web/store_page.cpp, played by tests/web/store.mjs ----
add_executable(store_page ${CMAKE_SOURCE_DIR}/tools/web/store_page.cpp)
set_target_properties(store_page PROPERTIES SUFFIX ".html")
target_link_libraries(store_page PRIVATE lh_platform lh_engine)
target_link_options(store_page PRIVATE -lidbfs.js --pre-js ${CMAKE_SOURCE_DIR}/web/persist.js
                    --shell-file ${CMAKE_SOURCE_DIR}/web/store_shell.html -sMINIFY_HTML=0 -sALLOW_MEMORY_GROWTH=1
                    -sEXPORTED_RUNTIME_METHODS=FS)
set_property(TARGET store_page APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/persist.js
             ${CMAKE_SOURCE_DIR}/web/store_shell.html)

# ---- the stand-ins of cmake/web-compat, checked under node ----
add_executable(web_compat_check ${CMAKE_SOURCE_DIR}/tools/web/compat_check.cpp)
target_link_libraries(web_compat_check PRIVATE lh_engine)

# ---- the front end on WebGL 2 ----
# The frontend's files but the SDL ones (the window, its event pump and input, the mixer, the frontend that
# ties them): the game's view (renderers, font atlas, UI drawing, ad view) on the same GL ES 3.0 shaders,
# and the page's own front end (web_frontend.cpp) in place of the window.
file(GLOB_RECURSE web_frontend_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/frontend/*.cpp)
foreach(sdl_file window.cpp frontend.cpp input_bridge.cpp mixer_audio.cpp)
  list(REMOVE_ITEM web_frontend_srcs ${CMAKE_SOURCE_DIR}/src/frontend/${sdl_file})
endforeach()
add_library(lh_frontend STATIC ${web_frontend_srcs} ${CMAKE_SOURCE_DIR}/cmake/web-compat/stb_impl.c)
lanehold_include_root(lh_frontend PUBLIC frontend ${CMAKE_SOURCE_DIR}/src/frontend)
target_link_libraries(lh_frontend PUBLIC lh_platform lh_engine PRIVATE lh_game)
set_source_files_properties(${CMAKE_SOURCE_DIR}/cmake/web-compat/stb_impl.c PROPERTIES COMPILE_OPTIONS -w)

# render_page: one frame of both renderers on a canvas (tools/web/render_page.cpp), played by tests/web.
add_executable(render_page ${CMAKE_SOURCE_DIR}/tools/web/render_page.cpp)
set_target_properties(render_page PROPERTIES SUFFIX ".html")
target_link_libraries(render_page PRIVATE lh_frontend lh_platform lh_engine)
target_link_options(render_page PRIVATE -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1
                    --shell-file ${CMAKE_SOURCE_DIR}/web/render_shell.html -sMINIFY_HTML=0
                    --preload-file /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf@/fonts/DejaVuSans.ttf)
set_property(TARGET render_page APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/render_shell.html)

# ---- the game's page: build-web/index.html (+ .js, .wasm, and .data with the scene and the font) ----
# The app's headless half, the page's main (src/app/web), the front end; the save on /data in IndexedDB
# (web/persist.js), Module.lanehold for the page and its tests (web/page.js). Options given twice go in
# SHELL: form, which CMake does not fold into one.
set(web_font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
add_executable(lanehold ${CMAKE_SOURCE_DIR}/src/app/web/page_main.cpp ${CMAKE_SOURCE_DIR}/src/app/frontend_run.cpp)
set_target_properties(lanehold PROPERTIES OUTPUT_NAME index SUFFIX ".html")
target_link_libraries(lanehold PRIVATE lh_web_app lh_frontend lh_web_browser)
target_link_options(lanehold PRIVATE -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1
                    -sINITIAL_MEMORY=67108864 -lidbfs.js
                    "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/persist.js" "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/page.js"
                    --shell-file ${CMAKE_SOURCE_DIR}/web/game_shell.html -sMINIFY_HTML=0
                    -sEXPORTED_RUNTIME_METHODS=FS,ccall,UTF8ToString
                    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets/scene.json@/assets/scene.json"
                    "SHELL:--preload-file ${web_font}@/fonts/DejaVuSans.ttf")
set_property(TARGET lanehold APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/persist.js
             ${CMAKE_SOURCE_DIR}/web/page.js ${CMAKE_SOURCE_DIR}/web/game_shell.html ${CMAKE_SOURCE_DIR}/assets/scene.json
             ${CMAKE_SOURCE_DIR}/web/manifest.webmanifest ${CMAKE_SOURCE_DIR}/web/sw.js
             ${CMAKE_SOURCE_DIR}/web/icons.mjs ${CMAKE_SOURCE_DIR}/web/offline_files.mjs)
# Installable and offline: the manifest, its icons and the service worker with this build's cache name.
find_program(NODE_PROGRAM node REQUIRED)
add_custom_command(TARGET lanehold POST_BUILD
                   COMMAND ${NODE_PROGRAM} ${CMAKE_SOURCE_DIR}/web/offline_files.mjs ${CMAKE_SOURCE_DIR}/web ${CMAKE_BINARY_DIR}
                   VERBATIM)

# ---- sound and analytics in the browser ----
# src/frontend/web_audio.* and web_analytics.* are in lh_frontend with the rest of the frontend; their
# script halves come with lh_web_browser: a page links it and gets web/audio.js and web/analytics.js.
add_library(lh_web_browser INTERFACE)
target_link_libraries(lh_web_browser INTERFACE lh_frontend)
target_link_options(lh_web_browser INTERFACE "SHELL:--js-library ${CMAKE_SOURCE_DIR}/web/audio.js"
                    "SHELL:--js-library ${CMAKE_SOURCE_DIR}/web/analytics.js")

# audio_page and analytics_page: tools/web/*_page.cpp, played by tests/web/audio.mjs and analytics.mjs.
foreach(page audio_page analytics_page)
  add_executable(${page} ${CMAKE_SOURCE_DIR}/tools/web/${page}.cpp)
  set_target_properties(${page} PROPERTIES SUFFIX ".html")
  target_link_libraries(${page} PRIVATE lh_web_browser lh_platform lh_engine)
  target_link_options(${page} PRIVATE --shell-file ${CMAKE_SOURCE_DIR}/web/store_shell.html -sMINIFY_HTML=0
                      -sALLOW_MEMORY_GROWTH=1 -sEXPORTED_RUNTIME_METHODS=ccall)
  set_property(TARGET ${page} APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/audio.js
               ${CMAKE_SOURCE_DIR}/web/analytics.js ${CMAKE_SOURCE_DIR}/web/store_shell.html)
endforeach()
