# Castravo::QtMultimedia and Castravo::QtNetwork: a Qt module's headers, and its library loaded on
# the first call into it.
#
# Sound plays and the network is asked only once the window is up, yet Qt Multimedia and Qt
# Network, with the sound server's, codecs', Kerberos and proxy libraries they pull in, are a
# large share of the loader's work at start. Where entry points can be made (see
# LoadOnFirstUse.cmake), the programs link those instead; elsewhere, or with the module's option
# off, the library is linked as usual. Only functions can be reached this way, so the code that
# uses these modules names their own signals as text when it connects to them: taking a signal's
# address, or a class's meta-object, would need the library at start (and fails to link).

include(LoadOnFirstUse)

# castravo_qt_on_first_use(<module> <option> <symbol prefix>)
function(castravo_qt_on_first_use module option prefix)
    find_package(Qt6 6.4 REQUIRED COMPONENTS ${module})
    set(file "")
    foreach(property IMPORTED_LOCATION IMPORTED_LOCATION_RELEASE IMPORTED_LOCATION_RELWITHDEBINFO
                     IMPORTED_LOCATION_NONE)
        get_target_property(file Qt6::${module} ${property})
        if(file)
            break()
        endif()
    endforeach()
    if(NOT file)
        message(FATAL_ERROR "Cannot find the file of Qt6::${module}")
    endif()
    get_target_property(includes Qt6::${module} INTERFACE_INCLUDE_DIRECTORIES)
    castravo_interface_on_first_use(CastravoQt${module}
        OPTION ${option} DOC "Load Qt ${module} on the first call into it" PREFIX ${prefix}
        FALLBACK Qt6::${module} LIBRARIES ${file} INCLUDE_DIRS ${includes})
    if(${option})
        string(TOUPPER "${module}" upper)
        target_compile_definitions(CastravoQt${module} INTERFACE QT_${upper}_LIB)
        target_link_libraries(CastravoQt${module} INTERFACE Qt6::Core Qt6::Gui)
    endif()
endfunction()

castravo_qt_on_first_use(Multimedia CASTRAVO_QTMULTIMEDIA_ON_FIRST_USE castravo_qtmm)
castravo_qt_on_first_use(Network CASTRAVO_QTNETWORK_ON_FIRST_USE castravo_qtnet)
