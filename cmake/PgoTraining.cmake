# The training run of an optimisation by profile, run by the build in the
# instrumented tree (cmake -DTREE=<its build dir> -P PgoTraining.cmake):
# what a user does, so that the profile weighs the paths a user takes. The
# real program under a virtual X server of its own, with real X input: a
# file opened through the Open dialog, Page Down and an ignored key 400
# times each, the pointer swept over the grid, files opened and closed;
# then, in the toolkit's offscreen platform, Page Downs and hex digits
# typed over the cells at a user's pace.
foreach(run
    "${TREE}/bench/mainwnd/xvfb_bench;0"
    "env;QT_QPA_PLATFORM=offscreen;${TREE}/bench/mainwnd/mainwnd_bench;--benchmark_filter=BM_PageDownAtPace|BM_TypedHexDigitAtPace")
  execute_process(COMMAND ${run} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0)
    # A profile of half a run would steer the optimiser wrong: no build.
    message(FATAL_ERROR "The training run failed (${result}): ${run}\n${out}")
  endif()
endforeach()
