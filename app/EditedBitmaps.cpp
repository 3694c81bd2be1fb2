#include "app/EditedBitmaps.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QSet>

#include "core/Deadline.h"
#include "core/FailureCode.h"
#include "core/FileHandle.h"
#include "core/FileReading.h"
#include "core/Names.h"
#include "core/OwnFiles.h"
#include "core/ReplaceFile.h"
#include "picture/Paths.h"

namespace pelvane {

namespace {

// A line is some 300 bytes for a usual path: a file past this was written
// by something else, and is started anew.
constexpr std::size_t FileLimit = std::size_t(64) << 20;

const QByteArray Heading =
    "# What Pelvane last wrote to each bitmap edited in the paint program, or took back from it:\n"
    "# a fingerprint of the path, one of the bytes, and the path (none for one kept before paths were).\n";

// The path's bytes in one word of a line: no space, no line break.
QByteArray EncodedPath(const QString& path)
{
    return QByteArray::fromStdString(PathOfText(path)).toPercentEncoding("/");
}

// Whether nothing is at the path any more, nor can be without its folder.
bool Gone(const QByteArray& encodedPath)
{
    struct stat st {};
    return ::lstat(QByteArray::fromPercentEncoding(encodedPath).constData(), &st) != 0
           && (errno == ENOENT || errno == ENOTDIR);
}

bool IsHex(const QByteArray& word)
{
    return !word.isEmpty() && std::all_of(word.begin(), word.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    });
}

}  // namespace

EditedBitmaps::EditedBitmaps(std::string file, std::size_t limit) : file_(std::move(file)), limit_(limit) {}

QByteArray EditedBitmaps::KeyOf(const QString& path)
{
    // A path may hold any character: the key is a fingerprint of it, as the
    // settings file's keys were.
    return QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex();
}

