// Programs started with their arguments' own bytes.
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "core/StartProgram.h"

using namespace pelvane;
using pelvane::testing::Exists;
using pelvane::testing::ReadFile;
using pelvane::testing::TempFolder;

namespace {

// A program is started with each argument's own bytes, also a name that
// is not UTF-8, and a name beginning with '-' is no option to it.
TEST(StartProgram, ArgumentsKeepTheirBytes)
{
    TempFolder folder;
    const std::string odd = folder / "bad\xff\xfe.0af.bmp";
    const std::string out = folder / "out";
    ASSERT_TRUE(StartDetached({"sh", "-c", "printf %s \"$1\" > \"$2.tmp\" && mv \"$2.tmp\" \"$2\"", "sh", odd, out}));
    for (int i = 0; i < 500 && !Exists(out); ++i)
        ::usleep(10000);
    EXPECT_EQ(ReadFile(out), Bytes(odd.begin(), odd.end()));
    EXPECT_FALSE(StartDetached({folder / "no-such-program"}));
    EXPECT_FALSE(StartDetached({}));
    EXPECT_EQ(FileArgument("-n.0af.bmp"), "./-n.0af.bmp");
    EXPECT_EQ(FileArgument("/x/-n.0af.bmp"), "/x/-n.0af.bmp");
}

}  // namespace
