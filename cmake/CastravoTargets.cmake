# Helpers shared by the module CMakeLists files.

# A shipped shared library: hidden symbols, explicit export macro, found through $ORIGIN/../lib.
function(castravo_shared_library name)
    add_library(${name} SHARED ${ARGN})
    set_target_properties(${name} PROPERTIES
        CXX_VISIBILITY_PRESET hidden
        C_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
    install(TARGETS ${name} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
endfunction()

# A GoogleTest executable registered with CTest, each test case in its own process (a fresh
# temporary home each). Arguments after the name are sources; LIBS names what it links. The test
# runs under a QCoreApplication unless it says GUI (a QGuiApplication) or WIDGETS (a QApplication),
# so an engine's test cannot lean on a widget without saying so.
function(castravo_add_test name)
    cmake_parse_arguments(ARG "GUI;WIDGETS" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    if(ARG_WIDGETS)
        set(test_main CastravoWidgetTestMain)
    elseif(ARG_GUI)
        set(test_main CastravoGuiTestMain)
    else()
        set(test_main CastravoTestMain)
    endif()
    target_link_libraries(${name} PRIVATE ${test_main} ${ARG_LIBS})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES
            # One variable only: a list here loses all but its first entry on the way to the test.
            # The shared test main sets the resource folder and the fixture cache itself.
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
            TIMEOUT 300)
endfunction()

# Shipped libraries are loaded by outside callers with dlopen, so every symbol must resolve at
# link time. Not in sanitizer builds: clang links the sanitizer runtime into executables only, so
# a shared object's calls into it resolve when the executable loads it.
function(castravo_no_undefined name)
    if(NOT CASTRAVO_BUILD_FUZZERS AND NOT CASTRAVO_ASAN)
        target_link_options(${name} PRIVATE "LINKER:--no-undefined")
    endif()
endfunction()
