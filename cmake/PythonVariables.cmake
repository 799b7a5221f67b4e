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
#   CALCULOSVARIOS_PYTHON_MODULE_SUFFIX    how the module's file name ends,
#                                          the name that interpreter's loader
#                                          looks for: its EXT_SUFFIX on 3.x
#                                          (.cpython-311-x86_64-linux-gnu.so,
#                                          .cp314-win_amd64.pyd), so that the
#                                          builds for several interpreters sit
#                                          side by side in one folder; .so or
#                                          .pyd on 2.7, which has no tag

# Copies <prefix>_EXECUTABLE, _INCLUDE_DIR, _LIBRARY, _LIBRARY_DIR,
# _IMPORT_LIBRARY, _IMPORT_LIBRARY_DIR and _MODULE_SUFFIX of the caller into
# the variables above; version and import_name are the interpreter's
# major.minor and the name of its import library.  Without a suffix from the
# interpreter (2.7; a Windows cross build runs none) it is the one that
# interpreter's loader takes: CPython 3 on Windows tags .pyd files as
# .cpXY-win_amd64.pyd (64-bit) and .cpXY-win32.pyd.
macro(_calculosvarios_python_is prefix version import_name)
    set(CALCULOSVARIOS_PYTHON_EXECUTABLE "${${prefix}_EXECUTABLE}")
    set(CALCULOSVARIOS_PYTHON_VERSION "${version}")
    set(CALCULOSVARIOS_PYTHON_INCLUDE_DIR "${${prefix}_INCLUDE_DIR}")
    set(CALCULOSVARIOS_PYTHON_LIBRARY "${${prefix}_LIBRARY}")
    set(CALCULOSVARIOS_PYTHON_LIBRARY_DIR "${${prefix}_LIBRARY_DIR}")
    set(CALCULOSVARIOS_PYTHON_IMPORT_LIBRARY "${${prefix}_IMPORT_LIBRARY}")
    set(CALCULOSVARIOS_PYTHON_IMPORT_LIBRARY_DIR "${${prefix}_IMPORT_LIBRARY_DIR}")
    set(CALCULOSVARIOS_PYTHON_IMPORT_LIBRARY_NAME "${import_name}")
    set(CALCULOSVARIOS_PYTHON_MODULE_SUFFIX "${${prefix}_MODULE_SUFFIX}")
    if(NOT CALCULOSVARIOS_PYTHON_MODULE_SUFFIX)
        if(NOT WIN32)
            set(CALCULOSVARIOS_PYTHON_MODULE_SUFFIX ".so")
        elseif("${version}" VERSION_LESS 3)
            set(CALCULOSVARIOS_PYTHON_MODULE_SUFFIX ".pyd")
        elseif(CMAKE_SIZEOF_VOID_P EQUAL 8)
            string(REPLACE "." "" _cv_tag "cp${version}")
            set(CALCULOSVARIOS_PYTHON_MODULE_SUFFIX ".${_cv_tag}-win_amd64.pyd")
        else()
            string(REPLACE "." "" _cv_tag "cp${version}")
            set(CALCULOSVARIOS_PYTHON_MODULE_SUFFIX ".${_cv_tag}-win32.pyd")
        endif()
    endif()
    set(CALCULOSVARIOS_PYTHON_EXECUTABLE "${${prefix}_EXECUTABLE}" CACHE INTERNAL
        "The interpreter the module is built for")
endmacro()
