# Read by cpack for a cross build's package: dpkg-shlibdeps takes the target's
# libraries and their Depends from the package database of the unpacked
# target packages (packaging/arm64_sysroot.sh), not from this machine's.
if(NOT IS_DIRECTORY "${CPACK_VELTRANO_SHLIBDEPS_ADMINDIR}/info")
  message(FATAL_ERROR "A cross build's package needs VELTRANO_TARGET_DPKG, the target libraries' dpkg database")
endif()
set(SHLIBDEPS_EXECUTABLE dpkg-shlibdeps --admindir=${CPACK_VELTRANO_SHLIBDEPS_ADMINDIR})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CPACK_VELTRANO_TARGET_LIBRARY_DIRS})
