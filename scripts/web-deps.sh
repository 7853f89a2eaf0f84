#!/usr/bin/env bash
# Builds the libraries of the web build (SDL2, SDL2_mixer, Bullet, SQLite) for WebAssembly
# from Debian's own source packages, the same versions as the desktop build's -dev packages.
# Each lands in its own folder of the cache, keyed by its version and the compiler's, and is
# built only once:
#   ${PEBBLECOVE_WEB_CACHE:-$HOME/.cache/pebblecove-web}/<package>-<version>/{include,lib}
# Prints the cache folder on its last line. Needs what scripts/install-deps.sh installs.
set -euo pipefail
cd "$(dirname "$0")/.."

cache="${PEBBLECOVE_WEB_CACHE:-$HOME/.cache/pebblecove-web}"
jobs="${PEBBLECOVE_WEB_JOBS:-$(nproc)}"
mkdir -p "$cache"
cache="$(cd "$cache" && pwd)"

# emcc runs its JavaScript tools with the machine's node, which must find Debian's node modules.
export NODE_PATH="/usr/share/nodejs:/usr/lib/nodejs${NODE_PATH:+:$NODE_PATH}"
emcc_version="$(emcc -dumpversion)"

log() { echo "web-deps: $*" >&2; }

# The version of a Debian package as installed (the -dev packages of the desktop build).
installed_version() { dpkg-query -W -f='${Version}' "$1"; }

