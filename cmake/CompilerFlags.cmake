# The compiler flags of everything that CMake builds here, said once: the
# module's build, its test programs and shims, and the fuzzer (a project of
# its own) include this file after the interpreter's (Interpreter.cmake,
# FindPython27.cmake or FindPython3x.cmake).  setup.py states the
# same set for setuptools builds.
#
#   calculosVariosWarnings  every C and C++ unit: all warnings, no strict
#                           aliasing (the interpreter's object headers break
#                           its rules)
#   calculosVariosFlags     the module's C++ units and what links them: the
#                           above, hidden visibility (the module exports
#                           its entry alone), the project root and
#                           the interpreter's headers on the include path;
#                           those headers are system headers because they
#                           still use 'register'.  MinGW builds also link the
#                           C++ runtime statically.
#
# -DCALCULOSVARIOS_STACKCHECK=ON defines USE_STACKCHECK for the module's units,
# as the interpreter's headers do for 32-bit MSVC: the module then takes the
# way it takes where the interpreter probes the C stack at every recursion
# level (each inline comparison enters its own level; the check's plain
# answer is not taken), which CI builds and tests on Linux too.  The macros
# it brings need only _Py_CheckRecursiveCall and _Py_CheckRecursionLimit,
# which every interpreter exports.
get_filename_component(_cv_flags_root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

add_library(calculosVariosWarnings INTERFACE)
if(MSVC)
    target_compile_options(calculosVariosWarnings INTERFACE /W4)
else()
    target_compile_options(calculosVariosWarnings INTERFACE -Wall -Wextra -fno-strict-aliasing)
endif()

add_library(calculosVariosFlags INTERFACE)
target_link_libraries(calculosVariosFlags INTERFACE calculosVariosWarnings)
target_include_directories(calculosVariosFlags SYSTEM INTERFACE "${CALCULOSVARIOS_PYTHON_INCLUDE_DIR}")
target_include_directories(calculosVariosFlags INTERFACE "${_cv_flags_root}")
if(NOT MSVC)
    target_compile_options(calculosVariosFlags INTERFACE
        -fvisibility=hidden $<$<COMPILE_LANGUAGE:CXX>:-fvisibility-inlines-hidden>)
endif()
option(CALCULOSVARIOS_STACKCHECK
       "Build the module as for an interpreter that checks its stack (USE_STACKCHECK)" OFF)
if(CALCULOSVARIOS_STACKCHECK)
    target_compile_definitions(calculosVariosFlags INTERFACE USE_STACKCHECK)
endif()
if(MINGW)
    # GCC checks the format of PyErr_Format and its kind against Microsoft's
    # printf, which lacks %zd; the interpreter's own formatter does the
    # formatting and knows it.  The other compilers check the same formats.
    target_compile_options(calculosVariosFlags INTERFACE -Wno-format)
    # Otherwise the module needs libstdc++-6.dll and libgcc_s_*.dll beside the
    # interpreter; this way python27.dll and Windows' own DLLs alone.
    target_link_options(calculosVariosFlags INTERFACE -static-libstdc++ -static-libgcc)
endif()
