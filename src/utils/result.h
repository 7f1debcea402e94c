#pragma once
// Error results for every layer: a value or an Error carrying one line of text.
// Low layers name what failed ("rename: EXDEV"); the owning subsystem turns that
// once into the sentence the user sees.

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <variant>

namespace utils {

class Error {
public:
    explicit Error(std::string message) : m_message(std::move(message)) {}

    // "<call>: <strerror(errno)>", for thin system-call wrappers; the code
    // is kept so callers can branch on it (ENOENT) or say it their own way.
    static Error from_errno(std::string_view call, int code = errno)
    {
        Error error(std::string(call) + ": " + std::strerror(code));
        error.m_code = code;
        return error;
    }

    const std::string& message() const { return m_message; }
    // The errno of a from_errno error; 0 for every other error.
    int code() const { return m_code; }

private:
    std::string m_message;
    int m_code = 0;
};

template<typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : m_storage(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : m_storage(std::in_place_index<1>, std::move(error)) {}

    bool is_ok() const { return m_storage.index() == 0; }
    bool is_error() const { return !is_ok(); }
    explicit operator bool() const { return is_ok(); }

    T& value() & { return std::get<0>(m_storage); }
    const T& value() const& { return std::get<0>(m_storage); }
    T&& value() && { return std::get<0>(std::move(m_storage)); }
    T release_value() { return std::get<0>(std::move(m_storage)); }

    const Error& error() const { return std::get<1>(m_storage); }
    Error release_error() { return std::get<1>(std::move(m_storage)); }

    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }

private:
    std::variant<T, Error> m_storage;
};

template<>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : m_error(std::move(error)), m_failed(true) {}

    bool is_ok() const { return !m_failed; }
    bool is_error() const { return m_failed; }
    explicit operator bool() const { return is_ok(); }

    void release_value() {}
    const Error& error() const { return m_error; }
    Error release_error() { return std::move(m_error); }

private:
    Error m_error { "" };
    bool m_failed = false;
};

inline Result<void> ok()
{
    return {};
}

} // namespace utils

// Propagates an error from an expression yielding a Result; evaluates to the value.
#define TRY(expression)                                                                                                \
    ({                                                                                                                 \
        auto _try_result = (expression);                                                                               \
        if (_try_result.is_error())                                                                                    \
            return _try_result.release_error();                                                                        \
        _try_result.release_value();                                                                                   \
    })
