// pelvane-header's commands run in the process: --install, and
// --export-palette's messages.
#include <algorithm>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "core/AppState.h"
#include "core/DataFolders.h"
#include "tools/BitmapHeader.h"
#include "tools/HeaderCommand.h"

using namespace pelvane::tools;

namespace {

// Runs the header command in the process, with string streams standing in for standard output and
// error, and checks exit codes and exact messages. The install test writes into a temporary data
// folder, then starts an AppState from another folder and expects it to load that same header. The
// palette test gives an unreadable template name full of control bytes and checks how that name is
// echoed.
TEST(HeaderCommand, InstallWritesTheUsersTemplateWherePelvaneLooks)
{
    pelvane::testing::TempFolder folder;
    const pelvane::DataFolders folders{folder / "data", {}};
    std::ostringstream out, err;
    EXPECT_EQ(RunHeaderCommand({"--install", "--size", "64x32"}, out, err, folders), 0);
    const std::string installed = folder / "data/pelvane/header2";
    EXPECT_EQ(out.str(), "pelvane-header: wrote " + installed + "\n");
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(pelvane::testing::ReadFile(installed), MakeHeader(64, 32, RampPalette()));
    pelvane::AppState state;
    pelvane::StartUp(state, folder / "elsewhere", folders);
    EXPECT_EQ(state.HeaderTemplate.Header(), MakeHeader(64, 32, RampPalette()));

    std::ostringstream out2, err2;
    // OUTPUT beside --install is a usage error, code 2; only the first line of the message is
    // compared.
    EXPECT_EQ(RunHeaderCommand({"--install", "out"}, out2, err2, folders), 2);
    EXPECT_EQ(err2.str().substr(0, err2.str().find('\n')),
              "pelvane-header: --install and OUTPUT name two places; give one");
    std::ostringstream out3, err3;
    // With empty DataFolders there is nowhere to install, so this is a run failure with code 1.
    EXPECT_EQ(RunHeaderCommand({"--install"}, out3, err3, {}), 1);
    EXPECT_EQ(err3.str(), "pelvane-header: cannot --install: neither XDG_DATA_HOME nor HOME names a folder\n");
}

// --export-palette names the template it could not read with its control
// characters escaped, so a name cannot write to the terminal.
TEST(HeaderCommand, ExportPaletteEscapesControlsInNames)
{
    pelvane::testing::TempFolder folder;
    std::ostringstream out, err;
    const std::string missing = folder / "tem\x1b[2Jplate\nfake";
    EXPECT_EQ(RunHeaderCommand({"--export-palette", folder / "out.gpl", missing}, out, err, {}), 1);
    EXPECT_EQ(err.str().find('\x1b'), std::string::npos) << err.str();
    // Each control byte is written as \x and two lower-case hex digits, so ESC becomes \x1b and
    // the newline \x0a.
    EXPECT_NE(err.str().find(folder / "tem\\x1b[2Jplate\\x0afake"), std::string::npos) << err.str();
    const std::string said = err.str();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1);
}

}  // namespace
