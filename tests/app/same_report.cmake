# Runs the fixture twice with the same scripted input and fresh data dirs; the reports must match
# byte for byte, and hold the report's keys.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/input.txt "# taps and a hold\n0.1 tap\n0.5 down\n0.9 up\n1.2 space\n1.3 escape\n")
foreach(run a b)
  execute_process(
    COMMAND ${BEATCAR} --headless --scene ${FIXTURES}/scenes/core_fixture.json --frames 120
            --input ${WORK}/input.txt --data-dir ${WORK}/data-${run} --date 2026-03-01
            --report ${WORK}/report-${run}.json
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "beatcar exited with ${rc}")
  endif()
endforeach()
file(READ ${WORK}/report-a.json a)
file(READ ${WORK}/report-b.json b)
if(NOT a STREQUAL b)
  message(FATAL_ERROR "reports differ:\n${a}\n---\n${b}")
endif()
foreach(key "\"scene\": \"CoreFixture\"" "\"frames\": 120" "\"seconds\": 2.0" "\"result\": \"running\"" "\"prefs\"" "\"log\"")
  string(FIND "${a}" "${key}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "report lacks ${key}:\n${a}")
  endif()
endforeach()
