# An instrumented build: -DCALCULOSVARIOS_SANITIZE=ON builds every unit of the
# module, and the test programs that link them, with AddressSanitizer and
# UndefinedBehaviorSanitizer; any report ends the process.
#
# The interpreter itself is not instrumented, so a Python process can load the
# instrumented module only with the sanitizer runtime preloaded, first of all:
#
#     LD_PRELOAD=<runtime> ASAN_OPTIONS=detect_leaks=0 python2.7 ...
#
# (leak reports would be the interpreter's own allocations, not ours).  The
# runtime's path is CALCULOSVARIOS_SANITIZER_RUNTIME, also written to
# sanitizerRuntime.txt in the build folder.  With clang every program links the
# shared runtime (-shared-libasan), so one copy serves the interpreter, the
# module and the test programs alike; gcc links its shared libasan anyway.
option(CALCULOSVARIOS_SANITIZE
       "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if(CALCULOSVARIOS_SANITIZE)
    if(MSVC)
        message(FATAL_ERROR "CALCULOSVARIOS_SANITIZE needs clang or gcc.")
    endif()
    set(_sanitize_flags
        -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_compile_options(calculosVariosFlags INTERFACE ${_sanitize_flags})
    target_link_options(calculosVariosFlags INTERFACE ${_sanitize_flags})

    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        set(_runtime_name "libclang_rt.asan-${CMAKE_SYSTEM_PROCESSOR}.so")
        execute_process(
            COMMAND "${CMAKE_CXX_COMPILER}" -print-file-name=${_runtime_name}
            OUTPUT_VARIABLE _sanitizer_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
        get_filename_component(_sanitizer_runtime_dir "${_sanitizer_runtime}" DIRECTORY)
        target_link_options(calculosVariosFlags INTERFACE
            -shared-libasan "LINKER:-rpath,${_sanitizer_runtime_dir}")
    else()
        execute_process(
            COMMAND "${CMAKE_CXX_COMPILER}" -print-file-name=libasan.so
            OUTPUT_VARIABLE _sanitizer_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
    endif()
    # The compiler answers with the bare name when it has no such library.
    if(NOT IS_ABSOLUTE "${_sanitizer_runtime}" OR NOT EXISTS "${_sanitizer_runtime}")
        message(FATAL_ERROR
            "CALCULOSVARIOS_SANITIZE: ${CMAKE_CXX_COMPILER} has no shared AddressSanitizer "
            "runtime (asked for it, got '${_sanitizer_runtime}').")
    endif()
    get_filename_component(_sanitizer_runtime "${_sanitizer_runtime}" REALPATH)
    set(CALCULOSVARIOS_SANITIZER_RUNTIME "${_sanitizer_runtime}" CACHE INTERNAL
        "The sanitizer runtime that Python processes preload")
    file(WRITE "${CMAKE_BINARY_DIR}/sanitizerRuntime.txt" "${_sanitizer_runtime}\n")
    message(STATUS "Sanitizers: address, undefined; preload ${_sanitizer_runtime}")
endif()
