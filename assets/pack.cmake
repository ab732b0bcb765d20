# Packs the generated files into veltrano.dat in catalogue order.
#   cmake -DDAT=<dat tool> -DWORK=<dir with pack_list.txt and the files> -P pack.cmake
#
# Every dat call gets -n0, or dat would sort the objects by name and break the
# indices the game reads them by. Runs of one type go in one call. The trailing
# info object that -n0 leaves is stripped last (-s1), so that object 87 is the
# file's last object.

file(STRINGS ${WORK}/pack_list.txt lines)
file(REMOVE ${WORK}/veltrano.dat)

function(add_run type files)
  if(files)
    execute_process(COMMAND ${DAT} -n0 veltrano.dat -a -t ${type} ${files}
                    WORKING_DIRECTORY ${WORK} RESULT_VARIABLE rc OUTPUT_QUIET)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "dat failed adding ${files}")
    endif()
  endif()
endfunction()

set(run_type "")
set(run_files "")
foreach(line IN LISTS lines)
  string(REPLACE " " ";" fields "${line}")
  list(GET fields 0 type)
  list(GET fields 1 file)
  if(NOT EXISTS ${WORK}/${file})
    message(FATAL_ERROR "missing ${WORK}/${file}")
  endif()
  if(NOT type STREQUAL run_type)
    add_run("${run_type}" "${run_files}")
    set(run_type ${type})
    set(run_files "")
  endif()
  list(APPEND run_files ${file})
endforeach()
add_run("${run_type}" "${run_files}")

execute_process(COMMAND ${DAT} -n0 -s1 veltrano.dat
                WORKING_DIRECTORY ${WORK} RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "dat failed stripping veltrano.dat")
endif()
