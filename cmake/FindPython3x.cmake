# Takes the Python 3 that the user names, -DPython3_EXECUTABLE=..., as CMake's
# own FindPython3 takes that hint: it must be a CPython 3.8 to 3.15 that runs
# here, with its headers, of the word size of the code this build makes, or
# configure stops and says why.  Nothing is searched for: a build is for
# Python 3 only when one is named (cmake/Interpreter.cmake decides).  Sets
# Python3_EXECUTABLE (in the cache: the interpreter's own sys.executable, so
# a pyenv shim named is not what the build folder keeps), Python3_VERSION,
# Python3_INCLUDE_DIR, Python3_LIBRARY_DIR and Python3_LIBRARY (for programs
# that embed the interpreter), Python3_IMPORT_LIBRARY_DIR (where Windows keeps
# python3X.lib), Python3_MODULE_SUFFIX (its sysconfig EXT_SUFFIX, which the
# module's file name ends with: calculosVarios.cpython-311-x86_64-linux-gnu.so)
# and the CALCULOSVARIOS_PYTHON_* variables (cmake/PythonVariables.cmake).
# A cross build runs no interpreter: see _python3x_cross below.

set(_python3x_supported "3.8 to 3.15")

include("${CMAKE_CURRENT_LIST_DIR}/ProbeInterpreter.cmake")

# How _calculosvarios_probe_interpreter judges a candidate's first line: a
# CPython 3.8 to 3.15, or refused; one that writes no version does not answer
# as a Python 3 does.
function(_python3x_version out)
    string(REGEX MATCH "^([0-9]+)\\.([0-9]+) ([a-z]*)" version_line "${out}")
    set(version "")
    if(version_line)
        set(version "${CMAKE_MATCH_1}.${CMAKE_MATCH_2}")
        set(major "${CMAKE_MATCH_1}")
        set(minor "${CMAKE_MATCH_2}")
        set(implementation "${CMAKE_MATCH_3}")
        if(NOT major EQUAL 3 OR minor LESS 8 OR minor GREATER 15)
            if(version STREQUAL "2.7")
                set(why "it is Python 2.7, not a Python 3: name a 2.7 with -DPython2_EXECUTABLE")
            else()
                set(why "it is Python ${version}; the module is built for Python ${_python3x_supported}")
            endif()
            set(why "${why}" PARENT_SCOPE)
        elseif(NOT implementation STREQUAL "cpython")
            set(why
                "it is ${implementation} ${version}, not CPython: the module is built for CPython's own headers"
                PARENT_SCOPE)
        endif()
    endif()
    set(version "${version}" PARENT_SCOPE)
endfunction()

# A cross build: the interpreter named is of the target system (a Windows
# python.exe) and does not run here, so the build takes its include folder
# and import library as named, -DPython3_INCLUDE_DIR=<prefix>/include
# -DPython3_IMPORT_LIBRARY=<prefix>/libs/python3X.lib (or MinGW's
# libpython3X.dll.a), and its version from the headers' patchlevel.h, held to
# the same range; Python3_EXECUTABLE only says that the build is for Python 3.
# Sets Python3_VERSION, Python3_INCLUDE_DIR, Python3_IMPORT_LIBRARY and
# Python3_IMPORT_LIBRARY_DIR, or stops and says why.
macro(_python3x_cross)
    set(Python3_INCLUDE_DIR "${Python3_INCLUDE_DIR}" CACHE PATH
        "Python 3 include folder, for cross builds (the target interpreter's include folder)")
    set(Python3_IMPORT_LIBRARY "${Python3_IMPORT_LIBRARY}" CACHE FILEPATH
        "Python 3 import library (python3X.lib), for cross builds to Windows")
    _calculosvarios_named_candidate("${_python3x_named}" _python3x)
    set(_python3x_why "${_python3x_REFUSED}")
    _calculosvarios_headers_version("${Python3_INCLUDE_DIR}" _python3x_headers)
    if(_python3x_why)
    elseif(NOT EXISTS "${_python3x_CANDIDATE}")
        set(_python3x_why "it does not exist")
    elseif(IS_DIRECTORY "${_python3x_CANDIDATE}")
        set(_python3x_why "it is a folder, not an interpreter")
    elseif(NOT _python3x_headers)
        set(_python3x_why
            "-DPython3_INCLUDE_DIR (got '${Python3_INCLUDE_DIR}') is no include folder of a Python: it holds no Python.h with a patchlevel.h that gives the version")
    elseif(_python3x_headers STREQUAL "2.7")
        string(CONCAT _python3x_why
            "its headers (${Python3_INCLUDE_DIR}) are Python 2.7's, not a Python 3's: a 2.7 "
            "cross build names them with -DPython2_INCLUDE_DIR and -DPython2_IMPORT_LIBRARY, "
            "and no -DPython3_EXECUTABLE")
    else()
        set(version "")
        set(why "")
        _python3x_version("${_python3x_headers} cpython")
        if(why)
            set(_python3x_why "by its headers (${Python3_INCLUDE_DIR}/patchlevel.h) ${why}")
        endif()
    endif()
    if(NOT _python3x_why AND WIN32)
        file(STRINGS "${Python3_INCLUDE_DIR}/pyconfig.h" _python3x_ms_windows
             REGEX "^[ \t]*#[ \t]*define[ \t]+MS_WINDOWS")
        if(NOT _python3x_ms_windows)
            string(CONCAT _python3x_why
                "Python3_INCLUDE_DIR (${Python3_INCLUDE_DIR}) is not a Windows Python's include "
                "folder: its pyconfig.h does not define MS_WINDOWS")
        elseif(NOT EXISTS "${Python3_IMPORT_LIBRARY}" OR IS_DIRECTORY "${Python3_IMPORT_LIBRARY}")
            string(CONCAT _python3x_why
                "-DPython3_IMPORT_LIBRARY (got '${Python3_IMPORT_LIBRARY}') names no import "
                "library; a Windows build links the interpreter's libs/python3X.lib "
                "(or MinGW's libpython3X.dll.a)")
        endif()
    endif()
    if(_python3x_why)
        message(FATAL_ERROR
            "The interpreter named by -DPython3_EXECUTABLE (${_python3x_named}) cannot be built "
            "for: ${_python3x_why}.\nA cross build runs no interpreter: name the target's "
            "CPython ${_python3x_supported} (its python.exe) with -DPython3_EXECUTABLE, its "
            "include folder with -DPython3_INCLUDE_DIR and its import library with "
            "-DPython3_IMPORT_LIBRARY.")
    endif()
    set(Python3_EXECUTABLE "${_python3x_CANDIDATE}" CACHE FILEPATH
        "The target's Python 3 interpreter, not run (a cross build)" FORCE)
    set(Python3_VERSION "${_python3x_headers}")
    get_filename_component(Python3_IMPORT_LIBRARY_DIR "${Python3_IMPORT_LIBRARY}" DIRECTORY)
    message(STATUS "Python ${Python3_VERSION}: ${Python3_EXECUTABLE}, not run (headers in "
                   "${Python3_INCLUDE_DIR}, import library ${Python3_IMPORT_LIBRARY})")
