# Finds a Python 2.7 that really runs, with its headers.
#
# Order: -DPython2_EXECUTABLE=..., then $PYTHON2, then a python2.7 on PATH that
# answers (pyenv puts a shim there that fails unless 2.7 is selected), then the
# 2.7 installations that pyenv holds.  Sets Python2_EXECUTABLE,
# Python2_INCLUDE_DIR, Python2_LIBRARY_DIR and Python2_LIBRARY (the last two for
# the programs that embed the interpreter), and Python2_IMPORT_LIBRARY_DIR
# (where Windows keeps python27.lib).  It also names this 2.7 as the
# interpreter the build is for, in the CALCULOSVARIOS_PYTHON_* variables
# (see cmake/PythonVariables.cmake), which the rest of the build reads.

# A build that runs no interpreter: a cross build (a Windows python.exe does
# not run here), or one given the Windows interpreter's include folder and
# import library.  Set as plain cache variables, for instance by the MinGW
# toolchain files in cmake/toolchains/:
#
#   Python2_INCLUDE_DIR     the folder with Python.h and the target's pyconfig.h
#                           (a Windows Python's include folder)
#   Python2_IMPORT_LIBRARY  its import library, libs/python27.lib (Windows only)
#
# Python2_EXECUTABLE stays empty: nothing that needs the interpreter to run is
# configured.
set(Python2_INCLUDE_DIR "${Python2_INCLUDE_DIR}" CACHE PATH
    "Python 2.7 include folder, for builds that run no interpreter")
set(Python2_IMPORT_LIBRARY "${Python2_IMPORT_LIBRARY}" CACHE FILEPATH
    "Python 2.7 import library (python27.lib), for Windows builds that run no interpreter")
if(CMAKE_CROSSCOMPILING OR (Python2_INCLUDE_DIR AND Python2_IMPORT_LIBRARY))
    if(NOT EXISTS "${Python2_INCLUDE_DIR}/Python.h" OR NOT EXISTS "${Python2_INCLUDE_DIR}/pyconfig.h")
        message(FATAL_ERROR
            "A build that runs no interpreter needs -DPython2_INCLUDE_DIR=<folder with Python.h "
            "and the target's pyconfig.h> (got '${Python2_INCLUDE_DIR}').")
    endif()
    # A Linux include folder compiles until a header of the C library that
    # Windows lacks (crypt.h): say what is wrong before that.
    file(STRINGS "${Python2_INCLUDE_DIR}/pyconfig.h" _python27_ms_windows
         REGEX "^[ \t]*#[ \t]*define[ \t]+MS_WINDOWS")
    if(WIN32 AND NOT _python27_ms_windows)
        message(FATAL_ERROR
            "Python2_INCLUDE_DIR (${Python2_INCLUDE_DIR}) is not a Windows Python's include "
            "folder: its pyconfig.h does not define MS_WINDOWS. A Windows build needs the "
            "include folder of a Windows Python 2.7, which holds Python.h and the other headers "
            "beside the Windows pyconfig.h (PC/pyconfig.h of the source release), as "
            "<Python27>/include of an installed Windows Python does.")
    endif()
    # Another generation's headers would build a module that says it is for
    # 2.7 and loads into no 2.7.
    include("${CMAKE_CURRENT_LIST_DIR}/ProbeInterpreter.cmake")
    _calculosvarios_headers_version("${Python2_INCLUDE_DIR}" _python27_headers)
    if(NOT _python27_headers STREQUAL "2.7")
        if(_python27_headers MATCHES "^3\\.")
            set(_python27_remedy
                "for a Python 3 name its interpreter (a Windows python.exe) with "
                "-DPython3_EXECUTABLE, its include folder with -DPython3_INCLUDE_DIR and its "
                "import library with -DPython3_IMPORT_LIBRARY")
        else()
            set(_python27_remedy "name the include folder of a Python 2.7")
        endif()
        if(_python27_headers)
            string(CONCAT _python27_why "Python2_INCLUDE_DIR (${Python2_INCLUDE_DIR}) holds the "
                "headers of Python ${_python27_headers} (its patchlevel.h), not of Python 2.7: "
                ${_python27_remedy} ".")
        else()
            string(CONCAT _python27_why "Python2_INCLUDE_DIR (${Python2_INCLUDE_DIR}) has no "
                "patchlevel.h that gives the interpreter's version: " ${_python27_remedy} ".")
        endif()
        message(FATAL_ERROR "${_python27_why}")
    endif()
    if(WIN32 AND NOT EXISTS "${Python2_IMPORT_LIBRARY}")
        message(FATAL_ERROR
            "A Windows build that runs no interpreter needs -DPython2_IMPORT_LIBRARY=<the "
            "interpreter's libs/python27.lib> (got '${Python2_IMPORT_LIBRARY}').")
    endif()
    set(Python2_EXECUTABLE "")
    set(Python2_LIBRARY_DIR "")
    set(Python2_LIBRARY "")
    get_filename_component(Python2_IMPORT_LIBRARY_DIR "${Python2_IMPORT_LIBRARY}" DIRECTORY)
    message(STATUS "Python 2.7: no interpreter run (headers in ${Python2_INCLUDE_DIR}, "
                   "import library ${Python2_IMPORT_LIBRARY})")
    include("${CMAKE_CURRENT_LIST_DIR}/PythonVariables.cmake")
    _calculosvarios_python_is(Python2 2.7 python27)
    return()
