// What the core's tests share: a temporary folder for each test, and
// named pipes.
#pragma once

#include <string>

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "core/FileHandle.h"

namespace pelvane::testing {

// A named pipe, and optionally a descriptor on it that holds its other end
// open without ever reading or writing.
class Pipe {
public:
    Pipe(const std::string& path, int otherEnd = -1) : path_(path)
    {
        EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
        if (otherEnd >= 0)
            other_ = FileHandle(path, otherEnd | O_NONBLOCK, "open");
    }
    const std::string& Path() const { return path_; }
    void CloseOtherEnd() { other_ = FileHandle(); }

private:
    std::string path_;
    FileHandle other_;
};

class CoreTest : public ::testing::Test {
protected:
    TempFolder folder;
};

}  // namespace pelvane::testing
