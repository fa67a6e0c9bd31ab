# castravo_load_on_first_use(<target> PREFIX <symbol prefix> LIBRARIES <library files...>)
#
# Makes <target>, a static library of entry points named like the C functions the libraries
# export: each jumps through a slot that first points at a binder, which opens the libraries (once)
# and puts the real function in the slot. A program or library linking it instead of the libraries
# does not load them, nor the many libraries they pull in, until its first call into them. The
# entry points are hidden, so a shared library using them exports none. x86-64 Linux only; data
# symbols cannot be reached this way and fail at link time.

set(CASTRAVO_LOAD_ON_FIRST_USE_SUPPORTED OFF)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    set(CASTRAVO_LOAD_ON_FIRST_USE_SUPPORTED ON)
    enable_language(C)
    enable_language(ASM)
    find_package(Threads REQUIRED)
endif()
set(_castravo_lofu_dir "${CMAKE_CURRENT_LIST_DIR}/LoadOnFirstUse")

function(castravo_load_on_first_use target)
    cmake_parse_arguments(ARG "" "PREFIX" "LIBRARIES" ${ARGN})
    set(out "${CMAKE_BINARY_DIR}/generated/load-on-first-use/${target}")
    execute_process(
        COMMAND "${CMAKE_COMMAND}" "-DNM=${CMAKE_NM}" "-DOBJDUMP=${CMAKE_OBJDUMP}" "-DLIBRARIES=${ARG_LIBRARIES}"
                "-DPREFIX=${ARG_PREFIX}" "-DOUTPUT=${out}" -P "${_castravo_lofu_dir}/GenerateEntryPoints.cmake"
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "Could not list the functions of ${ARG_LIBRARIES} for loading them on first use")
    endif()
    set(PREFIX "${ARG_PREFIX}")
    configure_file("${_castravo_lofu_dir}/Binder.c.in" "${out}/Binder.c" @ONLY)
    set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ARG_LIBRARIES}
        "${_castravo_lofu_dir}/GenerateEntryPoints.cmake" "${_castravo_lofu_dir}/Binder.c.in")
    add_library(${target} STATIC "${out}/EntryPoints.S" "${out}/EntryPointNames.c" "${out}/Binder.c")
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON C_VISIBILITY_PRESET hidden)
    target_link_libraries(${target} PUBLIC ${CMAKE_DL_LIBS} Threads::Threads)
endfunction()

# castravo_interface_on_first_use(<target> OPTION <option> DOC <text> PREFIX <symbol prefix>
#     FALLBACK <target to link instead> LIBRARIES <library files...>
#     [INCLUDE_DIRS <folders...>] [COMPILE_OPTIONS <options...>])
#
# Makes the interface library <target> (aliased Castravo::<target without "Castravo">): with
# <option> on (the default where entry points can be made) it links entry points for the libraries
# and carries their headers; with it off it links FALLBACK, the libraries as usual.
function(castravo_interface_on_first_use target)
    cmake_parse_arguments(ARG "" "OPTION;DOC;PREFIX;FALLBACK" "LIBRARIES;INCLUDE_DIRS;COMPILE_OPTIONS" ${ARGN})
    option(${ARG_OPTION} "${ARG_DOC}" ${CASTRAVO_LOAD_ON_FIRST_USE_SUPPORTED})
    string(REGEX REPLACE "^Castravo" "" short "${target}")
    add_library(${target} INTERFACE)
    add_library(Castravo::${short} ALIAS ${target})
    if(NOT ${ARG_OPTION})
        target_link_libraries(${target} INTERFACE ${ARG_FALLBACK})
        return()
    endif()
    castravo_load_on_first_use(${target}EntryPoints PREFIX ${ARG_PREFIX} LIBRARIES ${ARG_LIBRARIES})
    target_link_libraries(${target} INTERFACE ${target}EntryPoints)
    target_include_directories(${target} SYSTEM INTERFACE ${ARG_INCLUDE_DIRS})
    target_compile_options(${target} INTERFACE ${ARG_COMPILE_OPTIONS})
endfunction()
