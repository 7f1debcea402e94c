#pragma once
// A value or an error of the caller's own error type (the updater's
// UpdateError and InstallError carry more than a line of text).

#include <utility>
#include <variant>

namespace libs::online {

template<typename T, typename E>
class [[nodiscard]] Outcome {
public:
    Outcome(T value) : m_storage(std::in_place_index<0>, std::move(value)) {}
    Outcome(E error) : m_storage(std::in_place_index<1>, std::move(error)) {}

    bool is_ok() const { return m_storage.index() == 0; }
    bool is_error() const { return !is_ok(); }
    T& value() { return std::get<0>(m_storage); }
    const T& value() const { return std::get<0>(m_storage); }
    const E& error() const { return std::get<1>(m_storage); }

private:
    std::variant<T, E> m_storage;
};

} // namespace libs::online
