// What the shipped runtime and a capture component export: their interface and nothing else.

#include "TesselCopy.h"

#include "ComSupport/ComGuids.h"

#include <gtest/gtest.h>

TEST(LibraryExports, TesselExportsOnlyTheRuntime)
{
    bool skipped = false;
    const QStringList names = exportedNames(QStringLiteral(TESSEL_BUILT_LIBRARY), &skipped);
    if (skipped) {
        GTEST_SKIP() << "nm is not available to list the exports";
    }
    // exportedNames sorts by character code, so this literal has to keep that order: IID_ precedes
    // Interlocked because 'I' sorts before 'n'. Comparing one joined string catches a missing
    // export and an extra one alike.
    EXPECT_EQ(names.join(' ').toStdString(), "CLSIDFromString IID_IClassFactory IID_IUnknown InterlockedDecrement "
                                             "InterlockedIncrement QVCreateInstance");
}

TEST(LibraryExports, ComponentExportsTheEntryPointsTemplatesAndIdentifiers)
{
    bool skipped = false;
    const QStringList names = exportedNames(QStringLiteral(TEST_COMPONENT_A), &skipped);
    if (skipped) {
        GTEST_SKIP() << "nm is not available to list the exports";
    }
    QStringList expected{"DllCanUnloadNow",     "DllGetClassObject", "DllRegisterServer",
                         "DllUnregisterServer", "g_Templates",       "g_cTemplates"};
// Each list macro calls the macro it is given once per entry, and #name turns the entry into its
// symbol name. An identifier added to a list is therefore expected as an export without an edit
// here.
#define EXPECTED_NAME(name, text) expected.append(QStringLiteral(#name));
#define EXPECTED_CLASS(name, text, file) expected.append(QStringLiteral(#name));
    COM_INTERFACE_GUIDS(EXPECTED_NAME)
    COM_UNUSED_GUIDS(EXPECTED_NAME)
    COM_REGISTERED_CLASSES(EXPECTED_CLASS)
#undef EXPECTED_CLASS
#undef EXPECTED_NAME
    expected.sort();
    EXPECT_EQ(names.join(' ').toStdString(), expected.join(' ').toStdString());
}
