# From a fresh data dir, the autoplayer starts the selected stage on the home scene (one energy),
# plays it through the loading scene, and takes the way home from the success page.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(
  COMMAND ${BEATCAR} --headless --scene MainPage --autoplay --seconds 100 --data-dir ${WORK}/data
          --date 2026-05-01 --report ${WORK}/report.json
  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "beatcar exited with ${rc}")
endif()
file(READ ${WORK}/report.json report)
string(JSON scene GET "${report}" scene)
string(JSON result GET "${report}" result)
string(JSON record GET "${report}" prefs Stage1)
string(JSON special GET "${report}" prefs StageS1)
string(JSON finished GET "${report}" prefs CurrentFinishStage)
if(NOT scene STREQUAL "MainPage" OR NOT result STREQUAL "success")
  message(FATAL_ERROR "ended in ${scene} with ${result}")
endif()
if(NOT record STREQUAL "1#3#100" OR NOT special STREQUAL "0#0#0" OR NOT finished EQUAL 0)
  message(FATAL_ERROR "records after the road: Stage1=${record} StageS1=${special} CurrentFinishStage=${finished}")
endif()
