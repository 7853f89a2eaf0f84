# Run after the web page's link (cmake -DPAGE=<folder> -P WebPageSize.cmake): writes what the
# page downloads, index.js, index.wasm and index.data together, into index.html over the mark
# the shell leaves for it. Only the link knows those sizes, and the loader counts only the data.
set(total 0)
foreach(name index.js index.wasm index.data)
  file(SIZE "${PAGE}/${name}" size)
  math(EXPR total "${total} + ${size}")
endforeach()
file(READ "${PAGE}/index.html" html)
string(REPLACE "@PAGE_DOWNLOAD_BYTES@" "${total}" html "${html}")
file(WRITE "${PAGE}/index.html" "${html}")
