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

set(_python3x_named "${Python3_EXECUTABLE}")
if(CMAKE_CROSSCOMPILING)
    string(CONCAT _python3x_REFUSED
        "a cross build runs no interpreter, and only a Python 2.7 build can be made from an "
        "include folder and import library alone (Python2_INCLUDE_DIR, Python2_IMPORT_LIBRARY)")
else()
    _calculosvarios_named_candidate("${_python3x_named}" _python3x)
endif()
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
