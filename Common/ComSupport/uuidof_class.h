#pragma once

#include "ComSupport/ComGuids.h"
#include "ComSupport/ComTypes.h"

// uuidof_class<I>::get_guid(): the identifier of interface I, parsed once per process by the
// component runtime's CLSIDFromString from its text (thread-safe one-time initialisation).
// Every NonDelegatingQueryInterface compares against these values. Each interface names its text
// with COM_DECLARE_UUID next to its declaration.
template <class I> struct uuidof_class;

// The identifier of an ASCII text, through CLSIDFromString into a zeroed buffer (all zero when
// the text is refused).
_GUID ComParseIdentifier(const char* text);

#define COM_DECLARE_UUID(Interface, name)                                                                              \
    template <> struct uuidof_class<Interface> {                                                                       \
        static const _GUID& get_guid()                                                                                 \
        {                                                                                                              \
            static const _GUID guid = ComParseIdentifier(ComGuidText::name);                                           \
            return guid;                                                                                               \
        }                                                                                                              \
    };
