# The training run of the optimisation by profile, run by the build in the
# instrumented tree (cmake -DTREE=<its build dir> -P PgoTraining.cmake):
# what a user does most, so that the profile weighs the paths a user takes.
# The main window on the toolkit's offscreen platform, with a file open:
# Page Downs and hex digits typed over the cells at a user's pace. It needs
# no X server; trained on the real program under Xvfb instead, the result
# is the same to a few thousand instructions a Page Down.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${TREE}/bench/mainwnd/mainwnd_bench
    --benchmark_filter=BM_PageDownAtPace|BM_TypedHexDigitAtPace
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
# A benchmark that skips with an error still answers 0: look at its output.
if(NOT result EQUAL 0 OR out MATCHES "ERROR OCCURRED" OR NOT out MATCHES "BM_TypedHexDigitAtPace")
  # A profile of half a run would steer the optimiser wrong: no build.
  message(FATAL_ERROR "The training run failed (${result}):\n${out}")
endif()
