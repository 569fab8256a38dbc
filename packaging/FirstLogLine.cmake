# Starts the program headless with a fresh data folder and checks that the
# log's first line names the program and its version.
# cmake -DPROGRAM=<moonbrew> -DFOLDER=<scratch folder> -DVERSION=<x.y.z> -P FirstLogLine.cmake
file(REMOVE_RECURSE "${FOLDER}")
file(MAKE_DIRECTORY "${FOLDER}")
file(WRITE "${FOLDER}/script.txt" "frames 1\nquit\n")
execute_process(COMMAND "${PROGRAM}" --headless --data-dir "${FOLDER}/data" --script "${FOLDER}/script.txt"
  RESULT_VARIABLE status ERROR_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the program ended with ${status}")
endif()
file(STRINGS "${FOLDER}/data/moonbrew.log" lines)
list(GET lines 0 first)
if(NOT first MATCHES "info: moonbrew ${VERSION} starting$")
  message(FATAL_ERROR "the log's first line is '${first}'")
endif()
file(REMOVE_RECURSE "${FOLDER}")
