#pragma once

#include "ComSupport/ComTypes.h"
#include "ComSupport/uuidof_class.h"

#include <utility>

// Holds one reference of a component interface and releases it when it goes. For the references
// a caller takes for the length of a call (queried interfaces, created objects).
template <class T> class ComPtr {
public:
    ComPtr() = default;
    // Takes over a reference the caller already holds.
    explicit ComPtr(T* object) : m_object(object) {}
    ~ComPtr() { reset(); }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ComPtr(ComPtr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    ComPtr& operator=(ComPtr&& other) noexcept
    {
        if (this != &other) {
            reset(std::exchange(other.m_object, nullptr));
        }
        return *this;
    }

    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    // The slot an out-parameter fills; what was held before is released.
    T** put()
    {
        reset();
        return &m_object;
    }
    // Hands the reference to the caller.
    T* detach() { return std::exchange(m_object, nullptr); }
    void reset(T* object = nullptr)
    {
        if (T* old = std::exchange(m_object, object)) {
            old->Release();
        }
    }

    // The object's interface I with its own reference, or an empty holder.
    template <class I> ComPtr<I> query() const
    {
        ComPtr<I> result;
        if (m_object) {
            m_object->QueryInterface(uuidof_class<I>::get_guid(), reinterpret_cast<void**>(result.put()));
        }
        return result;
    }

private:
    T* m_object = nullptr;
};
