# Run after the web page's link (cmake -DPAGE=<folder> -DVERSION=<x.y.z>
# -DREVISION_HEADER=<SourceRevision.h> -P WebPageVersion.cmake): writes the game's version, and
# the source revision when known, into index.html over the mark the shell's foot leaves for it.
set(shown "${VERSION}")
if(EXISTS "${REVISION_HEADER}")
  file(STRINGS "${REVISION_HEADER}" line REGEX "PEBBLECOVE_SOURCE_REVISION \"[^\"]+\"")
  if(line MATCHES "\"([^\"]+)\"")
    string(APPEND shown " (${CMAKE_MATCH_1})")
  endif()
endif()
file(READ "${PAGE}/index.html" html)
string(REPLACE "@PEBBLECOVE_PAGE_VERSION@" "${shown}" html "${html}")
file(WRITE "${PAGE}/index.html" "${html}")
