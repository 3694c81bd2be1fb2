// Decoding the pictures that paint programs write.
#include <gtest/gtest.h>

#include "core/FailureCode.h"
#include "picture/Pictures.h"

using namespace pelvane;

namespace {

// A paint program that has only just opened its file leaves it empty:
// said so, rather than in Qt's "Unsupported image format".
TEST(Decode, AnEmptyFileSaysItIsEmpty)
{
    try {
        DecodePicture({}, "t.0af.bmp");
        ADD_FAILURE() << "decoded";
    } catch (const FailureCode& failure) {
        EXPECT_EQ(failure.Number, NotAPicture);
        EXPECT_EQ(failure.Description, "\"t.0af.bmp\" cannot be decoded as a picture: the file is empty");
    }
}

}  // namespace
