# Everything a player does on the home scene, from a script: a swipe moves the carousel on one
# stage, a skipped video pays nothing, and the next one, answered finished, pays its diamonds.
include(${CMAKE_CURRENT_LIST_DIR}/run_beatcar.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/input.txt
  "# the first visit's award dialog covers the carousel; then a swipe on the carousel, whose\n"
  "# centre is at (540, 880) of the 1080 x 1920 canvas\n"
  "0.5 click /Canvas/AwardPage/Panel/Close\n"
  "2 drag 900 880 100 880 150\n"
  "4 ad skipped\n"
  "4 click /Canvas/TopBar/Diamonds/Add\n"
  "5 click /Canvas/VideoPage/Panel/Watch\n"
  "7 ad finished\n"
  "7 click /Canvas/TopBar/Diamonds/Add\n"
  "8 click /Canvas/VideoPage/Panel/Watch\n")
run_beatcar(home report --scene MainPage --seconds 10 --input ${WORK}/input.txt)
expect_report("${report}" 1 home currentMusicIndex)
expect_report("${report}" 100 prefs MainZuanshi)  # from the finished video only
foreach(line "The ad was skipped before reaching the end." "The ad was successfully shown.")
  string(FIND "${report}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the log lacks \"${line}\"")
  endif()
endforeach()
