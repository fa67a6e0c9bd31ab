# Castravo::FFmpeg: libav's headers, and its libraries loaded on the first call into them.
#
# Linking libav's shared libraries pulls in some two hundred libraries (every codec's own), whose
# loading and symbol binding take most of the application's start. On x86-64 Linux the programs
# instead link a small static library of entry points named like libav's functions: each jumps
# through a slot that first points at a binder, which opens the real libraries (once) and puts the
# real function in the slot. Elsewhere, or with CASTRAVO_FFMPEG_ON_FIRST_USE off, the libraries
# are linked as usual.

pkg_check_modules(CASTRAVO_AV REQUIRED IMPORTED_TARGET GLOBAL
    libavformat libavcodec libavfilter libavutil libswscale libswresample)

set(_castravo_ff_default OFF)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    set(_castravo_ff_default ON)
endif()
option(CASTRAVO_FFMPEG_ON_FIRST_USE "Load libav on the first call into it" ${_castravo_ff_default})

add_library(CastravoFFmpeg INTERFACE)
add_library(Castravo::FFmpeg ALIAS CastravoFFmpeg)

if(NOT CASTRAVO_FFMPEG_ON_FIRST_USE)
    target_link_libraries(CastravoFFmpeg INTERFACE PkgConfig::CASTRAVO_AV)
    return()
endif()

# The libraries in the order they are opened (each after what it depends on).
set(_castravo_ff_files "")
foreach(_name avutil swresample swscale avcodec avformat avfilter)
    find_library(_castravo_ff_${_name} NAMES ${_name} HINTS ${CASTRAVO_AV_LIBRARY_DIRS} NO_CACHE REQUIRED)
    list(APPEND _castravo_ff_files "${_castravo_ff_${_name}}")
endforeach()

set(_castravo_ff_out "${CMAKE_BINARY_DIR}/generated/ffmpeg-on-first-use")
execute_process(
    COMMAND "${CMAKE_COMMAND}" "-DNM=${CMAKE_NM}" "-DOBJDUMP=${CMAKE_OBJDUMP}" "-DLIBRARIES=${_castravo_ff_files}"
            "-DOUTPUT=${_castravo_ff_out}" -P "${CMAKE_CURRENT_LIST_DIR}/FFmpegOnFirstUse/GenerateEntryPoints.cmake"
    RESULT_VARIABLE _castravo_ff_result)
if(NOT _castravo_ff_result EQUAL 0)
    message(FATAL_ERROR "Could not list libav's functions for loading it on first use")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_castravo_ff_files}
    "${CMAKE_CURRENT_LIST_DIR}/FFmpegOnFirstUse/GenerateEntryPoints.cmake")

enable_language(C)
enable_language(ASM)
find_package(Threads REQUIRED)
add_library(CastravoFFmpegEntryPoints STATIC
    "${_castravo_ff_out}/EntryPoints.S"
    "${_castravo_ff_out}/EntryPointNames.c"
    "${CMAKE_CURRENT_LIST_DIR}/FFmpegOnFirstUse/Binder.c")
set_target_properties(CastravoFFmpegEntryPoints PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_link_libraries(CastravoFFmpegEntryPoints PRIVATE ${CMAKE_DL_LIBS} Threads::Threads)
target_link_libraries(CastravoFFmpeg INTERFACE CastravoFFmpegEntryPoints ${CMAKE_DL_LIBS})
target_include_directories(CastravoFFmpeg SYSTEM INTERFACE ${CASTRAVO_AV_INCLUDE_DIRS})
target_compile_options(CastravoFFmpeg INTERFACE ${CASTRAVO_AV_CFLAGS_OTHER})
