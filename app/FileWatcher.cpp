#include "app/FileWatcher.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include <QSocketNotifier>

#include "core/Names.h"
#include "picture/Paths.h"

namespace pelvane {

namespace {

// How many quiet times a file written to and still open waits for its
// writer to close it: five seconds at the default quiet time.
constexpr int MostQuietTimesWhileOpen = 20;

}  // namespace

FileWatcher::FileWatcher(QObject* parent, std::chrono::milliseconds quietTime) : QObject(parent)
{
    quiet_.setSingleShot(true);
    quiet_.setInterval(quietTime);
    connect(&quiet_, &QTimer::timeout, this, &FileWatcher::QuietTimeOver);
    inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify_ >= 0) {
        notifier_ = new QSocketNotifier(inotify_, QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, &FileWatcher::EventsArrived);
    }
}

FileWatcher::~FileWatcher()
{
    delete notifier_;
    if (inotify_ >= 0)
        ::close(inotify_);
}

void FileWatcher::Watch(const QStringList& paths)
{
    std::vector<std::string> names;
    for (const QString& path : paths)
        names.push_back(ToPath(path));
    Watch(names);
}

void FileWatcher::Watch(const std::vector<std::string>& paths)
{
    std::vector<std::string> absolute;
    std::set<std::string> folders;
    for (const std::string& given : paths) {
        absolute.push_back(AbsolutePath(given));
        folders.insert(FolderOf(absolute.back()));
    }
    // The folders' watches first, so that nothing written in them while the
    // list changes goes unseen. Each tells of every file in its folder by
    // name: a file written in place, one renamed over it, one that comes or
    // goes. A folder watched already, under this name or another, gives its
    // own watch again, and keeps it.
    std::map<int, std::set<std::string>> watches;
    for (const std::string& folder : folders) {
        const int watch = inotify_ < 0 ? -1
                                       : ::inotify_add_watch(inotify_, folder.c_str(),
                                                             IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_CREATE
                                                                 | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO
                                                                 | IN_ONLYDIR);
        if (watch >= 0)
            watches[watch].insert(folder);
    }
    for (const auto& [watch, names] : folders_)
        if (!watches.contains(watch))
            ::inotify_rm_watch(inotify_, watch);
    folders_ = std::move(watches);

    // A file watched before keeps what was last told of it and whether it
    // was touched since, so that a change not yet told when another file
    // is added or taken off is still told. A new one is looked at once its
    // folder is watched.
    std::map<std::string, Stamp> stamps;
    std::set<std::string> noticed;
    for (const std::string& path : absolute) {
        if (const auto before = stamps_.find(path); before != stamps_.end()) {
            stamps[path] = before->second;
            if (noticed_.contains(path))
                noticed.insert(path);
        } else {
            stamps[path] = StampOf(path);
        }
    }
    stamps_ = std::move(stamps);
    noticed_ = std::move(noticed);
    std::erase_if(openForWriting_, [this](const auto& open) { return !stamps_.contains(open.first); });
    if (noticed_.empty())
        quiet_.stop();
}

QStringList FileWatcher::Watched() const
{
    QStringList paths;
    for (const auto& [path, stamp] : stamps_)
        paths << FromPath(path);
    return paths;
}

FileWatcher::Stamp FileWatcher::StampOf(const std::string& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return {};
    return {true, static_cast<unsigned long long>(status.st_ino), static_cast<unsigned long long>(status.st_size),
            static_cast<long long>(status.st_mtim.tv_sec), static_cast<long long>(status.st_mtim.tv_nsec)};
}

void FileWatcher::EventsArrived()
{
    alignas(struct inotify_event) char buffer[64 * (sizeof(struct inotify_event) + NAME_MAX + 1)];
    for (;;) {
        const ssize_t n = ::read(inotify_, buffer, sizeof buffer);
        if (n <= 0)
            return;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
            // Lost events: every watched file may have changed.
            if (event->mask & IN_Q_OVERFLOW) {
                for (const auto& [path, stamp] : stamps_)
                    Noticed(path);
                continue;
            }
            const auto folder = folders_.find(event->wd);
            if (folder == folders_.end())
                continue;
            // Only the watched files' own names count, however busy the
            // folder is with others.
            if (event->len > 0) {
                for (const std::string& name : folder->second) {
                    const std::string path = (name == "/" ? "" : name) + "/" + event->name;
                    if (!stamps_.contains(path))
                        continue;
                    // A file made or written stays open for its writer
                    // until it is closed, or another file takes its name.
                    if (event->mask & (IN_MODIFY | IN_CREATE))
                        openForWriting_[path].written |= (event->mask & IN_MODIFY) != 0;
                    if (event->mask & (IN_CLOSE_WRITE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO))
                        openForWriting_.erase(path);
                    Noticed(path);
                }
            }
            // The folder went (removed, or its file system unmounted), and
            // its watch with it: its files may have gone too. A later list
            // that names it watches it afresh.
            if (event->mask & IN_IGNORED) {
                for (const std::string& name : folder->second)
                    for (const auto& [path, stamp] : stamps_)
                        if (FolderOf(path) == name)
                            Noticed(path);
                folders_.erase(folder);
            }
        }
    }
}

void FileWatcher::Noticed(const std::string& path)
{
    noticed_.insert(path);
    // Every further write starts the quiet time again.
    quiet_.start();
}

void FileWatcher::QuietTimeOver()
{
    QStringList paths;
    std::vector<std::string> files;
    std::set<std::string> stillOpen;
    for (const std::string& path : noticed_) {
        const Stamp now = StampOf(path);
        // A file made whole under its name (a link to a finished file) is
        // no file still being written; one made empty is, until written.
        if (const auto open = openForWriting_.find(path); open != openForWriting_.end()) {
            const bool made = !open->second.written && now.exists && now.size > 0;
            if (!made && open->second.waited++ < MostQuietTimesWhileOpen) {
                stillOpen.insert(path);
                continue;
            }
            openForWriting_.erase(open);
        }
        if (now != stamps_[path]) {
            stamps_[path] = now;
            paths << FromPath(path);
            files.push_back(path);
        }
    }
    noticed_ = std::move(stillOpen);
    if (!noticed_.empty())
        quiet_.start();
    if (files.empty())
        return;
    emit changed(paths);
    emit changedFiles(files);
}

}  // namespace pelvane

#include "moc_FileWatcher.cpp"
