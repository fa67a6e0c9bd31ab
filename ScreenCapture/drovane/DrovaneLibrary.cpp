// libdrovane.so: everything it exports comes from its core (DrovaneExports.h) and from the component
// base's identifiers; it has no class table.
