# Packs IN into OUT with gzip at its best, without the file's name or time,
# so that the same input gives the same bytes. cmake -DIN=... -DOUT=... -P gzip.cmake
get_filename_component(out_dir ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${out_dir})
execute_process(COMMAND gzip -9nc INPUT_FILE ${IN} OUTPUT_FILE ${OUT} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "gzip could not pack ${IN}: ${result}")
endif()
