# The interpreter the module is built for, whichever generation it is: the
# rest of the build (flags, the module's link, demo, benchmark, tests, install
# rules) reads these variables only.  FindPython27.cmake and
# FindPython3x.cmake set them from their own:
#
#   CALCULOSVARIOS_PYTHON_EXECUTABLE       the interpreter (empty for a build
#                                          that runs none); also in the cache,
#                                          for scripts that read a build folder
#   CALCULOSVARIOS_PYTHON_VERSION          its major.minor, 2.7 or 3.8 to 3.15
#   CALCULOSVARIOS_PYTHON_INCLUDE_DIR      the folder with Python.h
#   CALCULOSVARIOS_PYTHON_LIBRARY          its shared library, for programs
#   CALCULOSVARIOS_PYTHON_LIBRARY_DIR      that embed it (may be empty)
#   CALCULOSVARIOS_PYTHON_IMPORT_LIBRARY   Windows: the import library given
#                                          (builds that run no interpreter)
#   CALCULOSVARIOS_PYTHON_IMPORT_LIBRARY_DIR   Windows: where its import
#   CALCULOSVARIOS_PYTHON_IMPORT_LIBRARY_NAME  library lives, and its name
#                                              (python27, python311, ...)

# Copies <prefix>_EXECUTABLE, _INCLUDE_DIR, _LIBRARY, _LIBRARY_DIR,
# _IMPORT_LIBRARY and _IMPORT_LIBRARY_DIR of the caller into the variables
# above; version and import_name are the interpreter's major.minor and the
# name of its import library.
macro(_calculosvarios_python_is prefix version import_name)
    set(CALCULOSVARIOS_PYTHON_EXECUTABLE "${${prefix}_EXECUTABLE}")
    set(CALCULOSVARIOS_PYTHON_VERSION "${version}")
    set(CALCULOSVARIOS_PYTHON_INCLUDE_DIR "${${prefix}_INCLUDE_DIR}")
    set(CALCULOSVARIOS_PYTHON_LIBRARY "${${prefix}_LIBRARY}")
    set(CALCULOSVARIOS_PYTHON_LIBRARY_DIR "${${prefix}_LIBRARY_DIR}")
    set(CALCULOSVARIOS_PYTHON_IMPORT_LIBRARY "${${prefix}_IMPORT_LIBRARY}")
    set(CALCULOSVARIOS_PYTHON_IMPORT_LIBRARY_DIR "${${prefix}_IMPORT_LIBRARY_DIR}")
    set(CALCULOSVARIOS_PYTHON_IMPORT_LIBRARY_NAME "${import_name}")
    set(CALCULOSVARIOS_PYTHON_EXECUTABLE "${${prefix}_EXECUTABLE}" CACHE INTERNAL
        "The interpreter the module is built for")
endmacro()
