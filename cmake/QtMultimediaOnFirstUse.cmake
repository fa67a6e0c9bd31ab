# Castravo::QtMultimedia: Qt Multimedia's headers, and its library loaded on the first call into it.
#
# Sound is played only after the window is up (a finished conversion's sound, the player), yet
# Qt Multimedia and the sound server's and codecs' libraries it pulls in take about a quarter of
# the loader's work at start. Where entry points can be made (see LoadOnFirstUse.cmake), the
# programs link those instead; elsewhere, or with CASTRAVO_QTMULTIMEDIA_ON_FIRST_USE off, the
# library is linked as usual. Only functions can be reached this way: code that takes a Qt
# Multimedia signal's address or its meta-object needs the option off.

include(LoadOnFirstUse)

find_package(Qt6 6.4 REQUIRED COMPONENTS Multimedia)
set(_castravo_qtmm_file "")
foreach(_property IMPORTED_LOCATION IMPORTED_LOCATION_RELEASE IMPORTED_LOCATION_RELWITHDEBINFO IMPORTED_LOCATION_NONE)
    get_target_property(_castravo_qtmm_file Qt6::Multimedia ${_property})
    if(_castravo_qtmm_file)
        break()
    endif()
endforeach()
if(NOT _castravo_qtmm_file)
    message(FATAL_ERROR "Cannot find the file of Qt6::Multimedia")
endif()
get_target_property(_castravo_qtmm_includes Qt6::Multimedia INTERFACE_INCLUDE_DIRECTORIES)
castravo_interface_on_first_use(CastravoQtMultimedia
    OPTION CASTRAVO_QTMULTIMEDIA_ON_FIRST_USE DOC "Load Qt Multimedia on the first call into it"
    PREFIX castravo_qtmm FALLBACK Qt6::Multimedia LIBRARIES ${_castravo_qtmm_file}
    INCLUDE_DIRS ${_castravo_qtmm_includes})
if(CASTRAVO_QTMULTIMEDIA_ON_FIRST_USE)
    target_compile_definitions(CastravoQtMultimedia INTERFACE QT_MULTIMEDIA_LIB)
    target_link_libraries(CastravoQtMultimedia INTERFACE Qt6::Core Qt6::Gui)
endif()
