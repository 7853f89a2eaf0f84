# The game as one web page in ${CMAKE_BINARY_DIR}/page: index.html (web/shell.html), index.js,
# index.wasm and index.data (content/ and the labels' font, packed).
set(web_font "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")
# The labels' atlas bakes printable ASCII and Latin-1 only (engine/render/FontAtlas.cpp): the page
# packs just those glyphs, without hinting, which the atlas's rasteriser never reads. The whole
# font was most of the data file.
find_program(PEBBLECOVE_PYFTSUBSET pyftsubset REQUIRED)
set(web_font_subset "${CMAKE_BINARY_DIR}/font/DejaVuSans-Bold.ttf")
add_custom_command(OUTPUT "${web_font_subset}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/font"
  COMMAND "${PEBBLECOVE_PYFTSUBSET}" "${web_font}" "--output-file=${web_font_subset}"
          "--unicodes=U+0020-007E,U+00A0-00FF" --no-hinting "--layout-features="
  DEPENDS "${web_font}"
  VERBATIM)
add_custom_target(pebblecove_web_font DEPENDS "${web_font_subset}")
add_dependencies(pebblecove pebblecove_web_font)
# The content as the page packs it: its JSON without the spacing between tokens (a quarter of
# the data file, compressed), made again when a content file changes.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
file(GLOB_RECURSE web_content_files CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/content/*")
set(web_content "${CMAKE_BINARY_DIR}/content")
set(web_content_stamp "${CMAKE_BINARY_DIR}/content.stamp")
add_custom_command(OUTPUT "${web_content_stamp}"
  COMMAND "${Python3_EXECUTABLE}" "${CMAKE_SOURCE_DIR}/tools/web/pack_content.py"
          "${CMAKE_SOURCE_DIR}/content" "${web_content}"
  COMMAND ${CMAKE_COMMAND} -E touch "${web_content_stamp}"
  DEPENDS ${web_content_files} "${CMAKE_SOURCE_DIR}/tools/web/pack_content.py"
  VERBATIM)
add_custom_target(pebblecove_web_content DEPENDS "${web_content_stamp}")
add_dependencies(pebblecove pebblecove_web_content)
set(web_shell "${CMAKE_SOURCE_DIR}/web/shell.html")
# The page as an app (web/app): its manifest, icons and offline worker.
set(web_app "${CMAKE_SOURCE_DIR}/web/app")
find_program(PEBBLECOVE_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(PEBBLECOVE_PNGQUANT pngquant REQUIRED)
find_program(PEBBLECOVE_ZOPFLIPNG zopflipng REQUIRED)
# The icons are drawn and packed once per change of their drawings, not at every link.
set(web_icons "${CMAKE_BINARY_DIR}/icons")
set(web_icon_files)
foreach(size 192 512)
  list(APPEND web_icon_files "${web_icons}/icon-${size}.png" "${web_icons}/icon-maskable-${size}.png")
endforeach()
add_custom_command(OUTPUT ${web_icon_files}
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${web_app} -DOUT=${web_icons} -DRSVG=${PEBBLECOVE_RSVG_CONVERT}
          -DPNGQUANT=${PEBBLECOVE_PNGQUANT} -DZOPFLIPNG=${PEBBLECOVE_ZOPFLIPNG} -P ${CMAKE_SOURCE_DIR}/cmake/WebPageIcons.cmake
  DEPENDS "${web_app}/icon.svg" "${web_app}/icon-maskable.svg" "${CMAKE_SOURCE_DIR}/cmake/WebPageIcons.cmake"
  VERBATIM)
add_custom_target(pebblecove_web_icons DEPENDS ${web_icon_files})
add_dependencies(pebblecove pebblecove_web_icons)
set(web_app_files "${web_app}/manifest.webmanifest;${web_app}/sw.js;${web_icon_files};${CMAKE_SOURCE_DIR}/cmake/WebPageApp.cmake")
set_target_properties(pebblecove PROPERTIES
  OUTPUT_NAME index SUFFIX ".html"
  RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/page"
  LINK_DEPENDS "${web_shell};${web_font_subset};${web_content_stamp};${CMAKE_SOURCE_DIR}/web/library-functions.json;${web_app_files}")
target_link_options(pebblecove PRIVATE
  # WebGL 2 is OpenGL ES 3.0, which the renderer draws with.
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
  # The smaller of emcc's allocators: a frame allocates next to nothing, and the start-up's
  # many small blocks are as quick with it.
  -sMALLOC=emmalloc
  -sENVIRONMENT=web -sEXIT_RUNTIME=0
  # The save folder lives in the browser's IndexedDB.
  -lidbfs.js
  # SDL's audio resumes the page's sound at the first touch or key through these (named in a
  # file: their names start with a dollar, which no shell quoting carries through CMake).
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/library-functions.json"
  "-sEXPORTED_FUNCTIONS=['_main','_pebblecove_state','_pebblecove_frame_stats','_pebblecove_enter_background','_pebblecove_leave_background','_pebblecove_flush_recording']"
  "-sEXPORTED_RUNTIME_METHODS=['FS','UTF8ToString','addRunDependency','removeRunDependency']"
  # The HTML minifier of this toolchain fails on the page; the page is small anyway.
  -sMINIFY_HTML=0
  "SHELL:--shell-file ${web_shell}"
  # Downloaded once with the page and kept in its memory file system.
  "SHELL:--preload-file ${web_content}@/content"
  "SHELL:--preload-file ${web_font_subset}@${web_font}")
# The page's script through the optimiser where scripts/web-deps.sh installed it (the prefix's
# closure-compiler): emcc finds it by EM_CLOSURE_COMPILER, set for the link alone. The names
# the page and the game's own JavaScript share are kept (web/page-externs.js).
set(web_closure "${PEBBLECOVE_WEB_PREFIX}/closure-compiler")
if(EXISTS "${web_closure}")
  set_target_properties(pebblecove PROPERTIES
    CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;EM_CLOSURE_COMPILER=${web_closure}")
  target_link_options(pebblecove PRIVATE --closure 1
    "SHELL:--closure-args=--externs=${CMAKE_SOURCE_DIR}/web/page-externs.js")
  set_property(TARGET pebblecove APPEND PROPERTY LINK_DEPENDS "${CMAKE_SOURCE_DIR}/web/page-externs.js")
else()
  message(STATUS "No closure compiler in ${PEBBLECOVE_WEB_PREFIX}: the page's script is not optimised "
                 "(scripts/web-deps.sh installs it)")
endif()
# The wasm once more through the optimiser, to a fixed point: emcc's own run stops after one
# round of -Oz, which leaves some 0.5 % of the code that further rounds fold away. Its features
# are named as emcc builds it (the wasm keeps no list of them): with every feature allowed, the
# optimiser writes a type section that browsers refuse.
find_program(PEBBLECOVE_WASM_OPT wasm-opt REQUIRED)
add_custom_command(TARGET pebblecove POST_BUILD
  COMMAND "${PEBBLECOVE_WASM_OPT}" --mvp-features --enable-mutable-globals --enable-sign-ext
          --enable-exception-handling -Oz --converge --low-memory-unused
          --zero-filled-memory "${CMAKE_BINARY_DIR}/page/index.wasm" -o "${CMAKE_BINARY_DIR}/page/index.wasm"
  VERBATIM)
# The data file kept compressed; the page unpacks it.
find_program(PEBBLECOVE_GZIP gzip REQUIRED)
find_program(PEBBLECOVE_ZOPFLI zopfli REQUIRED)
add_custom_command(TARGET pebblecove POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DPAGE=${CMAKE_BINARY_DIR}/page -DGZIP=${PEBBLECOVE_GZIP}
          -DZOPFLI=${PEBBLECOVE_ZOPFLI} -P ${CMAKE_SOURCE_DIR}/cmake/WebPageData.cmake
  VERBATIM)
# The page tells the player how much it downloads: the sum of its files, known once linked.
add_custom_command(TARGET pebblecove POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DPAGE=${CMAKE_BINARY_DIR}/page
          -P ${CMAKE_SOURCE_DIR}/cmake/WebPageSize.cmake
  VERBATIM)
# The page's foot shows the version: written over the shell's mark once the page is linked,
# before the app step below takes the digests of the page's files.
add_custom_command(TARGET pebblecove POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DPAGE=${CMAKE_BINARY_DIR}/page -DVERSION=${PROJECT_VERSION}
          -DREVISION_HEADER=${PEBBLECOVE_REVISION_HEADER}
          -P ${CMAKE_SOURCE_DIR}/cmake/WebPageVersion.cmake
  VERBATIM)
# Then the app: icons, manifest, the build's name and its offline worker, over the final files.
add_custom_command(TARGET pebblecove POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DPAGE=${CMAKE_BINARY_DIR}/page -DSOURCE=${web_app}
          -DVERSION=${PROJECT_VERSION} -DRSVG=${PEBBLECOVE_RSVG_CONVERT} -DICONS=${web_icons}
          -P ${CMAKE_SOURCE_DIR}/cmake/WebPageApp.cmake
  VERBATIM)
