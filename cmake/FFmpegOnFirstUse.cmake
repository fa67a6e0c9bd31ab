# Castravo::FFmpeg: libav's headers, and its libraries loaded on the first call into them.
#
# Linking libav's shared libraries pulls in some two hundred libraries (every codec's own), whose
# loading and symbol binding take most of the application's start. Where entry points can be made
# (see LoadOnFirstUse.cmake), the programs link those instead; elsewhere, or with
# CASTRAVO_FFMPEG_ON_FIRST_USE off, the libraries are linked as usual.

include(LoadOnFirstUse)

pkg_check_modules(CASTRAVO_AV REQUIRED IMPORTED_TARGET GLOBAL
    libavformat libavcodec libavfilter libavutil libswscale libswresample)

# The libraries in the order they are opened (each after what it depends on).
set(_castravo_ff_files "")
foreach(_name avutil swresample swscale avcodec avformat avfilter)
    find_library(_castravo_ff_${_name} NAMES ${_name} HINTS ${CASTRAVO_AV_LIBRARY_DIRS} NO_CACHE REQUIRED)
    list(APPEND _castravo_ff_files "${_castravo_ff_${_name}}")
endforeach()
castravo_interface_on_first_use(CastravoFFmpeg
    OPTION CASTRAVO_FFMPEG_ON_FIRST_USE DOC "Load libav on the first call into it" PREFIX castravo_ff
    FALLBACK PkgConfig::CASTRAVO_AV LIBRARIES ${_castravo_ff_files}
    INCLUDE_DIRS ${CASTRAVO_AV_INCLUDE_DIRS} COMPILE_OPTIONS ${CASTRAVO_AV_CFLAGS_OTHER})
