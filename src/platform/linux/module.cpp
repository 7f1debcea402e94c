#include "platform/module.h"

#include "platform/process.h"

#include <dlfcn.h>

namespace platform {

Module& Module::operator=(Module&& other) noexcept
{
    if (this != &other) {
        if (m_handle)
            ::dlclose(m_handle);
        m_handle = other.m_handle;
        other.m_handle = nullptr;
    }
    return *this;
}

Module::~Module()
{
    if (m_handle)
        ::dlclose(m_handle);
}

utils::Result<Module> Module::open(std::string_view name)
{
    auto folder = module_dir();
    if (folder.is_error())
        return folder.release_error();
    return open_path(folder.value() / std::string(name));
}

utils::Result<Module> Module::open_path(const std::filesystem::path& path)
{
    // RTLD_LOCAL: the module's own dependencies stay out of the global
    // namespace, so nothing loaded later binds to them by accident. Lazy
    // binding, as for a program's own libraries: binding every symbol of a
    // stack as large as WebKit's up front costs a second of start-up. A
    // missing library still fails here.
    void* handle = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!handle) {
        const char* message = ::dlerror();
        return utils::Error("dlopen: " + std::string(message ? message : path.string()));
    }
    return Module(handle);
}

utils::Result<void*> Module::symbol(const char* name) const
{
    if (!m_handle)
        return utils::Error(std::string("dlsym ") + name + ": no module");
    ::dlerror();
    void* address = ::dlsym(m_handle, name);
    if (const char* message = ::dlerror())
        return utils::Error(std::string("dlsym: ") + message);
    if (!address)
        return utils::Error(std::string("dlsym ") + name + ": null");
    return address;
}

utils::Result<std::filesystem::path> module_dir()
{
    auto exe = executable_path();
    if (exe.is_error())
        return exe.release_error();
    return exe.value().parent_path() / "lib" / "clackwave";
}

} // namespace platform
