# A scripted input file with a bad line stops the run with the file and line in the message.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/input.txt "0.1 tap\n\n0.2 jump\n")
execute_process(
  COMMAND ${BEATCAR} --headless --scene ${FIXTURES}/scenes/core_fixture.json --frames 10
          --input ${WORK}/input.txt --data-dir ${WORK}/data
  RESULT_VARIABLE rc ERROR_VARIABLE err)
if(rc EQUAL 0)
  message(FATAL_ERROR "a bad input line must fail the run")
endif()
string(FIND "${err}" "input.txt:3:" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the error does not name line 3: ${err}")
endif()
