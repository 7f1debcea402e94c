#pragma once
// Unicode property and case tables, generated at build time from ICU by
// tools/unicodegen (see utils/text.h for their use). Sorted by code point.

#include <cstddef>

namespace utils {

struct CodeRange {
    char32_t first;
    char32_t last;
};
struct CaseMapping {
    char32_t from;
    char32_t to;
};
// Up to three characters; unused places are 0.
struct FullMapping {
    char32_t from;
    char32_t to[3];
};

extern const CodeRange WHITE_SPACE[];
extern const std::size_t WHITE_SPACE_SIZE;
// Alphabetic, or numeric (Nd, Nl, No).
extern const CodeRange ALPHANUMERIC[];
extern const std::size_t ALPHANUMERIC_SIZE;
// General category L (Lu, Ll, Lt, Lm, Lo), and Nd.
extern const CodeRange LETTER[];
extern const std::size_t LETTER_SIZE;
extern const CodeRange DIGIT[];
extern const std::size_t DIGIT_SIZE;
extern const CodeRange CASED[];
extern const std::size_t CASED_SIZE;
extern const CodeRange CASE_IGNORABLE[];
extern const std::size_t CASE_IGNORABLE_SIZE;
// Simple lower-case mappings, every character that has one.
extern const CaseMapping LOWER[];
extern const std::size_t LOWER_SIZE;
// Full lower-case mappings of the root locale where they differ from the simple one.
extern const FullMapping FULL_LOWER[];
extern const std::size_t FULL_LOWER_SIZE;

} // namespace utils
