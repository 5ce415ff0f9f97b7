# Runs qmllint over every QML file below ROOT; fails on any message or a non-zero result.
file(GLOB_RECURSE qml_files "${ROOT}/*.qml")
list(SORT qml_files)
list(LENGTH qml_files count)
if(count EQUAL 0)
    message(FATAL_ERROR "no QML files below ${ROOT}")
endif()
execute_process(COMMAND ${QMLLINT} ${qml_files}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT result EQUAL 0 OR NOT "${output}${errors}" STREQUAL "")
    message(FATAL_ERROR "qmllint found problems (${result}):\n${output}${errors}")
endif()
message(STATUS "qmllint: ${count} QML files clean")
