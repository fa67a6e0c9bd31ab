/*
 * Keeps identifiers in list macros that apply a caller's macro X to each entry, so one list can
 * produce different code at each use. This header expands the lists first into character arrays
 * inside ComGuidText, then into extern declarations; ComGuids.cpp expands them again into
 * definitions. An entry added to the interface, unused or registered list therefore gains its
 * text, declaration and definition together. The runtime list is expanded for its texts only. Each
 * helper macro is defined just before its expansion and undefined after it, which keeps the
 * short-lived names out of files that include this one.
 */
#pragma once

// Every identifier of the capture libraries, as text and as exported 16-byte constants with C
// linkage, so that drivers find them with dlsym by their plain names. The texts are the single
// source: the constants are parsed from them at compile time, uuidof_class parses them at run time.

#include "ComSupport/ComTypes.h"

// The component runtime's own identifiers; libtessel exports these two constants.
#define COM_RUNTIME_GUIDS(X)                                                                                           \
    X(IID_IUnknown, "00000000-0000-0000-C000-000000000046")                                                            \
    X(IID_IClassFactory, "00000001-0000-0000-C000-000000000046")

// Interfaces implemented by the capture libraries. Some texts keep lower-case groups, as stored.
#define COM_INTERFACE_GUIDS(X)                                                                                         \
    X(IID_ICaptureEngineEx, "0E486A5F-7120-4AC7-BF1F-2BAF30D21146")                                                    \
    X(IID_IEncodeFilter, "40B8BE2F-E9F4-4ea4-940F-C5ED6C9EE0FE")                                                       \
    X(IID_ICaptureStreamEx, "F321BC22-5F44-4481-9888-F423EBCE0ACB")                                                    \
    X(IID_ICaptureStream, "8160232C-1334-476E-8573-8F39A797DB55")                                                      \
    X(IID_ICaptureStreamPushFrameHandler, "83249EC9-5FEF-45F5-8EF6-827778C680FE")                                      \
    X(IID_ICaptureStreamPushFrameRegister, "E6B4BCA6-D1A2-405D-8F64-8B4D826CD570")                                     \
    X(IID_ICaptureStreamSetting, "4437A9F7-BE16-4D9E-A1F1-1041F2DFD766")                                               \
    X(IID_ICaptureStreamControl, "5CA5D651-E880-471E-A553-2C36A5982933")                                               \
    X(IID_ICaptureStreamProperty, "123AB767-4D3A-4E0C-A86D-FB023B999204")                                              \
    X(IID_ICaptureFilterEx, "7150D0EC-DB75-4296-B062-0BFB7B31C98F")                                                    \
    X(IID_IColorConverterFilter, "F7C6F2C9-4620-41CB-B19E-31BEB77829E7")                                               \
    X(IID_ICaptureMultiplexer, "FF2BD56F-FEDF-49C6-AE3D-146054157C5F")                                                 \
    X(IID_ICaptureESStream, "7524E3D0-FC36-4B88-B637-0394FDEDB84A")                                                    \
    X(IID_IESStreamPropertySetting, "1F933277-16A6-4ACD-A611-5CD23A8C208D")                                            \
    X(IID_ILocalFileMuxerMgr, "C737C439-B481-4753-A8BD-14EEABB437B5")                                                  \
    X(IID_ICaptureMuxerPlugin, "E2C4FDD4-CC4C-49E5-A48B-E7D6C0F7E923")                                                 \
    X(IID_ICaptureAudioMixer, "9AAD8A61-58F3-46D1-86A4-E71CCCFF9153")                                                  \
    X(IID_IAudioVolumeSetting, "A8961966-AAF1-41CD-9881-858E917B6F17")                                                 \
    X(IID_ICaptureMgr, "89D138BB-0AF5-44AE-A29E-8A6DE4A73B8C")                                                         \
    X(IID_INLECaptureMgr, "89D138BB-0AF5-44AE-A29E-8A6DE4A73B8C")                                                      \
    X(IID_IVideoStreamCtrl, "062C62D1-1564-4E3C-B603-41D2B937E9AF")                                                    \
    X(IID_ICaptureLossConverter, "33390C47-499F-4DF6-932D-9FADCF2F45FA")

