# Helpers of the end-to-end scripts: one headless run of the executable, and the checks on its report.

# Runs beatcar headless with the given arguments plus --date, --data-dir WORK/<name> and
# --report WORK/<name>.json; fails on a non-zero exit; sets <out_var> to the report's text.
function(run_beatcar name out_var)
  execute_process(
    COMMAND ${BEATCAR} --headless --date 2026-05-01 --data-dir ${WORK}/${name}
            --report ${WORK}/${name}.json ${ARGN}
    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "beatcar (${name}) exited with ${rc}")
  endif()
  file(READ ${WORK}/${name}.json report)
  set(${out_var} "${report}" PARENT_SCOPE)
endfunction()

# Fails unless the report's member at the JSON path (after the report) equals `want`.
function(expect_report report want)
  string(JSON got GET "${report}" ${ARGN})
  if(NOT got STREQUAL want)
    string(REPLACE ";" "." where "${ARGN}")
    message(FATAL_ERROR "${where} is ${got}, expected ${want}")
  endif()
endfunction()
