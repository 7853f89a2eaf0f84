# The game's licence and the notices of what it ships: installed beside the game's other
# documents, and packed into the web page's data (the page's "Licences" line shows them).
# Included from the top-level CMakeLists.txt once the game and its tests are defined.
include(GNUInstallDirs)
set(PEBBLECOVE_NOTICES "${CMAKE_SOURCE_DIR}/LICENSE" "${CMAKE_SOURCE_DIR}/THIRD_PARTY_NOTICES.md")

if(EMSCRIPTEN)
  target_link_options(pebblecove PRIVATE
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/LICENSE@/notices/LICENSE"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/THIRD_PARTY_NOTICES.md@/notices/THIRD_PARTY_NOTICES.md")
  set_property(TARGET pebblecove APPEND PROPERTY LINK_DEPENDS ${PEBBLECOVE_NOTICES})
else()
  install(FILES ${PEBBLECOVE_NOTICES} DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/doc/pebblecove")
endif()

if(TARGET engine_tests)
  # The notices test checks that each library the engine links has its notice.
  get_target_property(engine_links engine LINK_LIBRARIES)
  list(JOIN engine_links "," engine_links)
  set_source_files_properties(${CMAKE_SOURCE_DIR}/tests/engine/app/VersionTest.cpp
    DIRECTORY ${CMAKE_SOURCE_DIR}/tests
    PROPERTIES COMPILE_DEFINITIONS
      "PEBBLECOVE_ENGINE_LINKS=\"${engine_links}\";PEBBLECOVE_NOTICES_FILE=\"${CMAKE_SOURCE_DIR}/THIRD_PARTY_NOTICES.md\";PEBBLECOVE_SOURCE_DIR=\"${CMAKE_SOURCE_DIR}\";PEBBLECOVE_REVISION_SCRIPT=\"${CMAKE_SOURCE_DIR}/cmake/SourceRevision.cmake\";PEBBLECOVE_CMAKE=\"${CMAKE_COMMAND}\"")
  # The checked-in notices are what tools/notices/build_notices.py writes from this machine's
  # Debian copyright files.
  find_package(Python3 COMPONENTS Interpreter)
  if(Python3_Interpreter_FOUND)
    add_test(NAME NoticesAreUpToDate
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/notices/build_notices.py --check)
    set_tests_properties(NoticesAreUpToDate PROPERTIES LABELS tool)
  endif()
  # The install puts the licence and the notices where a Debian package keeps its documents.
  add_test(NAME Notices.InstalledWithTheGame
           COMMAND ${CMAKE_COMMAND} -DBUILD=${CMAKE_BINARY_DIR}
                   -DPREFIX=${CMAKE_BINARY_DIR}/notices-install-test
                   -P ${CMAKE_SOURCE_DIR}/tests/tools/notices_install_test.cmake)
  set_tests_properties(Notices.InstalledWithTheGame PROPERTIES LABELS tool)
endif()
