# Read by ctest after the suites' discovered tests (a TEST_INCLUDE_FILES entry), where the lists
# engine_tests_TESTS and game_tests_TESTS name every GoogleTest test: gives each its labels by
# what it runs, so that `ctest -L unit` (or -LE gl) picks the tests a machine can run.
#   gl    opens a GL context or a window
#   tool  runs the built game, or another program or script, as a process
#   unit  neither: in the test's own process, no window
# (The fourth label, slow, is for the long runs of the optimised game in tests/CMakeLists.txt;
# no GoogleTest test is one.)
# A test name is "Suite.Test", or "Prefix/Suite.Test/Param  # GetParam() = ..." for a
# parameterised one.
set(gl_tests "(^|/)(RendererTest|RendererWindowDepth|WindowedRunner)\\.|^Recording\\.AScriptedWindowedRun")
set(tool_tests "(^|/)(WindowedRunner|Version|SourceRevision|Recording|FirstIslandScriptTest|ReportRunTest|ReportFolderTest|ReportResumeTest|ReportPolicyTest|RunnerTest|GameInvariantsProcessTest|PlayersRecordingsTest)\\.")
set(xvfb_run_tests "^Recording\\.AScriptedWindowedRun")
foreach(name IN LISTS engine_tests_TESTS game_tests_TESTS)
  set(labels "")
  foreach(label gl tool)
    if(name MATCHES "${${label}_tests}")
      list(APPEND labels ${label})
    endif()
  endforeach()
  if(NOT labels)
    set(labels unit)
  endif()
  set_tests_properties("${name}" PROPERTIES LABELS "${labels}")
  # Tests that start an X server with `xvfb-run -a` take turns: two of them starting at once can
  # pick the same free display number, and one game then finds no server there.
  if(name MATCHES "${xvfb_run_tests}")
    set_tests_properties("${name}" PROPERTIES RESOURCE_LOCK xvfb-run)
  endif()
endforeach()
