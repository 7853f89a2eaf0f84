# The libraries of the web build, as scripts/web-deps.sh builds them for WebAssembly into one
# prefix (PEBBLECOVE_WEB_PREFIX), under the names the desktop build finds them by.
# By default the prefix scripts/web-deps.sh makes for this compiler in its cache folder.
if(DEFINED ENV{PEBBLECOVE_WEB_CACHE})
  set(web_cache "$ENV{PEBBLECOVE_WEB_CACHE}")
else()
  set(web_cache "$ENV{HOME}/.cache/pebblecove-web")
endif()
set(PEBBLECOVE_WEB_PREFIX "${web_cache}/prefix-emcc-${EMSCRIPTEN_VERSION}" CACHE PATH
    "The web libraries' prefix (scripts/web-deps.sh prints it)")
if(NOT PEBBLECOVE_WEB_PREFIX OR NOT EXISTS "${PEBBLECOVE_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "The web build needs its libraries: run scripts/web.sh, or pass "
                      "-DPEBBLECOVE_WEB_PREFIX=<the folder scripts/web-deps.sh prints>")
endif()
set(web_include "${PEBBLECOVE_WEB_PREFIX}/include")
set(web_lib "${PEBBLECOVE_WEB_PREFIX}/lib")

function(pebblecove_web_library name)
  cmake_parse_arguments(ARG "" "" "INCLUDES;LIBS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set(includes)
  foreach(dir IN LISTS ARG_INCLUDES)
    list(APPEND includes "${web_include}${dir}")
  endforeach()
  set(libs)
  foreach(lib IN LISTS ARG_LIBS)
    list(APPEND libs "${web_lib}/lib${lib}.a")
  endforeach()
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${includes}"
                                           INTERFACE_LINK_LIBRARIES "${libs}")
endfunction()

pebblecove_web_library(SDL2::SDL2 INCLUDES "/SDL2" LIBS SDL2)
pebblecove_web_library(SDL2_mixer::SDL2_mixer INCLUDES "/SDL2" LIBS SDL2_mixer)
pebblecove_web_library(SQLite::SQLite3 INCLUDES "/." LIBS sqlite3)
pebblecove_web_library(PkgConfig::BULLET INCLUDES "/bullet"
                       LIBS BulletDynamics BulletCollision LinearMath)
# Header-only, from the machine's Debian packages.
pebblecove_web_library(nlohmann_json::nlohmann_json INCLUDES "/.")
pebblecove_web_library(glm::glm INCLUDES "/.")
pebblecove_web_library(CLI11::CLI11 INCLUDES "/.")
pebblecove_web_library(PkgConfig::STB INCLUDES "/stb")
# Emscripten brings OpenGL ES 3 (WebGL 2) itself; the page has no threads.
pebblecove_web_library(PkgConfig::GLESV2)
pebblecove_web_library(Threads::Threads)

# The JSON library reports errors by throwing; the game catches them. WebAssembly's own
# exceptions: the JavaScript-emulated ones wrap every call that may throw in a call out to the
# page and back, which made the code a good part larger and slower.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)