endmacro()

set(_python3x_named "${Python3_EXECUTABLE}")
if(CMAKE_CROSSCOMPILING)
    # The interpreter of another system (a Windows python.exe) does not run
    # here: its headers and import library are named instead.
    _python3x_cross()
    include("${CMAKE_CURRENT_LIST_DIR}/PythonVariables.cmake")
    string(REPLACE "." "" _python3x_import_name "python${Python3_VERSION}")
    set(_python3x_cross_EXECUTABLE "")
    set(_python3x_cross_INCLUDE_DIR "${Python3_INCLUDE_DIR}")
    set(_python3x_cross_LIBRARY "")
    set(_python3x_cross_LIBRARY_DIR "")
    set(_python3x_cross_IMPORT_LIBRARY "${Python3_IMPORT_LIBRARY}")
    set(_python3x_cross_IMPORT_LIBRARY_DIR "${Python3_IMPORT_LIBRARY_DIR}")
    # Its EXT_SUFFIX cannot be asked: the name that python.org's builds take.
    set(_python3x_cross_MODULE_SUFFIX "")
    _calculosvarios_python_is(_python3x_cross "${Python3_VERSION}" "${_python3x_import_name}")
    return()
endif()
_calculosvarios_named_candidate("${_python3x_named}" _python3x)
if(NOT _python3x_REFUSED)
    _calculosvarios_probe_interpreter("${_python3x_CANDIDATE}" _python3x _python3x_version
                                      "a Python 3")
endif()
if(_python3x_REFUSED)
    _calculosvarios_named_refusal(_python3x_refusal "-DPython3_EXECUTABLE" "${_python3x_named}"
        "${_python3x_REFUSED}" "a CPython ${_python3x_supported}"
        "configure a fresh build folder without -DPython3_EXECUTABLE for Python 2.7")
    message(FATAL_ERROR "${_python3x_refusal}")
endif()

_calculosvarios_take_interpreter(Python3 _python3x
    "Python 3.8 to 3.15 interpreter the module is built for")
set(Python3_VERSION "${_python3x_VERSION}")
set(Python3_IMPORT_LIBRARY "")
set(Python3_MODULE_SUFFIX "${_python3x_EXT_SUFFIX}")
if(NOT _python3x_named STREQUAL Python3_EXECUTABLE)
    message(STATUS "Python ${Python3_VERSION}: ${Python3_EXECUTABLE} (named as ${_python3x_named}; headers in ${Python3_INCLUDE_DIR})")
else()
    message(STATUS "Python ${Python3_VERSION}: ${Python3_EXECUTABLE} (headers in ${Python3_INCLUDE_DIR})")
endif()

include("${CMAKE_CURRENT_LIST_DIR}/PythonVariables.cmake")
string(REPLACE "." "" _python3x_import_name "python${Python3_VERSION}")
_calculosvarios_python_is(Python3 "${Python3_VERSION}" "${_python3x_import_name}")
