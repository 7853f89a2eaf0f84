# Run when an icon's drawing changes (cmake -DSOURCE=<web/app> -DOUT=<folder> -DRSVG=<rsvg-convert>
# -DZOPFLIPNG=<zopflipng> -P WebPageIcons.cmake): draws the app's icons from web/app's drawings
# into OUT, then packs each PNG again with zopflipng, the same pixels in about a quarter fewer
# bytes. The icons are a good part of what the page's offline worker downloads.
file(MAKE_DIRECTORY "${OUT}")
foreach(size 192 512)
  foreach(drawing icon icon-maskable)
    set(drawn "${OUT}/${drawing}-${size}.drawn.png")
    execute_process(COMMAND "${RSVG}" -w ${size} -h ${size} "${SOURCE}/${drawing}.svg" -o "${drawn}"
                    COMMAND_ERROR_IS_FATAL ANY)
    # Lossless: no colour of a see-through pixel is changed either.
    execute_process(COMMAND "${ZOPFLIPNG}" -y "${drawn}" "${OUT}/${drawing}-${size}.png"
                    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE "${drawn}")
  endforeach()
endforeach()
