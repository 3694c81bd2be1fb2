#include "core/ScratchFile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include "core/Deadline.h"
#include "core/FailureCode.h"
#include "core/FileHandle.h"

namespace pelvane {

namespace {

constexpr const char* ScratchAction = "Cannot use a scratch file in";
// The name a scratch file has for a moment where it cannot have none.
constexpr const char* ScratchName = "~temp.bmp";

// A scratch file in `folder` that has no name. Where the file system cannot
// make one, it is named for a moment in a folder of its own that only the
// user may enter, so that no one else can name it meanwhile.
FileHandle NamelessScratchFile(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0)
        return FileHandle(fd, folder, ScratchAction);
    if (!NoNamelessFiles(errno))
        throw FailureCode::FromErrno(errno, ScratchAction, folder);
    std::string own = folder + "/pelvane-XXXXXX";
    if (!::mkdtemp(own.data()))
        throw FailureCode::FromErrno(errno, ScratchAction, folder);
    const std::string name = own + "/" + std::string(ScratchName);
    const int named = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    const int error = errno;
    ::unlink(name.c_str());
    ::rmdir(own.c_str());
    if (named < 0)
        throw FailureCode::FromErrno(error, ScratchAction, folder);
    return FileHandle(named, folder, ScratchAction);
}

}  // namespace

Bytes ScratchRoundTrip(const std::string& folder, const Bytes& bytes)
{
    FileHandle scratch = NamelessScratchFile(folder);
    const Deadline deadline(PipeWait);
    WriteAll(scratch.Descriptor(), bytes, deadline, ScratchAction, folder);
    if (::lseek(scratch.Descriptor(), 0, SEEK_SET) != 0)
        throw FailureCode::FromErrno(errno, ScratchAction, folder);
    Bytes back = ReadUpTo(scratch.Descriptor(), bytes.size(), deadline, folder);
    scratch.Close();
    return back;
}

}  // namespace pelvane
