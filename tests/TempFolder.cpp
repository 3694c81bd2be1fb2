/*
 * Gives the tests their scratch folders, reads and writes files with the standard library alone,
 * builds byte patterns, and reruns one test as the user nobody. RerunUnprivileged makes a
 * TempFolder holding a copy of the running program and of the tests' folder, gives all of it to
 * nobody, and starts the copy through setpriv with a trimmed environment. The child's output comes
 * back through a pipe, is passed on, and decides the result. TestsFolder reads the variable set
 * for that child, so TestFile in the child names files in the copy.
 */
#include "TempFolder.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <vector>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace pelvane::testing {

TempFolder::TempFolder()
{
    // mkdtemp fills in the trailing XXXXXX in place and makes the folder with mode 0700, so
    // pattern ends as the new folder's path.
    std::string pattern = (std::filesystem::temp_directory_path() / "pelvane-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
}

TempFolder::~TempFolder()
{
    // Every step reports into `error` rather than throwing, since a destructor that throws ends
    // the program; a failed step ends the walk, and removal is still tried.
    std::error_code error;
    // Give back any permission a test took away, so that everything goes.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        if (it->is_directory(error) && !it->is_symlink(error))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, error);
    // The walk yields only what lies inside, so the folder itself is given its permissions here.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, error);
    std::filesystem::remove_all(path_, error);
}

void WriteFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Checked after the write, so a file that could not be opened and a short write both throw.
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    // istreambuf_iterator takes every byte as it is, skipping no whitespace.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Exists(const std::string& path)
{
    std::error_code error;
    // symlink_status does not follow a link, which is why a dangling link counts as existing.
    return std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found;
}

std::size_t FilesIn(const std::string& folder)
{
    namespace fs = std::filesystem;
    // The directory iterator skips "." and "..".
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

Bytes Counting(std::size_t length, unsigned char first)
{
    Bytes bytes(length);
    // With first 250 and length 8 the bytes are 250 to 255, then 0 and 1.
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<unsigned char>(first + i);
    return bytes;
}

Bytes Joined(Bytes first, const Bytes& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

Bytes Plus(Bytes bytes, int add)
{
    for (unsigned char& b : bytes)
        b = static_cast<unsigned char>(b + add);
    return bytes;
}

unsigned long long InodeOf(const std::string& path)
{
    struct stat status {};
    // A path that stat cannot read gives 0.
    return ::stat(path.c_str(), &status) == 0 ? static_cast<unsigned long long>(status.st_ino) : 0;
}

std::string Described(const std::string& action, const std::string& path, int error)
{
    return action + " \"" + path + "\": " + std::strerror(error);
}

namespace {

// Set in the environment of a test run again as nobody: where the copy of
// the tests' folder lies.
const char* const TestsCopyVariable = "PELVANE_TESTS_COPY";

std::string TestsFolder()
{
    const char* copy = std::getenv(TestsCopyVariable);
    // Without the variable, the folder fixed when the tests were built.
    return copy ? copy : PELVANE_TESTS_FOLDER;
}

// `text` with every "FROM/" in it made "TO/".
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    // Only `from` followed by a slash is replaced; the search resumes past the inserted `to` and
    // its slash, so a `to` that holds `from/` is not replaced again.
    for (std::size_t at = 0; (at = text.find(from + "/", at)) != std::string::npos; at += to.size() + 1)
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

std::string TestFile(const std::string& name)
{
    return TestsFolder() + "/" + name;
}

bool RerunUnprivileged()
{
    // Not root: permission bits already bind, so the caller runs the test itself.
    if (::geteuid() != 0)
        return false;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    const ::passwd* user = ::getpwnam("nobody");
    const ::group* group = ::getgrnam("nogroup");
    if (user == nullptr || group == nullptr) {
        ADD_FAILURE() << "there is no user nobody or no group nogroup to run this test as";
        // True even on failure, so the caller returns instead of running the test as root.
        return true;
    }
    const uid_t nobody = user->pw_uid;
    const gid_t nogroup = group->gr_gid;
    // This program and the tests' folder, copied where nobody may read
    // them and nobody else: a temporary folder of mode 0700 that is
    // nobody's, with all it holds. The copy goes when the child is done.
    const TempFolder carried;
    std::string self(4096, '\0');
    // readlink writes no terminating null and gives the length it wrote, which the resize below
    // keeps.
    const ssize_t length = ::readlink("/proc/self/exe", self.data(), self.size());
    if (length <= 0) {
        ADD_FAILURE() << "cannot find this test program";
        return true;
    }
    self.resize(static_cast<std::size_t>(length));
    const std::string program = carried / std::filesystem::path(self).filename().string();
    const std::string tests = carried / "tests";
    try {
        namespace fs = std::filesystem;
        // Read through the link: the program as it runs, even where its
        // file has been built anew since.
        fs::copy_file("/proc/self/exe", program);
        fs::copy(TestsFolder(), tests, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        const auto give = [&](const fs::path& path) {
            // lchown changes a link itself rather than the file it points to.
            if (::lchown(path.c_str(), nobody, nogroup) != 0)
                throw fs::filesystem_error("cannot give to nobody", path,
                                           std::error_code(errno, std::generic_category()));
        };
        give(carried.path());
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(carried.path()))
            give(entry.path());
    } catch (const std::filesystem::filesystem_error& failure) {
        ADD_FAILURE() << "cannot copy this program and the tests' folder for nobody: " << failure.what();
        return true;
    }
    // setpriv sets the real and effective user and group to nobody and nogroup and drops
    // supplementary groups before starting the copy.
    const char* argv[] = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups",
                          program.c_str(), filter.c_str(), "--gtest_brief=1", nullptr};
    // The child runs this one test whole, whatever GoogleTest's settings
    // in the environment choose (GTEST_FILTER, shards), and finds the
    // tests' files in the copy.
    const std::string copySetting = std::string(TestsCopyVariable) + "=";
    std::vector<std::string> settings;
    // GTEST_ settings and any earlier copy setting are dropped; every other setting naming the
    // tests' folder is pointed into the copy.
    for (char** setting = environ; *setting != nullptr; ++setting)
        if (const std::string_view s(*setting); !s.starts_with("GTEST_") && !s.starts_with(copySetting))
            settings.push_back(Replaced(*setting, TestsFolder(), tests));
    settings.push_back(copySetting + tests);
    std::vector<char*> environment;
    for (std::string& setting : settings)
        environment.push_back(setting.data());
    environment.push_back(nullptr);
    // Its output is passed on, and read for the count of tests that passed.
    int output[2];
    // O_CLOEXEC keeps the pipe out of the child except as its dup2'd output; closing the write end
    // here lets read see end of file once the child exits.
    if (::pipe2(output, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "cannot make a pipe";
        return true;
    }
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    // It starts in a folder it may enter.
    ::posix_spawn_file_actions_addchdir_np(&actions, carried.path().c_str());
    pid_t child = 0;
    const int spawned = ::posix_spawnp(&child, "setpriv", &actions, nullptr, const_cast<char* const*>(argv),
                                       environment.data());
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    std::string said;
    char buffer[4096];
    // Reads until end of file, retrying a read that a signal interrupted.
    for (ssize_t n; (n = ::read(output[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        said.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(output[0]);
    // Passed on before any check, so a failure's output is in the log.
    std::fwrite(said.data(), 1, said.size(), stdout);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start setpriv";
        return true;
    }
    int status = 0;
    // Retries while a signal interrupts the wait.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "run as nobody, the test failed (its output is above)";
    // A filter that matches no test also exits with 0, so the summary must report exactly one test
    // passed.
    EXPECT_NE(said.find("[  PASSED  ] 1 test."), std::string::npos) << "run as nobody, the test did not run";
    return true;
}

}  // namespace pelvane::testing
