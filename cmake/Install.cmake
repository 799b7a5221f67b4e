# Installs the module, with its type stub beside it, where the interpreter
# the module is built for imports modules from:
#
#   cmake --install build               the interpreter's own site-packages
#   cmake --install build --prefix P    P/lib/pythonX.Y/site-packages
#                                       (Windows: P/Lib/site-packages; Debian's
#                                       python3: P/local/lib/python3.Y/dist-packages)
#   DESTDIR=D cmake --install build     D followed by the interpreter's
#                                       site-packages (staging for packages)
#
# The interpreter is asked at configure time for its platlib directory and its
# prefix.  The default install prefix becomes the interpreter's prefix, and the
# module goes to platlib relative to that prefix, so that a prefix given at
# install time keeps the interpreter's layout.  -DCALCULOSVARIOS_INSTALL_DIR=D
# puts the module elsewhere: D relative to the prefix, or an absolute D (for
# instance an application's pyx/Brenoxa/librerias/enlaceDatos_v4710 folder).

execute_process(
    COMMAND "${CALCULOSVARIOS_PYTHON_EXECUTABLE}" -c
        "import sys, sysconfig; sys.stdout.write('\\n'.join([sys.exec_prefix, sysconfig.get_path('platlib')]))"
    OUTPUT_VARIABLE _cv_info
    RESULT_VARIABLE _cv_rc)
if(NOT _cv_rc EQUAL 0)
    message(FATAL_ERROR "Could not ask ${CALCULOSVARIOS_PYTHON_EXECUTABLE} where it installs modules.")
endif()
string(REPLACE "\n" ";" _cv_info "${_cv_info}")
list(GET _cv_info 0 _cv_python_prefix)
list(GET _cv_info 1 _cv_python_platlib)
file(TO_CMAKE_PATH "${_cv_python_prefix}" _cv_python_prefix)
file(TO_CMAKE_PATH "${_cv_python_platlib}" _cv_python_platlib)

# The prefix follows the interpreter unless the user chose one.  A prefix that
# an earlier configure took from another interpreter follows the new one, and
# a build directory configured before the module had install rules still
# holds CMake's own default, which follows the interpreter too.  (The install
# tests read CALCULOSVARIOS_PREFIX_FOLLOWS_PYTHON.)
set(CALCULOSVARIOS_PREFIX_FOLLOWS_PYTHON FALSE)
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
    set(CALCULOSVARIOS_PREFIX_FOLLOWS_PYTHON TRUE)
elseif(DEFINED _CALCULOSVARIOS_PYTHON_PREFIX)
    if(CMAKE_INSTALL_PREFIX STREQUAL _CALCULOSVARIOS_PYTHON_PREFIX)
        set(CALCULOSVARIOS_PREFIX_FOLLOWS_PYTHON TRUE)
    endif()
elseif(EXISTS "${CMAKE_BINARY_DIR}/CMakeCache.txt"
       AND CMAKE_INSTALL_PREFIX MATCHES "^(/usr/local|.*/Program Files( \\(x86\\))?/${PROJECT_NAME})$")
    set(CALCULOSVARIOS_PREFIX_FOLLOWS_PYTHON TRUE)
endif()
if(CALCULOSVARIOS_PREFIX_FOLLOWS_PYTHON)
    set(CMAKE_INSTALL_PREFIX "${_cv_python_prefix}" CACHE PATH
        "Install prefix (default: the prefix of the interpreter the module is built for)" FORCE)
endif()
set(_CALCULOSVARIOS_PYTHON_PREFIX "${_cv_python_prefix}" CACHE INTERNAL
    "The interpreter's prefix that the install prefix was set to")

set(CALCULOSVARIOS_INSTALL_DIR "" CACHE STRING
    "Where cmake --install puts the module: relative to the install prefix, or absolute (default: the interpreter's site-packages)")
if(CALCULOSVARIOS_INSTALL_DIR)
    set(_cv_destination "${CALCULOSVARIOS_INSTALL_DIR}")
else()
    # platlib below the interpreter's prefix: keep it relative, so that a
    # prefix given at install time gets the same layout.  Otherwise (an
    # interpreter whose site-packages lives elsewhere) the path stays absolute.
    file(RELATIVE_PATH _cv_destination "${_cv_python_prefix}" "${_cv_python_platlib}")
    if(_cv_destination MATCHES "^\\.\\./" OR IS_ABSOLUTE "${_cv_destination}")
        set(_cv_destination "${_cv_python_platlib}")
    endif()
endif()
message(STATUS "cmake --install puts calculosVarios into ${_cv_destination}"
               " (prefix ${CMAKE_INSTALL_PREFIX})")

install(TARGETS calculosVarios
        LIBRARY DESTINATION "${_cv_destination}" COMPONENT calculosVarios
        RUNTIME DESTINATION "${_cv_destination}" COMPONENT calculosVarios)
install(FILES "${PROJECT_SOURCE_DIR}/calculosVarios.pyi"
        DESTINATION "${_cv_destination}" COMPONENT calculosVarios)
if(MSVC)
    # The debugger finds the module's symbols beside it.
    install(FILES "$<TARGET_PDB_FILE:calculosVarios>"
            DESTINATION "${_cv_destination}" COMPONENT calculosVarios OPTIONAL)
endif()

# pip knows nothing of what cmake --install put in place: this target takes
# away the files of the last install from this build folder.
add_custom_target(uninstall
    COMMAND "${CMAKE_COMMAND}" "-DMANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt"
            -P "${CMAKE_CURRENT_LIST_DIR}/Uninstall.cmake"
    VERBATIM)
