# Runs a Windows test program under wine in a folder of its own, with a
# wine prefix linked from the one the build made (its registry copied,
# since wine rewrites it); fails unless the program ends with 0. The
# folder is removed afterwards.
# Run by ctest: cmake -DWINE=... -DWINESERVER=... -DPREFIX=... -DWORK=...
#   -DPROGRAM=... -DFILES="a;b" -DARGS="x;y" -P wine_run.cmake
# (FILES: copied into the folder beside the program, which runs there.)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(CHMOD ${WORK} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

execute_process(COMMAND cp -al ${PREFIX} ${WORK}/.wine RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cannot link the wine prefix ${PREFIX}")
endif()
file(GLOB registry ${PREFIX}/*.reg)
foreach(file ${registry})
  get_filename_component(name ${file} NAME)
  file(REMOVE ${WORK}/.wine/${name})
  file(COPY ${file} DESTINATION ${WORK}/.wine)
endforeach()
file(COPY ${PROGRAM} ${FILES} DESTINATION ${WORK})
get_filename_component(program ${PROGRAM} NAME)

set(wine_env --unset=DISPLAY WINEDEBUG=-all WINEPREFIX=${WORK}/.wine)
execute_process(COMMAND ${CMAKE_COMMAND} -E env ${wine_env} ${WINE} ${program} ${ARGS}
                WORKING_DIRECTORY ${WORK} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err
                TIMEOUT 120)
execute_process(COMMAND ${CMAKE_COMMAND} -E env ${wine_env} ${WINESERVER} -k OUTPUT_QUIET ERROR_QUIET)
message(STATUS "${program}:\n${out}${err}")
file(REMOVE_RECURSE ${WORK})
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${program} under wine ended with ${rc}")
endif()
