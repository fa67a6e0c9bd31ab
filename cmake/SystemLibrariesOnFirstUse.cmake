# Castravo::Udev, Castravo::Uchardet and Castravo::DvdRead: the headers of three small C
# libraries, and the libraries loaded on the first call into them.
#
# Devices, the encodings of subtitle files and discs are looked at only once the window is up,
# yet every library loaded at start adds to the loader's work before the first frame. Where entry
# points can be made (see LoadOnFirstUse.cmake), the programs link those instead; elsewhere, or
# with the library's option off, the library is linked as usual.

include(LoadOnFirstUse)

# castravo_pkg_on_first_use(<target> <pkg-config module> <option> <symbol prefix>)
function(castravo_pkg_on_first_use target module option prefix)
    pkg_check_modules(${target}_PKG REQUIRED IMPORTED_TARGET GLOBAL ${module})
    set(files "")
    foreach(name ${${target}_PKG_LIBRARIES})
        unset(file)
        find_library(file NAMES ${name} HINTS ${${target}_PKG_LIBRARY_DIRS} NO_CACHE REQUIRED)
        list(APPEND files "${file}")
    endforeach()
    castravo_interface_on_first_use(${target}
        OPTION ${option} DOC "Load ${module} on the first call into it" PREFIX ${prefix}
        FALLBACK PkgConfig::${target}_PKG LIBRARIES ${files}
        INCLUDE_DIRS ${${target}_PKG_INCLUDE_DIRS} COMPILE_OPTIONS ${${target}_PKG_CFLAGS_OTHER})
endfunction()

castravo_pkg_on_first_use(CastravoUdev libudev CASTRAVO_UDEV_ON_FIRST_USE castravo_udev)
castravo_pkg_on_first_use(CastravoUchardet uchardet CASTRAVO_UCHARDET_ON_FIRST_USE castravo_uchardet)
castravo_pkg_on_first_use(CastravoDvdRead dvdread CASTRAVO_DVDREAD_ON_FIRST_USE castravo_dvdread)
