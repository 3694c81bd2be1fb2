// Text for the user: control characters escaped in what a terminal shows.
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "core/Text.h"

using namespace pelvane;

namespace {

// Names are shown with the control characters a terminal would obey
// escaped, C1 controls (UTF-8 C2 80 to C2 9F) among them; everything else
// keeps its bytes.
TEST(EscapeControls, EscapesWhatATerminalWouldObey)
{
    const std::pair<std::string, std::string> cases[] = {
        {"plain.r8", "plain.r8"},
        {"\x1b[2J\n\t", "\\x1b[2J\\x0a\\x09"},
        {"a\x7f", "a\\x7f"},
        {"\xc2\x80\xc2\x9f", "\\xc2\\x80\\xc2\\x9f"},
        // A no-break space, an e with an acute, bytes that are no UTF-8.
        {"\xc2\xa0" "caf\xc3\xa9 \xff\xfe", "\xc2\xa0" "caf\xc3\xa9 \xff\xfe"},
        {"end\xc2", "end\xc2"},
    };
    for (const auto& [name, shown] : cases)
        EXPECT_EQ(EscapeControls(name), shown) << name;
}

}  // namespace