endif()

# An interpreter that the user names (-DPython2_EXECUTABLE=..., or $PYTHON2 when
# the cache holds nothing of the user's) is the one used, or configure stops
# and says why it was refused; only when nothing is named does the search run.
# What the cache keeps is the interpreter's own sys.executable: behind a pyenv
# shim that is the real interpreter, which keeps working once the shim would
# no longer pick 2.7.

include("${CMAKE_CURRENT_LIST_DIR}/ProbeInterpreter.cmake")

# How _calculosvarios_probe_interpreter judges a candidate's first line: a
# version other than 2.7 is refused; one that writes none is judged by the
# rest of its answer.
function(_python27_version out)
    string(REGEX MATCH "^[0-9]+\\.[0-9]+" version "${out}")
    if(version AND NOT version STREQUAL "2.7")
        if(version MATCHES "^3\\.")
            set(why
                "it is Python ${version}, not 2.7 (a Python 3 is named with -DPython3_EXECUTABLE)"
                PARENT_SCOPE)
        else()
            set(why "it is Python ${version}, not 2.7" PARENT_SCOPE)
        endif()
    endif()
    set(version "2.7" PARENT_SCOPE)
endfunction()

# A cache value that the search (or $PYTHON2) put there is not the user's
# choice: _PYTHON27_SEARCHED remembers it.
set(_python27_named "")
if(Python2_EXECUTABLE AND NOT Python2_EXECUTABLE STREQUAL "${_PYTHON27_SEARCHED}")
    set(_python27_named "${Python2_EXECUTABLE}")
    set(_python27_named_by "-DPython2_EXECUTABLE")
    set(_python27_unname "-UPython2_EXECUTABLE")
elseif(NOT "$ENV{PYTHON2}" STREQUAL "")
    set(_python27_named "$ENV{PYTHON2}")
    set(_python27_named_by "the PYTHON2 environment variable")
    set(_python27_unname "unset PYTHON2")
endif()

