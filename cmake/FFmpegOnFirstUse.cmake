# Castravo::FFmpeg: libav's headers, and its libraries loaded on the first call into them.
#
# Linking libav's shared libraries pulls in some two hundred libraries (every codec's own), whose
# loading and symbol binding take most of the application's start. Where entry points can be made
# (see LoadOnFirstUse.cmake), the programs link those instead; elsewhere, or with
# CASTRAVO_FFMPEG_ON_FIRST_USE off, the libraries are linked as usual.

include(LoadOnFirstUse)

pkg_check_modules(CASTRAVO_AV REQUIRED IMPORTED_TARGET GLOBAL
    libavformat libavcodec libavfilter libavutil libswscale libswresample)
option(CASTRAVO_FFMPEG_ON_FIRST_USE "Load libav on the first call into it" ${CASTRAVO_LOAD_ON_FIRST_USE_SUPPORTED})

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
castravo_load_on_first_use(CastravoFFmpegEntryPoints PREFIX castravo_ff LIBRARIES ${_castravo_ff_files})
target_link_libraries(CastravoFFmpeg INTERFACE CastravoFFmpegEntryPoints)
target_include_directories(CastravoFFmpeg SYSTEM INTERFACE ${CASTRAVO_AV_INCLUDE_DIRS})
target_compile_options(CastravoFFmpeg INTERFACE ${CASTRAVO_AV_CFLAGS_OTHER})
