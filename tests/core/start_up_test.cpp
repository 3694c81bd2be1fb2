// Start-up: the header template looked for in the start folder and the
// data folders, the current folder, and the scratch folder.
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "CoreTest.h"
#include "TempFolder.h"
#include "core/AppState.h"
#include "core/DataFolders.h"
#include "core/FailureCode.h"
#include "core/HeaderTemplate.h"
#include "core/TemplateFiles.h"

using namespace pelvane;
using namespace pelvane::testing;

namespace {

namespace fs = std::filesystem;

// The lengths straddle HeaderSize, 1078: 0 and 1077 bytes fail with EINVAL, while 1078 and 1079
// both start. For 1079, only the first 1078 bytes are kept as the header, because the expected
// value is Counting(HeaderSize, 4), not the whole file.
TEST_F(CoreTest, StartUpReadsTheFirstHeaderSizeBytesOfTheTemplate)
{
    // Template lengths around the edge: shorter than a header fails.
    struct Case {
        std::size_t length;
        bool starts;
    };
    // Each pass rewrites header2 at its own length and starts from a fresh AppState, so nothing
    // from an earlier pass can satisfy a later check.
    for (const Case c : {Case{0, false}, Case{1077, false}, Case{1078, true}, Case{1079, true}}) {
        SCOPED_TRACE(c.length);
        WriteFile(folder / "header2", Counting(c.length, 4));
        AppState state;
        if (c.starts) {
            StartUp(state, folder.path());
            EXPECT_EQ(state.HeaderTemplate.Header(), Counting(HeaderSize, 4));
        } else {
            const FailureCode failure = FailureOf([&] { StartUp(state, folder.path()); });
            EXPECT_EQ(failure.Number, EINVAL);
            EXPECT_EQ(failure.Description, "\"" + folder / "header2" + "\" cannot be the header template: it holds "
                                               + std::to_string(c.length) + " bytes; a header template needs 1078");
            EXPECT_TRUE(state.HeaderTemplate.Header().empty());
        }
        // Place names the file the template came from only after a successful start; a failed
        // start leaves it empty.
        EXPECT_EQ(state.HeaderTemplate.Place(), c.starts ? folder / "header2" : "");
    }
}

// The two-argument StartUp looks only in the start folder, so the ENOENT message names that single
// place.
TEST_F(CoreTest, StartUpFailsWithoutARegularTemplate)
{
    AppState state;
    const FailureCode missing = FailureOf([&] { StartUp(state, folder.path()); });
    EXPECT_EQ(missing.Number, ENOENT);
    EXPECT_EQ(missing.Description, "No header template was found. Looked for \"" + folder / "header2"
                                       + "\". To make one, run \"pelvane-header --install\" or install the pelvane package.");

    // The same state is used again with a named pipe under the template's name. It is refused with
    // EINVAL for not being a regular file, rather than being read.
    const Pipe pipe(folder / "header2");
    const FailureCode notRegular = FailureOf([&] { StartUp(state, folder.path()); });
    EXPECT_EQ(notRegular.Number, EINVAL);
    EXPECT_EQ(notRegular.Description, "Cannot read \"" + folder / "header2" + "\": it is not a regular file");
}

// Unset or empty values fall back to the home folder's .local/share and to /usr/local/share then
// /usr/share. Relative entries and empty entries between colons are dropped, so "relative:/b::"
// leaves only "/b". A relative data home with no home folder gives an empty dataHome.
TEST_F(CoreTest, DataFoldersFollowTheXdgBaseDirectories)
{
    struct Case {
        const char *dataHome, *dataDirs, *home;
        std::string expectedHome;
        std::vector<std::string> expectedDirs;
    };
    const Case cases[] = {
        {nullptr, nullptr, "/home/ann", "/home/ann/.local/share", {"/usr/local/share", "/usr/share"}},
        {"/data", "/a:/b/c", "/home/ann", "/data", {"/a", "/b/c"}},
        {"relative", "relative:/b::", nullptr, "", {"/b"}},
        {"", "", "/home/ann", "/home/ann/.local/share", {"/usr/local/share", "/usr/share"}},
    };
    for (const Case& c : cases) {
        const DataFolders folders = DataFoldersFrom(c.dataHome, c.dataDirs, c.home);
        EXPECT_EQ(folders.dataHome, c.expectedHome);
        EXPECT_EQ(folders.dataDirs, c.expectedDirs);
    }
}

// The template is taken from the first place that holds one: the start
// folder, the user's data folder, then each of the system's.
TEST_F(CoreTest, StartUpFindsTheFirstTemplateOfThreePlaces)
{
    // "nowhere" comes before the system folder in the list, so the search also passes a data
    // folder that cannot hold anything.
    const std::string start = folder / "start", user = folder / "user", system = folder / "system";
    const DataFolders folders{user, {folder / "nowhere", system}};
    // A system data folder that is a file: nothing can lie under it.
    WriteFile(folder / "nowhere", Bytes(1, 0));
    struct Case {
        bool inStart, inUser, inSystem;
        // Each place writes a template filled with its own byte (1 start, 2 user, 3 system), so
        // the first byte shows which place won.
        unsigned char found;  // the first byte of the template found; 0 none
    };
    const Case cases[] = {
        {true, true, true, 1}, {false, true, true, 2}, {false, false, true, 3},
        {true, false, true, 1}, {false, false, false, 0},
    };
    // Every case removes and recreates the three trees, so a template written for an earlier case
    // cannot be found in a later one.
    for (const Case& c : cases) {
        fs::remove_all(start), fs::remove_all(user), fs::remove_all(system);
        fs::create_directories(start), fs::create_directories(user + "/pelvane"),
            fs::create_directories(system + "/pelvane");
        if (c.inStart)
            WriteFile(start + "/header2", Bytes(HeaderSize, 1));
        if (c.inUser)
            WriteFile(user + "/pelvane/header2", Bytes(HeaderSize, 2));
        if (c.inSystem)
            WriteFile(system + "/pelvane/header2", Bytes(HeaderSize, 3));
        AppState state;
        if (c.found) {
            StartUp(state, start, folders);
            EXPECT_EQ(state.HeaderTemplate.Header(), Bytes(HeaderSize, c.found));
        } else {
            const FailureCode failure = FailureOf([&] { StartUp(state, start, folders); });
            EXPECT_EQ(failure.Number, ENOENT);
            // The message lists every place tried, in search order, including the one under the
            // file "nowhere".
            EXPECT_EQ(failure.Description, "No header template was found. Looked for \"" + start + "/header2\", \""
                                               + user + "/pelvane/header2\", \"" + folder.path()
                                               + "/nowhere/pelvane/header2\", \"" + system + "/pelvane/header2\". To make one, run "
                                               + "\"pelvane-header --install\" or install the pelvane package.");
        }
    }
    // A broken template in an earlier place is reported, not passed over.
    WriteFile(start + "/header2", Bytes(10, 1));
    // No later place holds a template here. The 10-byte file in the start folder gives EINVAL, not
    // the ENOENT of finding nothing, so a short file counts as found and then fails.
    AppState state;
    EXPECT_EQ(FailureOf([&] { StartUp(state, start, folders); }).Number, EINVAL);
}

// The process is moved into a folder that is then removed, so asking for the current folder fails
// with ENOENT. The old folder is restored before any check, so the later tests run from a folder
// that exists.
TEST_F(CoreTest, CurrentFolderSaysWhenThereIsNone)
{
    const fs::path before = fs::current_path();
    EXPECT_EQ(CurrentFolder(), before.string());
    fs::create_directory(folder / "gone");
    ASSERT_EQ(::chdir((folder / "gone").c_str()), 0);
    fs::remove(folder / "gone");
    const FailureCode failure = FailureOf([] { CurrentFolder(); });
    fs::current_path(before);
    EXPECT_EQ(failure.Number, ENOENT);
    EXPECT_EQ(failure.Description, "Cannot find the current folder: No such file or directory");
}

TEST_F(CoreTest, StartUpInTheRootFolderGivesTwoSlashes)
{
    // The template is found in the user's data folder, whatever the root
    // folder holds, and the root's own place is named "//header2".
    fs::create_directories(folder / "data/pelvane");
    WriteFile(folder / "data/pelvane/header2", Bytes(HeaderSize, 5));
    AppState state;
    // The start folder is "/" and the only data folder is the test's own, so the template can only
    // come from there.
    StartUp(state, "/", DataFolders{folder / "data", {}});
    EXPECT_EQ(state.HeaderTemplate.Place(), folder / "data/pelvane/header2");
    // The first place is the start folder joined with "/header2" without trimming, so "/" gives
    // "//header2".
    EXPECT_EQ(TemplatePlaces("/", DataFolders{folder / "data", {}}).front(), "//header2");
}

// The scratch folder is never the start folder: the user's runtime folder
// when it is one the user may write, else the system's temporary folder.
TEST_F(CoreTest, ScratchFolderIsTheRuntimeFolderElseTheTemporaryOne)
{
    // Cases: a writable runtime folder wins. An unset or relative one falls to the given temporary
    // folder. A missing runtime folder or a plain file, with the temporary folder unset or empty,
    // ends at "/tmp".
    fs::create_directory(folder / "runtime");
    fs::create_directory(folder / "tmp");
    WriteFile(folder / "file", {});
    const std::string runtime = folder / "runtime", tmp = folder / "tmp", missing = folder / "missing",
                      file = folder / "file";
    struct Case {
        const char* runtimeDir;
        const char* tmpDir;
        std::string folder;
    } cases[] = {
        {runtime.c_str(), tmp.c_str(), runtime},
        {nullptr, tmp.c_str(), tmp},
        {"relative", tmp.c_str(), tmp},
        {missing.c_str(), nullptr, "/tmp"},
        {file.c_str(), "", "/tmp"},
        {nullptr, nullptr, "/tmp"},
    };
    // The runtime value, or "unset", is printed so that a failing row can be told from the others.
    for (const Case& c : cases)
        EXPECT_EQ(ScratchFolderFrom(c.runtimeDir, c.tmpDir), c.folder) << (c.runtimeDir ? c.runtimeDir : "unset");
}

}  // namespace
