# cmake -DBUILD=<build folder> -DPREFIX=<scratch folder> -P notices_install_test.cmake: installs
# the build into the scratch folder and fails unless the licence and the notices are there,
# whole, under share/doc/pebblecove.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${PREFIX}"
                RESULT_VARIABLE failed OUTPUT_QUIET)
if(failed)
  message(FATAL_ERROR "cmake --install into ${PREFIX} failed")
endif()
get_filename_component(source "${CMAKE_CURRENT_LIST_DIR}/../.." ABSOLUTE)
foreach(name LICENSE THIRD_PARTY_NOTICES.md)
  set(installed "${PREFIX}/share/doc/pebblecove/${name}")
  if(NOT EXISTS "${installed}")
    message(FATAL_ERROR "the install has no ${installed}")
  endif()
  file(SHA256 "${installed}" got)
  file(SHA256 "${source}/${name}" want)
  if(NOT got STREQUAL want)
    message(FATAL_ERROR "${installed} differs from the source tree's ${name}")
  endif()
endforeach()
file(REMOVE_RECURSE "${PREFIX}")
