# Run by cpack on its staging copy of the install, before the package is made.
# CPACK_TEMPORARY_INSTALL_DIRECTORY holds the files as they will be installed.

set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
if(NOT EXISTS "${root}/usr/games/veltrano" AND NOT EXISTS "${root}/usr/bin/veltrano")
  message(FATAL_ERROR "no program in cpack's staging folder ${root}")
endif()

set(doc "${root}/usr/share/doc/veltrano")
file(MAKE_DIRECTORY "${doc}")
file(COPY "${CPACK_VELTRANO_COPYRIGHT}" DESTINATION "${doc}")
file(COPY "${CPACK_VELTRANO_CHANGELOG}" DESTINATION "${doc}")
file(GLOB_RECURSE to_compress "${doc}/changelog" "${root}/usr/share/man/*")
foreach(file IN LISTS to_compress)
  if(NOT file MATCHES "\\.gz$")
    execute_process(COMMAND gzip -9nf "${file}" RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "gzip ${file} failed")
    endif()
  endif()
endforeach()
