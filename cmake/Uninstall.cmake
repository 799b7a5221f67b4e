# Removes what the last cmake --install of this build folder put in place, as
# listed in its install_manifest.txt (pip does not know these files):
#
#   cmake --build build --target uninstall
#   DESTDIR=D cmake --build build --target uninstall    (after a staged install)
#
# Run with -DMANIFEST=<build>/install_manifest.txt.  Folders that the install
# created stay behind.

if(NOT EXISTS "${MANIFEST}")
    message(FATAL_ERROR
        "Nothing to uninstall: ${MANIFEST} does not exist (cmake --install writes it).")
endif()
file(STRINGS "${MANIFEST}" _installed)
foreach(_file IN LISTS _installed)
    set(_file "$ENV{DESTDIR}${_file}")
    if(EXISTS "${_file}" OR IS_SYMLINK "${_file}")
        message(STATUS "Removing: ${_file}")
        file(REMOVE "${_file}")
        if(EXISTS "${_file}")
            message(FATAL_ERROR "Could not remove ${_file}.")
        endif()
    else()
        message(STATUS "Not there (already removed): ${_file}")
    endif()
endforeach()
