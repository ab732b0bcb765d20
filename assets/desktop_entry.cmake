# Installs the menu entry, its Exec line naming the installed program, so that
# the entry works also where the program's folder is not on the PATH.
# Run by cmake --install, with VELTRANO_BINDIR, VELTRANO_APPDIR (relative to
# the prefix, or absolute) and VELTRANO_DESKTOP_IN set.

function(under_prefix dir out_var)
  if(IS_ABSOLUTE "${dir}")
    set(${out_var} "${dir}" PARENT_SCOPE)
  else()
    set(${out_var} "${CMAKE_INSTALL_PREFIX}/${dir}" PARENT_SCOPE)
  endif()
endfunction()

under_prefix("${VELTRANO_BINDIR}" bindir)
under_prefix("${VELTRANO_APPDIR}" appdir)
# A quoted Exec argument has ", `, $ and \ escaped with a backslash.
string(REGEX REPLACE "([\"`$\\])" "\\\\\\1" exec "${bindir}/veltrano")
set(VELTRANO_EXEC "\"${exec}\"")
set(entry "$ENV{DESTDIR}${appdir}/veltrano.desktop")
message(STATUS "Installing: ${entry}")
configure_file("${VELTRANO_DESKTOP_IN}" "${entry}" @ONLY)
