# Finds a Python 2.7 that really runs, with its headers.
#
# Order: -DPython2_EXECUTABLE=..., then $PYTHON2, then a python2.7 on PATH that
# answers (pyenv puts a shim there that fails unless 2.7 is selected), then the
# 2.7 installations that pyenv holds.  Sets Python2_EXECUTABLE,
# Python2_INCLUDE_DIR, Python2_LIBRARY_DIR and Python2_LIBRARY (the last two for
# the programs that embed the interpreter), and Python2_IMPORT_LIBRARY_DIR
# (where Windows keeps python27.lib).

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
    return()
endif()

function(_python27_works candidate result)
    set(${result} FALSE PARENT_SCOPE)
    if(NOT candidate OR NOT EXISTS "${candidate}")
        return()
    endif()
    execute_process(
        COMMAND "${candidate}" -c "import sys; sys.exit(sys.version_info[:2] != (2, 7))"
        RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
    if(rc EQUAL 0)
        set(${result} TRUE PARENT_SCOPE)
    endif()
endfunction()

set(_candidates "")
if(Python2_EXECUTABLE)
    list(APPEND _candidates "${Python2_EXECUTABLE}")
endif()
if(DEFINED ENV{PYTHON2} AND NOT "$ENV{PYTHON2}" STREQUAL "")
    list(APPEND _candidates "$ENV{PYTHON2}")
endif()
find_program(_python27_on_path NAMES python2.7 NO_CACHE)
if(_python27_on_path)
    list(APPEND _candidates "${_python27_on_path}")
endif()
if(WIN32)
    # Windows installers put python.exe in C:\Python27 (or C:\Python27-32 and the
    # like); one on PATH counts only if it is a 2.7.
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

set(_chosen "")
foreach(_candidate IN LISTS _candidates)
    _python27_works("${_candidate}" _ok)
    if(_ok)
        set(_chosen "${_candidate}")
        break()
    endif()
endforeach()

if(NOT _chosen)
    message(FATAL_ERROR
        "No working Python 2.7 was found (tried: ${_candidates}).\n"
        "Install Python 2.7 with its development headers (for instance "
        "'pyenv install 2.7.18'), or point the build at one with "
        "-DPython2_EXECUTABLE=/path/to/python2.7 or the PYTHON2 environment variable.")
endif()

execute_process(
    COMMAND "${_chosen}" -c
        "import sys, sysconfig as s; print(s.get_paths()['include']); print(s.get_config_var('LIBDIR') or ''); print(s.get_config_var('LDLIBRARY') or ''); print(sys.exec_prefix)"
    OUTPUT_VARIABLE _info OUTPUT_STRIP_TRAILING_WHITESPACE)
string(REPLACE "\n" ";" _info "${_info}")
list(GET _info 0 _include)
list(GET _info 1 _libdir)
list(GET _info 2 _ldlibrary)
list(GET _info 3 _exec_prefix)
file(TO_CMAKE_PATH "${_include}" _include)
file(TO_CMAKE_PATH "${_exec_prefix}" _exec_prefix)

if(NOT EXISTS "${_include}/Python.h")
    message(FATAL_ERROR
        "Python 2.7 at ${_chosen} has no headers (${_include}/Python.h is missing). "
        "Install its development package (python2.7-dev), or use a pyenv-built 2.7.")
endif()

set(Python2_EXECUTABLE "${_chosen}" CACHE FILEPATH "Python 2.7 interpreter" FORCE)
set(Python2_INCLUDE_DIR "${_include}")
set(Python2_LIBRARY_DIR "${_libdir}")
set(Python2_LIBRARY "")
if(_ldlibrary AND EXISTS "${_libdir}/${_ldlibrary}")
    set(Python2_LIBRARY "${_libdir}/${_ldlibrary}")
endif()
# On Windows the import library python27.lib lives in <exec_prefix>/libs, also
# for an interpreter run from a virtualenv's Scripts folder.
set(Python2_IMPORT_LIBRARY_DIR "${_exec_prefix}/libs")
message(STATUS "Python 2.7: ${Python2_EXECUTABLE} (headers in ${Python2_INCLUDE_DIR})")
