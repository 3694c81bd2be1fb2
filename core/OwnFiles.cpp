/*
 * Judges whether a path holds the user's own regular file by looking at the entry itself with
 * lstat, following a symbolic link only where the protected-symlink rule would, then checking the
 * target's type and owner. WhatIs and UserName turn what was found into the words that end a
 * message. MakeOwnFolder and FolderWriteProblem make and check the folder a file is written into.
 */
#include "core/OwnFiles.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>
#include <vector>

#include "core/FailureCode.h"
#include "core/Names.h"

namespace pelvane {

bool SystemFollows(const struct stat& link, const std::string& folder)
{
    // A link of the effective user's own is followed; otherwise the folder's sticky bit,
    // world-write bit and owner decide.
    if (link.st_uid == ::geteuid())
        return true;
    struct stat st {};
    // A folder that cannot be looked at counts as one whose link is not followed.
    if (::stat(folder.c_str(), &st) != 0)
        return false;
    const bool shared = (st.st_mode & S_ISVTX) && (st.st_mode & S_IWOTH);
    return !shared || link.st_uid == st.st_uid;
}

std::string UserName(uid_t uid)
{
    struct passwd entry {};
    struct passwd* found = nullptr;
    std::vector<char> buffer(16384);
    // A failing lookup, including one whose entry does not fit the buffer, falls back to the
    // number.
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return found->pw_name;
    return std::to_string(uid);
}

std::string WhatIs(const struct stat& st)
{
    if (S_ISREG(st.st_mode))
        return st.st_uid == ::geteuid() ? std::string() : "user " + UserName(st.st_uid) + "'s file";
    if (S_ISFIFO(st.st_mode))
        return "a named pipe";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return "a device";
    if (S_ISDIR(st.st_mode))
        return "a folder";
    if (S_ISSOCK(st.st_mode))
        return "a socket";
    // This text presumes the link was found not followed, the only way LookAtFile passes a link
    // here.
    if (S_ISLNK(st.st_mode))
        return "user " + UserName(st.st_uid)
               + "'s symbolic link in a folder that everyone may write to, which is not followed";
    return "no regular file";
}

FoundFile LookAtFile(const std::string& path)
{
    struct stat st {};
    // lstat looks at the entry itself, so a link is judged before anything it points to.
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT)
            return {};
        return {FoundFile::Kind::Other, std::string("out of reach: ") + std::strerror(errno)};
    }
    if (S_ISLNK(st.st_mode)) {
        if (!SystemFollows(st, FolderOf(path)))
            return {FoundFile::Kind::Other, WhatIs(st)};
        struct stat target {};
        if (::stat(path.c_str(), &target) != 0)
            return errno == ENOENT ? FoundFile{}
                                   : FoundFile{FoundFile::Kind::Other,
                                               std::string("a link out of reach: ") + std::strerror(errno)};
        // From here the target's type and owner are judged, not the link's.
        st = target;
    }
    if (!S_ISREG(st.st_mode))
        return {FoundFile::Kind::Other, WhatIs(st)};
    if (st.st_uid != ::geteuid())
        return {FoundFile::Kind::Foreign, WhatIs(st)};
    return {FoundFile::Kind::Own, {}};
}

void MakeOwnFolder(const std::string& folder)
{
    if (folder.empty() || ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST)
        return;
    // Only a missing parent is worth a retry: it is made first, recursively, and the recursion
    // stops at "/" or ".", whose FolderOf is itself.
    if (errno == ENOENT && FolderOf(folder) != folder) {
        MakeOwnFolder(FolderOf(folder));
        if (::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST)
            return;
    }
    throw FailureCode::FromErrno(errno, "Cannot make the folder", folder);
}

std::string FolderWriteProblem(const std::string& path)
{
    // AT_EACCESS checks with the effective ids; write and search permission on the folder are what
    // making or renaming an entry in it needs.
    if (::faccessat(AT_FDCWD, FolderOf(path).c_str(), W_OK | X_OK, AT_EACCESS) == 0)
        return {};
    return std::strerror(errno);
}

}  // namespace pelvane