// Declared and exported, with no implementation in the libraries.
#define COM_UNUSED_GUIDS(X)                                                                                            \
    X(IID_ICaptureEngine, "85B03E98-8309-4EDA-B1DE-E602356164E5")                                                      \
    X(IID_ICaptureMgrEx, "E42C7DCE-949D-4054-AA1D-C6399EE6F558")                                                       \
    X(IID_IDesktopCaptureMgr, "C2FEC89D-A3A4-4566-BA3C-46CA2776084C")                                                  \
    X(IID_ICaptureVideoAnimation, "50699982-A029-4C83-85BE-2E25E0DAFB6B")                                              \
    X(IID_ICursorAction, "FA65C69E-A74D-4BF6-B704-71002C97677D")                                                       \
    X(IID_ICaptureAudioVolume, "6893C1D6-BB91-46BE-8EA0-562BBFB56F1D")                                                 \
    X(IID_IMACCheckSystemAudioRecorder, "41955A68-919F-411A-AE12-C08DF4AEAD06")                                        \
    X(IID_ISupportMACSystemAudioRecorder, "DC759473-503B-4F79-A360-5B6E23B0BD25")                                      \
    X(IID_ICaptureFilter, "42D44AA8-4387-4CD2-BB3C-FAC7F2760CB3")                                                      \
    X(CLSID_CCaptureEngine, "F7AFB65B-D0EF-4778-9F0B-E6236DE49591")                                                    \
    X(CLSID_CCaptureMgrEx, "2DCB5621-B5F2-4578-889F-CDBA0028C653")                                                     \
    X(CLSID_CDesktopCaptureMgr, "58DA667D-94C6-415A-82CA-5B8CAC3C821B")                                                \
    X(CLSID_CCaptureVideoAnimation, "43754B25-C563-4B45-909D-B0131C2A3803")

// The five classes created through the component runtime, with the library file of each.
#define COM_REGISTERED_CLASSES(X)                                                                                      \
    X(CLSID_CCaptureEngineEx, "A016905B-2C21-4704-95FD-391C8AB26BB3", "libsolvane.so")                                 \
    X(CLSID_CLocalFileMuxerMgr, "F150A0CE-A353-450E-AE8A-D62065D36B95", "libbraidel.so")                               \
    X(CLSID_CCaptureAudioMixer, "4AE118B0-9741-4FBF-AFC7-B9F51074C7E5", "libtimbrix.so")                               \
    X(CLSID_VAVCaptureMgr, "E7C2FB23-A71C-4AE0-8186-6B469731E52E", "libkestrix.so")                                    \
    X(CLSID_CCaptureLossConverter, "5C668294-9B65-44D0-95A6-2D0D1764F812", "libparvane.so")

// The texts by name: ComGuidText::IID_ICaptureStreamEx and so on.
namespace ComGuidText {
// An array rather than a pointer keeps the length in the type: 36 characters and the terminator
// give a sizeof of 37. The semicolon belongs to the macro because the lists put nothing between
// entries. The names equal those of the binary constants, and only the namespace keeps the two
// apart.
#define COM_GUID_TEXT(name, text) inline constexpr char name[] = text;
// Registered classes carry a third value, the library file, so they need a macro of three
// parameters; the two-parameter one would not expand. The file is dropped here.
#define COM_CLASS_TEXT(name, text, file) inline constexpr char name[] = text;
// Texts are stored exactly as listed, so comparing them byte by byte is stricter than comparing
// parsed identifiers: the group 4ea4 of IID_IEncodeFilter differs from 4EA4 as text, yet both are
// the number 0x4EA4.
COM_RUNTIME_GUIDS(COM_GUID_TEXT)
COM_INTERFACE_GUIDS(COM_GUID_TEXT)
COM_UNUSED_GUIDS(COM_GUID_TEXT)
COM_REGISTERED_CLASSES(COM_CLASS_TEXT)
#undef COM_CLASS_TEXT
#undef COM_GUID_TEXT
} // namespace ComGuidText

// The constants every capture library exports (defined in ComGuids.cpp). IID_IUnknown and
// IID_IClassFactory come from libtessel (libtessel/libtessel.h).
extern "C" {
// The extern matters beyond declaring: a const object at file scope in C++ has internal linkage by
// default, even within a C linkage block. The definitions in ComGuids.cpp omit the keyword and
// take external linkage from this earlier declaration, so that file must include this header
// before defining them. Without it the names would stay local to that file and dlsym could not
// find them.
#define COM_DECLARE_GUID(name, text) COM_EXPORT extern const _GUID name;
// The library file does not enter the declaration, so changing it in the list leaves the exported
// symbol as it was.
#define COM_DECLARE_CLASS(name, text, file) COM_EXPORT extern const _GUID name;
// These three lists must match those expanded in ComGuids.cpp, since a constant declared here but
// not defined there fails at link time once it is used. Names must be unique across the lists, but
// values need not be: IID_ICaptureMgr and IID_INLECaptureMgr share one text, so a comparison by
// value cannot tell which of the two was asked for.
COM_INTERFACE_GUIDS(COM_DECLARE_GUID)
COM_UNUSED_GUIDS(COM_DECLARE_GUID)
COM_REGISTERED_CLASSES(COM_DECLARE_CLASS)
#undef COM_DECLARE_CLASS
#undef COM_DECLARE_GUID
}
