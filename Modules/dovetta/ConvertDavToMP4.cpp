#include "dovetta/dovetta.h"

#include "DavRemuxer.h"

int ConvertDavToMP4(const wchar_t* srcPath, const wchar_t* dstPath, int fpsNum, int fpsDen, DavConvertCallback callback,
                    void* user)
{
    // Nothing may unwind into a C caller; an allocation failure of our own is a plain failure.
    try {
        dovetta::DavRemuxer remuxer(callback, user);
        return remuxer.convert(srcPath, dstPath, fpsNum, fpsDen);
    } catch (...) {
        return 0;
    }
}
