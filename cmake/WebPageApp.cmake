# Run after the web page's link and size (cmake -DPAGE=<folder> -DSOURCE=<web/app> -DVERSION=<v>
# -DRSVG=<rsvg-convert> [-DICONS=<folder>] -P WebPageApp.cmake): makes the page an app that
# installs and plays offline. Puts in the icons, copies the manifest, names the build (the
# game's version and a digest of the page's files) in index.html and writes the service worker
# with that name and each file's digest. Run again on a changed folder, it names the folder's new
# build.
# The icons as the build drew and packed them (-DICONS=<folder>, cmake/WebPageIcons.cmake), or,
# without that folder, drawn here.
foreach(size 192 512)
  foreach(drawing icon icon-maskable)
    if(DEFINED ICONS)
      configure_file("${ICONS}/${drawing}-${size}.png" "${PAGE}/${drawing}-${size}.png" COPYONLY)
    else()
      execute_process(COMMAND "${RSVG}" -w ${size} -h ${size} "${SOURCE}/${drawing}.svg"
                              -o "${PAGE}/${drawing}-${size}.png" COMMAND_ERROR_IS_FATAL ANY)
    endif()
  endforeach()
endforeach()
set(files index.html index.js index.wasm index.data manifest.webmanifest
          icon-192.png icon-512.png icon-maskable-192.png icon-maskable-512.png)
configure_file("${SOURCE}/manifest.webmanifest" "${PAGE}/manifest.webmanifest" COPYONLY)

# The build's name: the page's own line naming it is left blank while the digest is taken.
set(mark "var pageBuild = '[^']*';")
file(READ "${PAGE}/index.html" html)
if(NOT html MATCHES "${mark}")
  message(FATAL_ERROR "${PAGE}/index.html has no line naming its build (${mark})")
endif()
string(REGEX REPLACE "${mark}" "var pageBuild = '';" html "${html}")
file(WRITE "${PAGE}/index.html" "${html}")
set(listing "")
foreach(name ${files})
  file(SHA256 "${PAGE}/${name}" digest)
  string(APPEND listing "${name} ${digest}\n")
endforeach()
string(SHA256 digest "${listing}")
string(SUBSTRING "${digest}" 0 16 digest)
set(build "${VERSION}-${digest}")
string(REPLACE "var pageBuild = '';" "var pageBuild = '${build}';" html "${html}")
file(WRITE "${PAGE}/index.html" "${html}")

# The worker checks each file it caches against the digest of the file as served.
set(entries "")
foreach(name ${files})
  file(SHA256 "${PAGE}/${name}" digest)
  set(key "${name}")
  if(name STREQUAL "index.html")
    set(key "./")
  endif()
  list(APPEND entries "\n  ['${key}', '${digest}']")
endforeach()
list(JOIN entries "," entries)
file(READ "${SOURCE}/sw.js" worker)
string(REPLACE "@PAGE_BUILD@" "${build}" worker "${worker}")
string(REPLACE "@PAGE_FILES@" "[${entries}\n]" worker "${worker}")
file(WRITE "${PAGE}/sw.js" "${worker}")
file(WRITE "${PAGE}/build.txt" "${build}\n")
