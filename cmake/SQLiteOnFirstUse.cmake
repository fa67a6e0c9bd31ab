# Castravo::SQLite: SQLite's header, and its library loaded on the first call into it.
#
# No store is opened before the main window's first frame, yet binding the library's symbols at
# start costs more than a tenth of what the loader does then. Where entry points can be made (see
# LoadOnFirstUse.cmake), the programs link those instead; elsewhere, or with
# CASTRAVO_SQLITE_ON_FIRST_USE off, the library is linked as usual.

include(LoadOnFirstUse)

option(CASTRAVO_SQLITE_ON_FIRST_USE "Load SQLite on the first call into it" ${CASTRAVO_LOAD_ON_FIRST_USE_SUPPORTED})

add_library(CastravoSQLite INTERFACE)
add_library(Castravo::SQLite ALIAS CastravoSQLite)

if(NOT CASTRAVO_SQLITE_ON_FIRST_USE)
    target_link_libraries(CastravoSQLite INTERFACE SQLite::SQLite3)
    return()
endif()

castravo_load_on_first_use(CastravoSQLiteEntryPoints PREFIX castravo_sqlite LIBRARIES ${SQLite3_LIBRARIES})
target_link_libraries(CastravoSQLite INTERFACE CastravoSQLiteEntryPoints)
target_include_directories(CastravoSQLite SYSTEM INTERFACE ${SQLite3_INCLUDE_DIRS})
