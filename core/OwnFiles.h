// The user's own files in folders that others may write to as well (a
// sticky /tmp, an aircraft folder shared between users): the bitmap of an
// edit in the paint program is written and taken back only when it is a
// regular file the user owns, so that nobody else can plant a pipe, a
// device, a link or a picture of his own where the user's bitmap goes.
#pragma once

#include <string>
#include <sys/stat.h>
#include <sys/types.h>


namespace pelvane {

// Whether the system itself would follow the symbolic link `link` (as
// lstat gives it) lying in `folder`: not another user's link in a sticky
// folder that everyone may write to, unless the folder is that user's (the
// rule of fs.protected_symlinks).
bool SystemFollows(const struct stat& link, const std::string& folder);

// What lies at a path, as far as using it as the user's own file goes.
struct FoundFile {
    enum class Kind {
        Missing,  // nothing: the user's file may be made there
        Own,      // a regular file of the user's, or a link to one that the system follows
        Foreign,  // a regular file of another user's
        Other,    // anything else: a pipe, a device, a folder, a link not followed
    };
    Kind kind = Kind::Missing;
    // For Foreign and Other, what was found, to end "NAME is ...": "a named
    // pipe", "a folder", "a file of user nobody", ...
    std::string what;
};
FoundFile LookAtFile(const std::string& path);

// The name of the user `uid`, or its number when it has none.
std::string UserName(uid_t uid);

// What `st` is, to end "NAME is ...": "a named pipe", "user nobody's
// file", ...; "" for the user's own regular file.
std::string WhatIs(const struct stat& st);

// Makes `folder` and the folders missing above it for the user alone
// (0700), as the state folder's are; one there already is left as it is.
// Throws FailureCode when one cannot be made.
void MakeOwnFolder(const std::string& folder);

// Nothing when files may be made and replaced in the folder that holds
// `path`, else why not ("Permission denied", "Read-only file system").
std::string FolderWriteProblem(const std::string& path);

}  // namespace pelvane
