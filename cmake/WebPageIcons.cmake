# Run when an icon's drawing changes (cmake -DSOURCE=<web/app> -DOUT=<folder> -DRSVG=<rsvg-convert>
# -DPNGQUANT=<pngquant> -DZOPFLIPNG=<zopflipng> -P WebPageIcons.cmake): draws the app's icons from
# web/app's drawings into OUT, puts each on a palette of its own colours, then packs it again
# with zopflipng. The icons are a good part of what the page's offline worker downloads: half
# the bytes of the drawn ones.
file(MAKE_DIRECTORY "${OUT}")
foreach(size 192 512)
  foreach(drawing icon icon-maskable)
    set(drawn "${OUT}/${drawing}-${size}.drawn.png")
    execute_process(COMMAND "${RSVG}" -w ${size} -h ${size} "${SOURCE}/${drawing}.svg" -o "${drawn}"
                    COMMAND_ERROR_IS_FATAL ANY)
    # The drawings are flat colours: on a palette of at most 256 only the antialiased edges
    # change, most by a few levels (at most 20 of 255, on the plain icon's rounded rim). A drawing that a palette could not carry at that quality
    # (pngquant's status 99) keeps its full colours.
    set(packed "${drawn}")
    execute_process(COMMAND "${PNGQUANT}" --quality 90-100 --speed 1 --strip --force
                            --output "${OUT}/${drawing}-${size}.palette.png" "${drawn}"
                    RESULT_VARIABLE quantized)
    if(quantized EQUAL 0)
      set(packed "${OUT}/${drawing}-${size}.palette.png")
    elseif(NOT quantized EQUAL 99)
      message(FATAL_ERROR "pngquant could not put ${drawing}-${size} on a palette (${quantized})")
    endif()
    # Lossless from here: no colour of a see-through pixel is changed either.
    execute_process(COMMAND "${ZOPFLIPNG}" -y "${packed}" "${OUT}/${drawing}-${size}.png"
                    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE "${drawn}" "${OUT}/${drawing}-${size}.palette.png")
  endforeach()
endforeach()