# Source packages come through apt with a list of its own, the deb-src twin of the machine's
# Debian sources: nothing of the system's apt setup is changed.
apt_dir="$cache/apt"
apt_opts=()
prepare_apt() {
  [ ${#apt_opts[@]} -gt 0 ] && return
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/sources.list.d"
  rm -f "$apt_dir/sources.list.d/"*
  local found=0
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    # deb822 stanzas: each that serves binary packages is copied as one that serves sources.
    awk 'BEGIN { RS = ""; FS = "\n" }
         {
           out = ""; binary = 0
           for (i = 1; i <= NF; i++) {
             if ($i ~ /^Types:/) {
               if ($i ~ /[ \t]deb([ \t]|$)/) binary = 1
               out = out "Types: deb-src\n"
             } else if ($i !~ /^#/) {
               out = out $i "\n"
             }
           }
           if (binary) printf "%s\n", out
         }' "$file" >"$apt_dir/sources.list.d/src-$(basename "$file")"
    [ -s "$apt_dir/sources.list.d/src-$(basename "$file")" ] && found=1
  done
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$file" \
      >"$apt_dir/sources.list.d/src-$(basename "$file")"
    [ -s "$apt_dir/sources.list.d/src-$(basename "$file")" ] && found=1
  done
  if [ "$found" -eq 0 ]; then
    log "no Debian apt sources found in /etc/apt to fetch source packages from"
    exit 1
  fi
  apt_opts=(-o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Etc::SourceList=/dev/null"
    -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d" -o "APT::Sandbox::User=root")
  log "updating the source package lists"
  apt-get update -qq "${apt_opts[@]}"
}

# Unpacks source package $1 at version $2 (Debian's patches applied) into $3.
fetch_source() {
  local package="$1" version="$2" into="$3"
  prepare_apt
  rm -rf "$into"
  mkdir -p "$into"
  log "fetching the source of $package $version"
  (cd "$into" && apt-get source -qq --download-only "${apt_opts[@]}" "$package=$version" >&2 &&
    dpkg-source -x --no-check ./*.dsc src >/dev/null)
}

# The page is built for size: the libraries are most of its code, so they are too.
common_flags="-Os"

# $1: the library's folder, $2: the library's own flags. True when it is built for this
# compiler with these flags: a library whose flags change is built again.
built() { [ -f "$1/.built" ] && [ "$(cat "$1/.built")" = "emcc $emcc_version $common_flags${2:+ $2}" ]; }
# Only the headers and the library stay: the sources are most of the cache's size.
mark_built() {
  rm -rf "$1/source"
  echo "emcc $emcc_version $common_flags${2:+ $2}" >"$1/.built"
}

# Compiles every file named on standard input into object files under $1, $jobs at a time.
compile_all() {
  local out="$1"
  shift
  mkdir -p "$out"
  xargs -P "$jobs" -I{} sh -c 'f="$1"; shift; o="$0/$(echo "${f#./}" | tr / _).o";
    exec emcc "$@" -c "$f" -o "$o"' "$out" {} "$@"
}

# SDL without its software blitters, RLE surfaces, YUV conversion and software renderer: the
# game draws with GL, and the page's only surfaces (the window icon, a cursor) convert through
# SDL's generic blit. They were a third of SDL's code in the page.
sdl_flags="-DSDL_LEAN_AND_MEAN=1"

build_sdl2() {
  local version dir src
  version="$(installed_version libsdl2-dev)"
  dir="$cache/libsdl2-$version"
  built "$dir" "$sdl_flags" && return
  fetch_source libsdl2 "$version" "$dir/source"
  log "building SDL2 $version"
  src="$dir/source/src"
  rm -rf "$dir/obj" "$dir/lib" "$dir/include"
  mkdir -p "$dir/lib" "$dir/include/SDL2"
  # SDL's own configuration for Emscripten (include/SDL_config_emscripten.h): its video,
  # audio, touch and gamepad drivers, no threads in the page. Its CMake build would spend
  # minutes probing the compiler for what that file already says.
  local folders=(. atomic audio audio/disk audio/dummy audio/emscripten cpuinfo dynapi events
    file filesystem/emscripten haptic haptic/dummy hidapi joystick joystick/emscripten
    joystick/virtual libm loadso/dlopen locale locale/emscripten misc misc/emscripten power
    power/emscripten render render/opengles2 render/software sensor sensor/dummy stdlib thread
    thread/generic timer timer/unix video video/dummy video/emscripten video/yuv2rgb)
  (cd "$src/src" && for folder in "${folders[@]}"; do find "$folder" -maxdepth 1 -name '*.c'; done |
    sort) | (cd "$src/src" && compile_all "$dir/obj" $common_flags $sdl_flags -w -I"$src/include" \
    -idirafter "$src/src/video/khronos" -DSDL_STATIC_LIB)
  emar rcs "$dir/lib/libSDL2.a" "$dir/obj"/*.o
  cp "$src/include/"*.h "$dir/include/SDL2/"
  rm -rf "$dir/obj"
  mark_built "$dir" "$sdl_flags"
}

build_sdl2_mixer() {
  local version dir src sdl_dir
  version="$(installed_version libsdl2-mixer-dev)"
  dir="$cache/libsdl2-mixer-$version"
  sdl_dir="$cache/libsdl2-$(installed_version libsdl2-dev)"
  built "$dir" && [ "$(cat "$dir/.sdl2" 2>/dev/null)" = "$sdl_dir" ] && return
  fetch_source libsdl2-mixer "$version" "$dir/source"
  log "building SDL2_mixer $version"
  src="$dir/source/src"
  rm -rf "$dir/obj" "$dir/lib" "$dir/include"
  mkdir -p "$dir/lib" "$dir/include/SDL2"
  # The game's sounds are synthesised into memory and played as raw chunks: no codec at all
  # (no MUSIC_* format is defined, so the codec files compile to nothing).
  (cd "$src/src" && find . codecs -maxdepth 1 -name '*.c' | sort) |
    (cd "$src/src" && compile_all "$dir/obj" $common_flags -w -I"$src/include" -I"$src/src" \
      -I"$src/src/codecs" -I"$sdl_dir/include/SDL2")
  emar rcs "$dir/lib/libSDL2_mixer.a" "$dir/obj"/*.o
  cp "$src/include/SDL_mixer.h" "$dir/include/SDL2/"
  rm -rf "$dir/obj"
  echo "$sdl_dir" >"$dir/.sdl2"
  mark_built "$dir"
}

build_bullet() {
  local version dir src
  version="$(installed_version libbullet-dev)"
  dir="$cache/bullet-$version"
  built "$dir" && return
  fetch_source bullet "$version" "$dir/source"
  log "building Bullet $version (LinearMath, BulletCollision, BulletDynamics)"
  src="$dir/source/src/src"
  rm -rf "$dir/obj" "$dir/lib" "$dir/include"
  mkdir -p "$dir/lib" "$dir/include/bullet"
  for part in LinearMath BulletCollision BulletDynamics; do
    (cd "$src" && find "$part" -name '*.cpp' | sort) |
      (cd "$src" && compile_all "$dir/obj/$part" $common_flags -I"$src")
    emar rcs "$dir/lib/lib$part.a" "$dir/obj/$part"/*.o
  done
  # The headers as Debian lays them out (include/bullet).
  (cd "$src" && find . -name '*.h' -exec cp --parents {} "$dir/include/bullet/" \;)
  rm -rf "$dir/obj"
  mark_built "$dir"
}

# What SaveStore never asks of SQLite, left out of the page's copy: the save is one table read
# and written with prepared statements and an upsert in rollback-journal transactions, its schema
# checked through sqlite_master, PRAGMA table_info and PRAGMA integrity_check. A save file that
# holds a view, a trigger or a virtual table is not the game's own: the page's SQLite does not
# read such a schema, and the game sets the file aside as unreadable with SQLite's reason, as
# the desktop does with its own. Some of these change the SQL grammar, so they are given when
# the one-file source is generated as well as when it is compiled. (Leaving out ATTACH, VACUUM
# or the pager's pragmas leaves this release's source calling what it left out.)
sqlite_omit=(
  SQLITE_OMIT_JSON SQLITE_OMIT_WINDOWFUNC SQLITE_OMIT_DEPRECATED SQLITE_OMIT_SHARED_CACHE
  SQLITE_OMIT_PROGRESS_CALLBACK SQLITE_OMIT_UTF16 SQLITE_OMIT_COMPLETE SQLITE_OMIT_DECLTYPE
  SQLITE_OMIT_TRACE SQLITE_OMIT_AUTHORIZATION SQLITE_OMIT_EXPLAIN SQLITE_OMIT_ANALYZE
  SQLITE_OMIT_REINDEX SQLITE_OMIT_FOREIGN_KEY SQLITE_OMIT_AUTOINCREMENT
  SQLITE_OMIT_GENERATED_COLUMNS SQLITE_OMIT_DATETIME_FUNCS SQLITE_OMIT_LOCALTIME
  SQLITE_OMIT_COMPILEOPTION_DIAGS SQLITE_OMIT_GET_TABLE SQLITE_OMIT_INCRBLOB
  SQLITE_OMIT_TCL_VARIABLE SQLITE_OMIT_INTROSPECTION_PRAGMAS SQLITE_OMIT_WAL
  SQLITE_OMIT_AUTOMATIC_INDEX SQLITE_OMIT_DESERIALIZE SQLITE_OMIT_CASE_SENSITIVE_LIKE_PRAGMA
  SQLITE_OMIT_FLAG_PRAGMAS SQLITE_OMIT_SCHEMA_VERSION_PRAGMAS SQLITE_OMIT_BLOB_LITERAL
  SQLITE_OMIT_HEX_INTEGER SQLITE_OMIT_ALTERTABLE SQLITE_OMIT_VIRTUALTABLE SQLITE_OMIT_TRIGGER
  SQLITE_OMIT_VIEW SQLITE_OMIT_CTE SQLITE_OMIT_COMPOUND_SELECT SQLITE_OMIT_XFER_OPT
  SQLITE_OMIT_OR_OPTIMIZATION SQLITE_OMIT_LIKE_OPTIMIZATION SQLITE_OMIT_BETWEEN_OPTIMIZATION
  SQLITE_OMIT_TRUNCATE_OPTIMIZATION SQLITE_OMIT_AUTOVACUUM SQLITE_OMIT_QUICKBALANCE
  SQLITE_OMIT_BTREECOUNT SQLITE_OMIT_LOOKASIDE SQLITE_MAX_EXPR_DEPTH=0 SQLITE_UNTESTABLE
  SQLITE_DEFAULT_MEMSTATUS=0)
sqlite_flags="$(printf -- '-D%s ' "${sqlite_omit[@]}")"
sqlite_flags="${sqlite_flags% }"

build_sqlite() {
  local version dir src
  version="$(installed_version libsqlite3-dev)"
  dir="$cache/sqlite3-$version"
  built "$dir" "$sqlite_flags" && return
  fetch_source sqlite3 "$version" "$dir/source"
  log "building SQLite $version"
  src="$dir/source/src"
  # The one-file amalgamation is generated by the source tree's own tools (host compiler, tclsh).
  mkdir -p "$dir/gen"
  (cd "$dir/gen" && "$src/configure" --disable-tcl --disable-readline >"$dir/configure.log" &&
    make -j "$jobs" OPTS="$sqlite_flags" sqlite3.c sqlite3.h >"$dir/build.log")
  mkdir -p "$dir/include" "$dir/lib"
  cp "$dir/gen/sqlite3.h" "$dir/include/"
  # The page has no threads and loads no extensions.
  emcc $common_flags -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DQS=0 \
    $sqlite_flags -c "$dir/gen/sqlite3.c" -o "$dir/gen/sqlite3.o"
  emar rcs "$dir/lib/libsqlite3.a" "$dir/gen/sqlite3.o"
  rm -rf "$dir/gen"
  mark_built "$dir" "$sqlite_flags"
}

# The optimiser that shrinks the page's script (emcc --closure 1), from npm, of the age of
# Debian's Emscripten: Debian's own closure-compiler is too old for the script emcc writes.
closure_version="20220104.0.0"
install_closure() {
  local dir="$cache/closure-$closure_version"
  [ -x "$dir/node_modules/.bin/google-closure-compiler" ] && return
  log "installing google-closure-compiler $closure_version"
  rm -rf "$dir"
  mkdir -p "$dir"
  npm install --prefix "$dir" --no-audit --no-fund --loglevel=error \
    "google-closure-compiler@$closure_version" >&2
}

install_closure
build_sdl2
build_sdl2_mixer
build_bullet
build_sqlite

# One prefix the web preset reads: the header-only libraries come from the machine's own
# Debian packages (nlohmann-json3-dev, libglm-dev, libcli11-dev, libstb-dev).
prefix="$cache/prefix-emcc-$emcc_version"
rm -rf "$prefix"
mkdir -p "$prefix/include" "$prefix/lib"
for header in nlohmann glm CLI stb; do ln -s "/usr/include/$header" "$prefix/include/$header"; done
for dir in "$cache/libsdl2-$(installed_version libsdl2-dev)" \
  "$cache/libsdl2-mixer-$(installed_version libsdl2-mixer-dev)" \
  "$cache/bullet-$(installed_version libbullet-dev)" \
  "$cache/sqlite3-$(installed_version libsqlite3-dev)"; do
  # Timestamps kept: a rebuilt prefix is not a change of every header the game includes.
  cp -rp "$dir/include/." "$prefix/include/"
  for entry in "$dir/lib/"*.a; do ln -sfn "$entry" "$prefix/lib/$(basename "$entry")"; done
done
ln -sfn "$cache/closure-$closure_version/node_modules/.bin/google-closure-compiler" "$prefix/closure-compiler"
echo "$prefix"
