# Run after the web page's link, before its size is taken (cmake -DPAGE=<folder> -DGZIP=<gzip>
# [-DZOPFLI=<zopfli>] -P WebPageData.cmake): index.data is kept gzip-compressed, and the page
# unpacks it as it downloads (web/shell.html, DecompressionStream). zopfli writes the same gzip
# format as gzip -9, some 7 % smaller, in a few seconds more. The packed content is JSON, a sixth of its
# size so, whatever the server does about compression. A file already compressed is left as
# it is, so a second run changes nothing.
file(READ "${PAGE}/index.data" head LIMIT 2 HEX)
if(head STREQUAL "1f8b")
  return()
endif()
if(ZOPFLI)
  execute_process(COMMAND "${ZOPFLI}" -c "${PAGE}/index.data"
                  OUTPUT_FILE "${PAGE}/index.data.gz" COMMAND_ERROR_IS_FATAL ANY)
else()
  execute_process(COMMAND "${GZIP}" -9 -n -c "${PAGE}/index.data"
                  OUTPUT_FILE "${PAGE}/index.data.gz" COMMAND_ERROR_IS_FATAL ANY)
endif()
file(RENAME "${PAGE}/index.data.gz" "${PAGE}/index.data")
