# The interpreter the module is built for: a Python 3.8 to 3.15 when one is
# named with -DPython3_EXECUTABLE (cmake/FindPython3x.cmake), otherwise the
# Python 2.7 that cmake/FindPython27.cmake takes, named or searched for.
# Either way the CALCULOSVARIOS_PYTHON_* variables name it for the rest of the
# build (cmake/PythonVariables.cmake).
#
# A Python 3 is never searched for, nor taken from the environment: a build
# folder is for Python 3 only when its configure command says so, and a
# PYTHON2 or PYTHON3 variable that a user's shell sets for other tools does
# not change what an existing command builds.  A build folder keeps its
# generation: the objects, the install prefix and the tests' interpreter
# are its own, so the other generation needs a fresh folder.

set(_cv_python3_named FALSE)
if(NOT "${Python3_EXECUTABLE}" STREQUAL "")
    set(_cv_python3_named TRUE)
endif()
# A Python2_EXECUTABLE that the search or PYTHON2 put in the cache is not the
# user's choice (FindPython27.cmake keeps it in _PYTHON27_SEARCHED).
set(_cv_python2_named FALSE)
if(NOT "${Python2_EXECUTABLE}" STREQUAL "" AND NOT Python2_EXECUTABLE STREQUAL "${_PYTHON27_SEARCHED}")
    set(_cv_python2_named TRUE)
endif()

# A folder configured before it recorded its generation is a 2.7 one.
set(_cv_generation "${_CALCULOSVARIOS_PYTHON_GENERATION}")
if(NOT _cv_generation AND EXISTS "${CMAKE_BINARY_DIR}/CMakeCache.txt"
   AND NOT "${Python2_EXECUTABLE}" STREQUAL "")
    set(_cv_generation 2)
endif()

if(_cv_python3_named AND _cv_generation STREQUAL "2")
    # The folder stays the 2.7 one it was.
    set(_cv_refused "${Python3_EXECUTABLE}")
    unset(Python3_EXECUTABLE CACHE)
    message(FATAL_ERROR
        "This build folder (${CMAKE_BINARY_DIR}) is configured for Python 2.7 "
        "(${Python2_EXECUTABLE}): configure a fresh build folder for the Python 3 named by "
        "-DPython3_EXECUTABLE (${_cv_refused}).")
elseif(NOT _cv_python3_named AND _cv_generation STREQUAL "3")
    message(FATAL_ERROR
        "This build folder (${CMAKE_BINARY_DIR}) is configured for Python "
        "${_CALCULOSVARIOS_PYTHON_VERSION}, and no Python 3 is named now: name one with "
        "-DPython3_EXECUTABLE, or configure a fresh build folder for Python 2.7.")
elseif(_cv_python3_named AND _cv_python2_named)
    message(FATAL_ERROR
        "Both -DPython2_EXECUTABLE (${Python2_EXECUTABLE}) and -DPython3_EXECUTABLE "
        "(${Python3_EXECUTABLE}) are named: a build folder builds the module for one "
        "interpreter. Name one of them (-UPython2_EXECUTABLE or -UPython3_EXECUTABLE takes a "
        "name away), and use a build folder of its own for the other.")
endif()

if(_cv_python3_named)
    include("${CMAKE_CURRENT_LIST_DIR}/FindPython3x.cmake")
    set(_CALCULOSVARIOS_PYTHON_GENERATION 3 CACHE INTERNAL "The generation this folder builds for")
else()
    include("${CMAKE_CURRENT_LIST_DIR}/FindPython27.cmake")
    set(_CALCULOSVARIOS_PYTHON_GENERATION 2 CACHE INTERNAL "The generation this folder builds for")
endif()
set(_CALCULOSVARIOS_PYTHON_VERSION "${CALCULOSVARIOS_PYTHON_VERSION}" CACHE INTERNAL
    "The major.minor this folder builds for")
