#pragma once
// Private shared modules under lib/clackwave/ beside the executable, opened
// on demand so that only the mode that needs a heavy library stack maps it.
// Module owns one dlopen handle: move-only, closed when the owner goes.
// Any thread.

#include "utils/result.h"

#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

namespace platform {

class Module {
public:
    // Opens the module file named `name` in module_dir(); a missing library
    // it needs fails here.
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

// The function table a module hands out from its entry `const Table* entry()`,
// opened by the first call and then kept open for the life of the process
// (what it made may live until exit). A failure is kept too: every later call
// returns the same error without trying again. One Table type per module.
template<typename Table>
utils::Result<const Table*> module_table(std::string_view file, const char* entry)
{
    static std::once_flag once;
    static const Table* table = nullptr;
    static std::string error;
    // Held here (a store the compiler keeps), so leak checkers see it is kept on purpose.
    [[maybe_unused]] static Module* volatile kept = nullptr;
    std::call_once(once, [&] {
        auto module = Module::open(file);
        if (module.is_error()) {
            error = module.error().message();
            return;
        }
        auto get = module.value().template function<const Table*()>(entry);
        if (get.is_error()) {
            error = get.error().message();
            return;
        }
        table = get.value()();
        kept = new Module(module.release_value()); // never closed
    });
    if (!table)
        return utils::Error(error);
    return table;
}

} // namespace platform
