#pragma once
// One owned GObject reference, released (g_object_unref) when its owner
// goes. The constructor adopts a reference the caller holds (what a _new()
// function returns); share() takes one more of an object someone else
// owns; sink() takes ownership of a floating reference. Copies share the
// object, each holding a reference of its own.

#include <glib-object.h>

#include <utility>

namespace platform {

template<typename T>
class GObjectRef {
public:
    GObjectRef() = default;
    explicit GObjectRef(T* adopted) : m_object(adopted) {}
    static GObjectRef share(T* object)
    {
        if (object)
            g_object_ref(object);
        return GObjectRef(object);
    }
    static GObjectRef sink(T* object)
    {
        if (object)
            g_object_ref_sink(object);
        return GObjectRef(object);
    }

    GObjectRef(const GObjectRef& other) : m_object(other.m_object)
    {
        if (m_object)
            g_object_ref(m_object);
    }
    GObjectRef(GObjectRef&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    GObjectRef& operator=(GObjectRef other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }
    ~GObjectRef() { reset(); }

    T* get() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    // Lets the reference go now.
    void reset()
    {
        if (auto* object = std::exchange(m_object, nullptr))
            g_object_unref(object);
    }

private:
    T* m_object = nullptr;
};

} // namespace platform