if(_python27_named)
    _calculosvarios_named_candidate("${_python27_named}" _python27)
    if(NOT _python27_REFUSED)
        _calculosvarios_probe_interpreter("${_python27_CANDIDATE}" _python27 _python27_version
                                          "a Python 2.7")
    endif()
    if(_python27_REFUSED)
        _calculosvarios_named_refusal(_python27_refusal "${_python27_named_by}"
            "${_python27_named}" "${_python27_REFUSED}" "a Python 2.7"
            "name none (${_python27_unname}) and let the build look for one")
        message(FATAL_ERROR "${_python27_refusal}")
    endif()
    if(_python27_named_by STREQUAL "-DPython2_EXECUTABLE")
        set(_PYTHON27_SEARCHED "" CACHE INTERNAL "Python 2.7 that the search or PYTHON2 gave")
    else()
        set(_PYTHON27_SEARCHED "${_python27_EXECUTABLE}" CACHE INTERNAL
            "Python 2.7 that the search or PYTHON2 gave")
    endif()
else()
    # The search: the interpreter this build folder found before, then a
    # python2.7 on PATH that answers (pyenv puts a shim there that fails unless
    # 2.7 is selected), then the 2.7 installations that pyenv holds.
    set(_candidates "")
    if(_PYTHON27_SEARCHED)
        list(APPEND _candidates "${_PYTHON27_SEARCHED}")
    endif()
    find_program(_python27_on_path NAMES python2.7 NO_CACHE)
    if(_python27_on_path)
        list(APPEND _candidates "${_python27_on_path}")
    endif()
    if(WIN32)
        # Windows installers put python.exe in C:\Python27 (or C:\Python27-32 and
        # the like); one on PATH counts only if it is a 2.7.
        find_program(_python_exe_on_path NAMES python NO_CACHE)
        if(_python_exe_on_path)
            list(APPEND _candidates "${_python_exe_on_path}")
        endif()
        file(GLOB _found "C:/Python27*/python.exe")
        list(APPEND _candidates ${_found})
    endif()
    set(_pyenv_roots "")
    if(DEFINED ENV{PYENV_ROOT})
        list(APPEND _pyenv_roots "$ENV{PYENV_ROOT}")
    endif()
    if(DEFINED ENV{HOME})
        list(APPEND _pyenv_roots "$ENV{HOME}/.pyenv")
    endif()
    foreach(_root IN LISTS _pyenv_roots)
        file(GLOB _found "${_root}/versions/2.7*/bin/python2.7")
        list(SORT _found ORDER DESCENDING)
        list(APPEND _candidates ${_found})
    endforeach()
    list(REMOVE_DUPLICATES _candidates)

    set(_python27_tried "")
    foreach(_candidate IN LISTS _candidates)
        _calculosvarios_probe_interpreter("${_candidate}" _python27 _python27_version
                                          "a Python 2.7")
        if(NOT _python27_REFUSED)
            break()
        endif()
        string(APPEND _python27_tried "\n  ${_candidate}: ${_python27_REFUSED}")
    endforeach()
    if(NOT _candidates OR _python27_REFUSED)
        if(NOT _candidates)
            set(_python27_tried " none (no python2.7 on PATH, no pyenv 2.7)")
        endif()
        message(FATAL_ERROR
            "No working Python 2.7 with its headers was found. Tried:${_python27_tried}\n"
            "Install Python 2.7 with its development headers (for instance "
            "'pyenv install 2.7.18'), or point the build at one with "
            "-DPython2_EXECUTABLE=/path/to/python2.7 or the PYTHON2 environment variable.")
    endif()
    set(_PYTHON27_SEARCHED "${_python27_EXECUTABLE}" CACHE INTERNAL
        "Python 2.7 that the search or PYTHON2 gave")
endif()

_calculosvarios_take_interpreter(Python2 _python27 "Python 2.7 interpreter")
if(_python27_named AND NOT _python27_named STREQUAL Python2_EXECUTABLE)
    message(STATUS "Python 2.7: ${Python2_EXECUTABLE} (named as ${_python27_named}; headers in ${Python2_INCLUDE_DIR})")
else()
    message(STATUS "Python 2.7: ${Python2_EXECUTABLE} (headers in ${Python2_INCLUDE_DIR})")
endif()
include("${CMAKE_CURRENT_LIST_DIR}/PythonVariables.cmake")
_calculosvarios_python_is(Python2 2.7 python27)
