#include "widgets/FileWatcher.h"

#include <sys/stat.h>

#include <utility>

#include <QFileInfo>

namespace pelvane {

FileWatcher::FileWatcher(QObject* parent, std::chrono::milliseconds quietTime) : QObject(parent)
{
    quiet_.setSingleShot(true);
    quiet_.setInterval(quietTime);
    connect(&quiet_, &QTimer::timeout, this, &FileWatcher::QuietTimeOver);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &FileWatcher::Noticed);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &FileWatcher::FolderChanged);
}

void FileWatcher::Watch(const QStringList& paths)
{
    // A file watched before keeps what was seen of it, so that a change
    // not yet told when another file is added or taken off is still told.
    std::map<QString, Stamp> stamps, seen;
    std::set<QString> noticed;
    for (const QString& path : paths) {
        const auto before = stamps_.find(path);
        if (before == stamps_.end()) {
            stamps[path] = StampOf(path);
            continue;
        }
        stamps[path] = before->second;
        if (const auto it = seen_.find(path); it != seen_.end())
            seen[path] = it->second;
        if (noticed_.contains(path))
            noticed.insert(path);
    }
    if (!watcher_.files().isEmpty())
        watcher_.removePaths(watcher_.files());
    if (!watcher_.directories().isEmpty())
        watcher_.removePaths(watcher_.directories());
    stamps_ = std::move(stamps);
    seen_ = std::move(seen);
    noticed_ = std::move(noticed);
    if (noticed_.empty())
        quiet_.stop();
    for (const QString& path : paths) {
        watcher_.addPath(QFileInfo(path).absolutePath());
        if (QFileInfo::exists(path))
            watcher_.addPath(path);
    }
}

QStringList FileWatcher::Watched() const
{
    QStringList paths;
    for (const auto& [path, stamp] : stamps_)
        paths << path;
    return paths;
}

FileWatcher::Stamp FileWatcher::StampOf(const QString& path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    return {true, static_cast<unsigned long long>(status.st_ino), static_cast<unsigned long long>(status.st_size),
            static_cast<long long>(status.st_mtim.tv_sec), static_cast<long long>(status.st_mtim.tv_nsec)};
}

void FileWatcher::Noticed(const QString& path)
{
    if (!stamps_.contains(path))
        return;
    seen_[path] = StampOf(path);
    noticed_.insert(path);
    // Every further write starts the quiet time again.
    quiet_.start();
}

void FileWatcher::FolderChanged(const QString& folder)
{
    // The folder changes with every file in it: only a change of a watched
    // file's own stamp since it was last seen counts, so that another
    // program busy beside it cannot put the report off for ever.
    for (const auto& [path, stamp] : stamps_) {
        if (QFileInfo(path).absolutePath() != folder)
            continue;
        const auto seen = seen_.find(path);
        if (StampOf(path) != (seen != seen_.end() ? seen->second : stamp))
            Noticed(path);
    }
}

void FileWatcher::QuietTimeOver()
{
    QStringList paths;
    for (const QString& path : noticed_) {
        // A file replaced by a rename, or one that has come back, is a new
        // file to the system's watch.
        if (QFileInfo::exists(path) && !watcher_.files().contains(path))
            watcher_.addPath(path);
        const Stamp now = StampOf(path);
        if (now != stamps_[path]) {
            stamps_[path] = now;
            paths << path;
        }
    }
    noticed_.clear();
    if (!paths.isEmpty())
        emit changed(paths);
}

}  // namespace pelvane
