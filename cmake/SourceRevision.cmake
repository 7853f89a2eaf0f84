# Run at every build (cmake -DSOURCE_DIR=<tree> -DOUTPUT=<header> -P SourceRevision.cmake):
# writes the git revision the game is built from into OUTPUT, as PEBBLECOVE_SOURCE_REVISION,
# such as "503b71d5c2e1" or "503b71d5c2e1-dirty" with changes not committed. Outside a git
# checkout of this tree (a source archive, say) it is what the environment's
# PEBBLECOVE_SOURCE_REVISION says, or empty: the game then says the revision is unknown. The
# header is rewritten only when the revision changed, so a build with nothing new rebuilds
# nothing.
set(revision "$ENV{PEBBLECOVE_SOURCE_REVISION}")
find_package(Git QUIET)
if(GIT_EXECUTABLE)
  execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" rev-parse --show-toplevel
                  OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE top_failed ERROR_QUIET)
  # Only this tree's own history: an archive unpacked inside another checkout is not it.
  if(NOT top_failed)
    file(REAL_PATH "${top}" top)
    file(REAL_PATH "${SOURCE_DIR}" source)
  endif()
  if(NOT top_failed AND top STREQUAL source)
    execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" rev-parse --short=12 HEAD
                    OUTPUT_VARIABLE head OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE head_failed ERROR_QUIET)
    if(NOT head_failed AND head)
      set(revision "${head}")
      execute_process(COMMAND "${GIT_EXECUTABLE}" --no-optional-locks -C "${SOURCE_DIR}"
                              status --porcelain --untracked-files=no
                      OUTPUT_VARIABLE changes ERROR_QUIET)
      if(changes)
        string(APPEND revision "-dirty")
      endif()
    endif()
  endif()
endif()
# Only letters, digits and a few marks reach the C string.
string(REGEX REPLACE "[^A-Za-z0-9._+~-]" "" revision "${revision}")
set(text "// Written by cmake/SourceRevision.cmake at build time.\n#define PEBBLECOVE_SOURCE_REVISION \"${revision}\"\n")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUTPUT}" "${text}")
endif()
