// Watches files that other programs save, and says which of them changed
// once they have been quiet for a while, so that a file still being
// written is never read half-way.
//
// A paint program may save in place, or write another file and rename it
// over the old one. QFileSystemWatcher stops watching a file that was
// replaced or removed, so the path is watched again, and its folder is
// watched too, so that a file that comes back or appears is seen. What
// counts as a change is the file's own identity, size or time: other files
// coming and going in the folder are no change.
#pragma once

#include <chrono>
#include <map>
#include <set>
#include <string>

#include <QFileSystemWatcher>
#include <QObject>
#include <QStringList>
#include <QTimer>

namespace pelvane {

class FileWatcher : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds DefaultQuietTime{250};

    explicit FileWatcher(QObject* parent = nullptr, std::chrono::milliseconds quietTime = DefaultQuietTime);

    // Watches these files instead of those watched before; none need exist.
    // A file watched before and still in the list goes on as it was: a
    // change seen but not yet told is told all the same.
    void Watch(const QStringList& paths);
    QStringList Watched() const;

signals:
    // The watched files that changed, appeared or went, once no change has
    // been seen for the quiet time.
    void changed(const QStringList& paths);

private:
    // What tells one state of a file from the next: a file replaced by a
    // rename has another inode, one written in place another time.
    struct Stamp {
        bool exists = false;
        unsigned long long inode = 0, size = 0;
        long long seconds = 0, nanoseconds = 0;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp StampOf(const QString& path);

    void Noticed(const QString& path);
    void FolderChanged(const QString& folder);
    void QuietTimeOver();

    QFileSystemWatcher watcher_;
    QTimer quiet_;
    std::map<QString, Stamp> stamps_;  // the watched files, as last reported
    std::map<QString, Stamp> seen_;    // the watched files, as last noticed
    std::set<QString> noticed_;        // those touched since the last report
};

}  // namespace pelvane
