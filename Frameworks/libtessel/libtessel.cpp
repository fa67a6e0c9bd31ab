#include "libtessel/libtessel.h"

#include "ComSupport/ComGuids.h"
#include "ComSupport/ComServer.h"
#include "ComSupport/GuidText.h"
#include "ComSupport/IClassFactory.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <string>

extern "C" {

const _GUID IID_IUnknown = ComGuidText::fromLiteral(ComGuidText::IID_IUnknown);
const _GUID IID_IClassFactory = ComGuidText::fromLiteral(ComGuidText::IID_IClassFactory);

HRESULT CLSIDFromString(const wchar_t* text, _GUID* out)
{
    if (!out) {
        return E_POINTER;
    }
    *out = _GUID{};
    if (!text) {
        return E_POINTER;
    }
    return ComGuidText::parse(text, std::wcslen(text), *out) ? S_OK : E_FAIL;
}

int32_t InterlockedIncrement(int32_t* count)
{
    return std::atomic_ref<int32_t>(*count).fetch_add(1) + 1;
}

int32_t InterlockedDecrement(int32_t* count)
{
    return std::atomic_ref<int32_t>(*count).fetch_sub(1) - 1;
}

} // extern "C"

namespace {

struct RegisteredClass {
    _GUID clsid;
    const char* file;
};

constexpr RegisteredClass kRegisteredClasses[] = {
#define TESSEL_REGISTERED_CLASS(name, text, file) {ComGuidText::fromLiteral(text), file},
    COM_REGISTERED_CLASSES(TESSEL_REGISTERED_CLASS)
#undef TESSEL_REGISTERED_CLASS
};

const RegisteredClass* findRegisteredClass(const _GUID& clsid)
{
    for (const RegisteredClass& entry : kRegisteredClasses) {
        if (entry.clsid == clsid) {
            return &entry;
        }
    }
    return nullptr;
}

// The folder this library was loaded from, with its trailing '/'; empty when it cannot be told.
std::string ownFolder()
{
    // The address of an internal function: an exported one could be bound to another copy of
    // this library that was loaded first.
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&findRegisteredClass), &info) || !info.dli_fname) {
        return {};
    }
    std::string path = info.dli_fname;
    if (!path.empty() && path.front() != '/') {
        char* absolute = realpath(info.dli_fname, nullptr);
        if (!absolute) {
            return {};
        }
        path = absolute;
        std::free(absolute);
    }
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// DllGetClassObject of the registered library `file` beside this one; the library is never
// unloaded. Only a path with a folder goes to dlopen, so no search path is ever consulted.
decltype(&DllGetClassObject) classObjectEntry(const char* file)
{
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    const std::string folder = ownFolder();
    if (folder.empty()) {
        return nullptr;
    }
    void* handle = dlopen((folder + file).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        return nullptr;
    }
    return reinterpret_cast<decltype(&DllGetClassObject)>(dlsym(handle, "DllGetClassObject"));
}

} // namespace

extern "C" HRESULT QVCreateInstance(const _GUID& clsid, IUnknown* outer, uint32_t /*context*/, const _GUID& iid,
                                    void** out)
{
    if (!out) {
        return E_POINTER;
    }
    *out = nullptr;
    const RegisteredClass* registered = findRegisteredClass(clsid);
    if (!registered) {
        return CLASS_E_CLASSNOTAVAILABLE;
    }
    const auto getClassObject = classObjectEntry(registered->file);
    if (!getClassObject) {
        return CLASS_E_CLASSNOTAVAILABLE;
    }
    IClassFactory* factory = nullptr;
    HRESULT result = getClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(result) || !factory) {
        return FAILED(result) ? result : CLASS_E_CLASSNOTAVAILABLE;
    }
    result = factory->CreateInstance(outer, iid, out);
    factory->Release();
    if (FAILED(result)) {
        *out = nullptr;
    }
    return result;
}
