#pragma once
// Private shared modules under lib/clackwave/ beside the executable, opened
// on demand so that only the mode that needs a heavy library stack maps it.
// Module owns one dlopen handle: move-only, closed when the owner goes.
// Any thread.

#include "utils/result.h"

#include <filesystem>
#include <string_view>

namespace platform {

class Module {
public:
    // Opens the module file named `name` in module_dir(), binding every
    // symbol now so a missing dependency fails here and not on first use.
    static utils::Result<Module> open(std::string_view name);
    static utils::Result<Module> open_path(const std::filesystem::path& path);

    Module(Module&& other) noexcept : m_handle(other.m_handle) { other.m_handle = nullptr; }
    Module& operator=(Module&& other) noexcept;
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;
    ~Module();

    // The address of an exported symbol.
    utils::Result<void*> symbol(const char* name) const;

    // A typed function pointer: module.function<Host*()>("create").
    template<typename Signature>
    utils::Result<Signature*> function(const char* name) const
    {
        auto address = symbol(name);
        if (address.is_error())
            return address.release_error();
        return reinterpret_cast<Signature*>(address.value());
    }

private:
    explicit Module(void* handle) : m_handle(handle) {}
    void* m_handle = nullptr;
};

// "<folder of the running executable>/lib/clackwave".
utils::Result<std::filesystem::path> module_dir();

} // namespace platform