std::optional<std::vector<EditedBitmaps::Entry>> EditedBitmaps::Read() const
{
    std::vector<Entry> entries;
    if (file_.empty())
        return entries;
    Bytes bytes;
    try {
        bytes = ReadRegularFile(file_, true, {FileLimit});
    } catch (const FailureCode& failure) {
        if (failure.Number == ENOENT)
            return entries;
        return std::nullopt;
    }
    const QByteArray text(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    for (const QByteArray& line : text.split('\n')) {
        // Anything but a whole line of ours (one cut off by a crash, say) is
        // passed over.
        const QList<QByteArray> words = line.split(' ');
        if (words.size() < 2 || words.size() > 3 || words[0].size() != 64 || !IsHex(words[0]) || !IsHex(words[1]))
            continue;
        entries.push_back({words[0], words[1], words.size() == 3 ? words[2] : QByteArray()});
    }
    return entries;
}

bool EditedBitmaps::Write(const std::vector<Entry>& entries) const
{
    if (file_.empty())
        return false;
    QByteArray text = Heading;
    for (const Entry& entry : entries)
        text += entry.key + ' ' + entry.fingerprint + (entry.path.isEmpty() ? "" : ' ' + entry.path) + '\n';
    try {
        MakeOwnFolder(FolderOf(file_));
        // Only the user's own regular file is replaced: a pipe there would
        // be written in place.
        const FoundFile found = LookAtFile(file_);
        if (found.kind != FoundFile::Kind::Missing && found.kind != FoundFile::Kind::Own)
            return false;
        ReplaceFile(file_, Bytes(text.begin(), text.end()));
        return true;
    } catch (const FailureCode&) {
        return false;
    }
}

bool EditedBitmaps::Append(const Entry& entry) const
{
    if (file_.empty())
        return false;
    const QByteArray line = entry.key + ' ' + entry.fingerprint + ' ' + entry.path + '\n';
    try {
        MakeOwnFolder(FolderOf(file_));
        FileHandle file(file_, O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, "Cannot write", 0600);
        struct stat st {};
        if (::fstat(file.Descriptor(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
            return false;
        if (st.st_size == 0)
            WriteAll(file.Descriptor(), Bytes(Heading.begin(), Heading.end()), Deadline(PipeWait), "Cannot write",
                     file_);
        // One write for the line, so that another run's lines never cut into it.
        WriteAll(file.Descriptor(), Bytes(line.begin(), line.end()), Deadline(PipeWait), "Cannot write", file_);
        file.Close();
        return true;
    } catch (const FailureCode&) {
        return false;
    }
}

const EditedBitmaps::Entry* EditedBitmaps::Find(const std::vector<Entry>& entries, const QByteArray& key) const
{
    // The newest is the last.
    const auto found = std::find_if(entries.rbegin(), entries.rend(), [&](const Entry& e) { return e.key == key; });
    return found == entries.rend() ? nullptr : &*found;
}

void EditedBitmaps::Tidy()
{
    std::optional<std::vector<Entry>> entries = Read();
    if (!entries) {
        // A file of ours grown past all reason is started anew; anything
        // else there (a pipe, another user's file) is left alone, and what
        // is kept lasts for this run.
        struct stat st {};
        if (::stat(file_.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()
            && static_cast<std::size_t>(st.st_size) > FileLimit)
            Write({});
        lines_ = 0;
        return;
    }
    std::vector<Entry> kept;
    QSet<QByteArray> seen;
    for (auto entry = entries->rbegin(); entry != entries->rend() && kept.size() < limit_; ++entry) {
        if (seen.contains(entry->key))
            continue;
        seen.insert(entry->key);
        if (!entry->path.isEmpty() && Gone(entry->path))
            continue;
        kept.push_back(*entry);
    }
    std::reverse(kept.begin(), kept.end());
    lines_ = kept.size() == entries->size() || !Write(kept) ? entries->size() : kept.size();
}

void EditedBitmaps::KeepForThisRun(Entry entry)
{
    std::erase_if(standIn_, [&](const Entry& e) { return e.key == entry.key; });
    standIn_.push_back(std::move(entry));
    if (standIn_.size() > limit_)
        standIn_.erase(standIn_.begin());
}

QByteArray EditedBitmaps::Fingerprint(const QString& path)
{
    if (!lines_)
        Tidy();
    const QByteArray key = KeyOf(path);
    // What could not be written is newer than anything the file holds.
    if (const Entry* entry = Find(standIn_, key))
        return QByteArray::fromHex(entry->fingerprint);
    const std::vector<Entry> entries = Read().value_or(std::vector<Entry>());
    const Entry* entry = Find(entries, key);
    if (!entry)
        return {};
    const QByteArray fingerprint = QByteArray::fromHex(entry->fingerprint);
    // Kept again with its path, which tidying needs to see that it is gone.
    if (entry->path.isEmpty())
        Keep(path, fingerprint);
    return fingerprint;
}

void EditedBitmaps::Keep(const QString& path, const QByteArray& fingerprint)
{
    if (!lines_)
        Tidy();
    Entry entry{KeyOf(path), fingerprint.toHex(), EncodedPath(path)};
    if (!Append(entry))
        return KeepForThisRun(std::move(entry));
    std::erase_if(standIn_, [&](const Entry& e) { return e.key == entry.key; });
    if (++*lines_ > limit_ + limit_ / 2)
        Tidy();
}

bool EditedBitmaps::TakeOver(const std::vector<Keyed>& keyed)
{
    std::vector<Entry> taken;
    const std::vector<Entry> entries = Read().value_or(std::vector<Entry>());
    for (const Keyed& k : keyed)
        if (k.key.size() == 64 && IsHex(k.key) && !k.fingerprint.isEmpty() && !Find(entries, k.key))
            taken.push_back({k.key, k.fingerprint.toHex(), {}});
    std::vector<Entry> all = taken;
    all.insert(all.end(), entries.begin(), entries.end());
    if (all.size() > limit_)
        all.erase(all.begin(), all.end() - static_cast<std::ptrdiff_t>(limit_));
    if (taken.empty() || Write(all))
        return true;
    for (Entry& entry : taken)
        KeepForThisRun(std::move(entry));
    return false;
}

std::string EditedBitmapsFileBeside(const std::string& historyFolder)
{
    return historyFolder.empty() ? std::string() : FolderOf(historyFolder) + "/edited-bitmaps";
}

}  // namespace pelvane
