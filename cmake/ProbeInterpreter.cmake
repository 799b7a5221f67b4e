# What FindPython27.cmake and FindPython3x.cmake both ask of an interpreter:
# running a candidate and reading its answers, taking the one a user named as
# the shell that started cmake would, and the sentence that refuses it.

# Runs candidate once and sets <prefix>_REFUSED (why it cannot be used, empty
# when it can), <prefix>_EXECUTABLE (its sys.executable) and <prefix>_VERSION,
# _INCLUDE, _LIBDIR, _LDLIBRARY, _EXEC_PREFIX and _EXT_SUFFIX (sysconfig's
# EXT_SUFFIX, the end of the file names its loader looks for first; empty on
# 2.7) in the caller.
#
# read_version is the function that judges the first line the candidate
# writes, its major.minor and implementation: called with what the candidate
# wrote, it sets `version` in its caller (the major.minor the sentences below
# name; empty when the candidate wrote none it takes) and `why` when that
# version is refused.  A candidate that runs without a version, or answers
# fewer lines than asked, does not answer as <answers_as> ("a Python 2.7")
# does.  An interpreter of another word size than the code this build makes is
# refused: its loader could not load the module.
function(_calculosvarios_probe_interpreter candidate prefix read_version answers_as)
    set(${prefix}_REFUSED "" PARENT_SCOPE)
    if(NOT EXISTS "${candidate}")
        set(${prefix}_REFUSED "it does not exist" PARENT_SCOPE)
        return()
    endif()
    if(IS_DIRECTORY "${candidate}")
        set(${prefix}_REFUSED "it is a folder, not an interpreter" PARENT_SCOPE)
        return()
    endif()
    # The version comes first, written by code that any Python runs, so that
    # another version is told apart from an interpreter that does not run.
    execute_process(
        COMMAND "${candidate}" -c [[
import sys
sys.stdout.write('%d.%d %s\n' % (sys.version_info[0], sys.version_info[1],
                                 getattr(getattr(sys, 'implementation', None), 'name', 'cpython')))
sys.stdout.flush()
import struct, sysconfig
sys.stdout.write('\n'.join([sys.executable or '', sysconfig.get_paths()['include'],
                            sysconfig.get_config_var('LIBDIR') or '',
                            sysconfig.get_config_var('LDLIBRARY') or '',
                            sys.exec_prefix, str(struct.calcsize('P')),
                            sysconfig.get_config_var('EXT_SUFFIX') or '']) + '\n')
]]
        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    set(version "")
    set(why "")
    cmake_language(CALL ${read_version} "${out}")
    if(why)
        set(${prefix}_REFUSED "${why}" PARENT_SCOPE)
        return()
    endif()
    if(NOT rc EQUAL 0)
        string(STRIP "${err}" err)
        string(REGEX REPLACE "\n.*" "" err "${err}")
        if(rc MATCHES "^[0-9]+$")
            set(why "it does not run (exit status ${rc}")
        else()
            set(why "it does not run (${rc}")
        endif()
        if(err)
            string(APPEND why ": ${err}")
        endif()
        set(${prefix}_REFUSED "${why})" PARENT_SCOPE)
        return()
    endif()
    string(REPLACE "\n" ";" out "${out}")
    list(LENGTH out count)
    if(NOT version OR count LESS 8)
        set(${prefix}_REFUSED "it does not answer as ${answers_as} does" PARENT_SCOPE)
        return()
    endif()
    list(GET out 1 executable)
    list(GET out 2 include)
    list(GET out 3 libdir)
    list(GET out 4 ldlibrary)
    list(GET out 5 exec_prefix)
    list(GET out 6 pointer_size)
    list(GET out 7 ext_suffix)
    if(NOT executable)
        set(executable "${candidate}")
    endif()
    file(TO_CMAKE_PATH "${executable}" executable)
    file(TO_CMAKE_PATH "${include}" include)
    file(TO_CMAKE_PATH "${exec_prefix}" exec_prefix)
    if(NOT EXISTS "${include}/Python.h")
        set(${prefix}_REFUSED
            "it has no headers (${include}/Python.h is missing): install its development package (python${version}-dev), or use a pyenv-built ${version}"
            PARENT_SCOPE)
        return()
    endif()
    if(CMAKE_SIZEOF_VOID_P AND NOT pointer_size EQUAL CMAKE_SIZEOF_VOID_P)
        math(EXPR python_bits "${pointer_size} * 8")
        math(EXPR build_bits "${CMAKE_SIZEOF_VOID_P} * 8")
        # The word size comes with the compiler, which a build folder keeps.
        if(python_bits EQUAL 32)
            set(remedy "-DCMAKE_C_FLAGS=-m32 -DCMAKE_CXX_FLAGS=-m32 with GCC or clang "
                       "(Debian: g++-multilib), -A Win32 with Visual Studio")
        else()
            set(remedy "no -m32 in CMAKE_C_FLAGS and CMAKE_CXX_FLAGS with GCC or clang, "
                       "-A x64 with Visual Studio")
        endif()
        string(CONCAT why "it is a ${python_bits}-bit interpreter, and this build makes "
                          "${build_bits}-bit code; for this interpreter configure a fresh build "
                          "folder with " ${remedy})
        set(${prefix}_REFUSED "${why}" PARENT_SCOPE)
        return()
    endif()
    set(${prefix}_EXECUTABLE "${executable}" PARENT_SCOPE)
    set(${prefix}_VERSION "${version}" PARENT_SCOPE)
    set(${prefix}_INCLUDE "${include}" PARENT_SCOPE)
    set(${prefix}_LIBDIR "${libdir}" PARENT_SCOPE)
    set(${prefix}_LDLIBRARY "${ldlibrary}" PARENT_SCOPE)
    set(${prefix}_EXEC_PREFIX "${exec_prefix}" PARENT_SCOPE)
    set(${prefix}_EXT_SUFFIX "${ext_suffix}" PARENT_SCOPE)
endfunction()

# The interpreter a user named, as the shell that started cmake would take
# it: a bare name is looked up on PATH, a relative path is taken from the
# shell's working folder.  Sets <prefix>_CANDIDATE to it, and <prefix>_REFUSED
# to why not (empty when there is one to run) in the caller.
function(_calculosvarios_named_candidate named prefix)
    file(TO_CMAKE_PATH "${named}" candidate)
    set(${prefix}_REFUSED "" PARENT_SCOPE)
    if(NOT candidate MATCHES "/")
        find_program(candidate_on_path NAMES "${candidate}" NO_CACHE)
        if(candidate_on_path)
            set(candidate "${candidate_on_path}")
        else()
            set(${prefix}_REFUSED "there is no such program on PATH" PARENT_SCOPE)
        endif()
    elseif(NOT IS_ABSOLUTE "${candidate}" AND DEFINED ENV{PWD})
        get_filename_component(candidate "${candidate}" ABSOLUTE BASE_DIR "$ENV{PWD}")
    endif()
    set(${prefix}_CANDIDATE "${candidate}" PARENT_SCOPE)
endfunction()

# Sets var to the sentences that refuse the interpreter a user named: how it
# was named (named_by), the name, why it cannot be used, what to name instead
# (wanted, "a Python 2.7") and what else the user can do (otherwise).
function(_calculosvarios_named_refusal var named_by named why wanted otherwise)
    set(${var}
        "The interpreter named by ${named_by} (${named}) cannot be used: ${why}.\nName ${wanted} that runs and has its headers, or ${otherwise}."
        PARENT_SCOPE)
endfunction()

# Takes what _calculosvarios_probe_interpreter set for prefix as the
# interpreter <name>_EXECUTABLE (kept in the cache, with docstring: the
# interpreter's own sys.executable, which behind a pyenv shim is the real
# interpreter), <name>_INCLUDE_DIR, <name>_LIBRARY_DIR, <name>_LIBRARY (its
# shared library, when there is one) and <name>_IMPORT_LIBRARY_DIR.
macro(_calculosvarios_take_interpreter name prefix docstring)
    set(${name}_EXECUTABLE "${${prefix}_EXECUTABLE}" CACHE FILEPATH "${docstring}" FORCE)
    set(${name}_INCLUDE_DIR "${${prefix}_INCLUDE}")
    set(${name}_LIBRARY_DIR "${${prefix}_LIBDIR}")
    set(${name}_LIBRARY "")
    if(${prefix}_LDLIBRARY AND EXISTS "${${prefix}_LIBDIR}/${${prefix}_LDLIBRARY}")
        set(${name}_LIBRARY "${${prefix}_LIBDIR}/${${prefix}_LDLIBRARY}")
    endif()
    # On Windows the import library (python27.lib, python3X.lib) lives in
    # <exec_prefix>/libs, also for an interpreter run from a virtualenv's
    # Scripts folder.
    set(${name}_IMPORT_LIBRARY_DIR "${${prefix}_EXEC_PREFIX}/libs")
endmacro()

# Sets var to the major.minor that the headers in include_dir give
# (patchlevel.h beside Python.h), or to nothing when the folder holds no
# interpreter's headers: what a build that runs no interpreter knows of it.
function(_calculosvarios_headers_version include_dir var)
    set(${var} "" PARENT_SCOPE)
    if(NOT include_dir OR NOT EXISTS "${include_dir}/Python.h"
       OR NOT EXISTS "${include_dir}/patchlevel.h")
        return()
    endif()
    file(STRINGS "${include_dir}/patchlevel.h" lines
         REGEX "^[ \t]*#[ \t]*define[ \t]+PY_(MAJOR|MINOR)_VERSION[ \t]")
    string(REGEX MATCH "PY_MAJOR_VERSION[ \t]+([0-9]+)" found "${lines}")
    set(major "${CMAKE_MATCH_1}")
    string(REGEX MATCH "PY_MINOR_VERSION[ \t]+([0-9]+)" found "${lines}")
    set(minor "${CMAKE_MATCH_1}")
    if(NOT major STREQUAL "" AND NOT minor STREQUAL "")
        set(${var} "${major}.${minor}" PARENT_SCOPE)
    endif()
endfunction()
