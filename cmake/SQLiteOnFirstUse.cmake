# Castravo::SQLite: SQLite's header, and its library loaded on the first call into it.
#
# No store is opened before the main window's first frame, yet binding the library's symbols at
# start is a tenth of what the loader does then. Where entry points can be made (see
# LoadOnFirstUse.cmake), the programs link those instead; elsewhere, or with
# CASTRAVO_SQLITE_ON_FIRST_USE off, the library is linked as usual.

include(LoadOnFirstUse)

castravo_interface_on_first_use(CastravoSQLite
    OPTION CASTRAVO_SQLITE_ON_FIRST_USE DOC "Load SQLite on the first call into it" PREFIX castravo_sqlite
    FALLBACK SQLite::SQLite3 LIBRARIES ${SQLite3_LIBRARIES} INCLUDE_DIRS ${SQLite3_INCLUDE_DIRS})
