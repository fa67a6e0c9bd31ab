/*
 * Defines the exported identifier constants by expanding the header's lists, except the runtime's
 * pair, which libtessel supplies.
 */
#include "ComSupport/ComGuids.h"

#include "ComSupport/GuidText.h"

extern "C" {
#define COM_DEFINE_GUID(name, text) const _GUID name = ComGuidText::fromLiteral(text);
#define COM_DEFINE_CLASS(name, text, file) const _GUID name = ComGuidText::fromLiteral(text);
COM_INTERFACE_GUIDS(COM_DEFINE_GUID)
COM_UNUSED_GUIDS(COM_DEFINE_GUID)
COM_REGISTERED_CLASSES(COM_DEFINE_CLASS)
#undef COM_DEFINE_CLASS
#undef COM_DEFINE_GUID
}
