/*
 * Makes text fit to show: EscapeControls rewrites the bytes a terminal would act on as \xHH, and
 * Grouped sets off the thousands of a decimal number with commas.
 */
#include "core/Text.h"

#include <cstddef>
#include <cstdio>

namespace pelvane {

std::string EscapeControls(const std::string& text)
{
    std::string shown;
    shown.reserve(text.size());
    const auto escape = [&shown](unsigned char c) {
        // Room for a backslash, an x, two hex digits and the terminating NUL.
        char code[5];
        std::snprintf(code, sizeof code, "\\x%02x", c);
        shown += code;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // At the last byte, next is 0, so a trailing 0xc2 is copied unchanged.
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (c < 0x20 || c == 0x7f) {
            escape(c);
        } else if (c == 0xc2 && next >= 0x80 && next <= 0x9f) {
            // U+0080 to U+009F, which some terminals obey as control codes.
            escape(c);
            escape(next);
            ++i;
        } else {
            shown += static_cast<char>(c);
        }
    }
    return shown;
}

std::string Grouped(std::uint64_t number)
{
    const std::string digits = std::to_string(number);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before each digit that has a multiple of three digits from it to the end.
        // For 1234567 that is before indexes 1 and 4, giving 1,234,567.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

}  // namespace pelvane
