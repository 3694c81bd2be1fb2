// Watches files that other programs save, and says which of them changed
// once they have been quiet for a while and the program writing them has
// closed them, so that a file still being written is never read half-way.
// A program that writes in bursts, pausing between them, keeps the file
// open meanwhile; one that keeps it open for good is told of after twenty
// quiet times (five seconds by default). A finished file linked in under
// the name is told of after the quiet time alone.
//
// A paint program may save in place, or write another file and rename it
// over the old one, so each file is watched through its folder, by its
// name in it: writes in place, renames and files coming back are all seen.
// What counts as a change is the file's own identity, size or time: other
// files coming and going in the folder are no change. Names are watched by
// their bytes, so that one that is not UTF-8 is watched as it is.
#pragma once

#include <chrono>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <QObject>
#include <QStringList>
#include <QTimer>

class QSocketNotifier;

namespace pelvane {

class FileWatcher : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds DefaultQuietTime{250};

    explicit FileWatcher(QObject* parent = nullptr, std::chrono::milliseconds quietTime = DefaultQuietTime);
    ~FileWatcher() override;

    // Watches these files instead of those watched before; none need exist.
    // A file watched before and still in the list goes on as it was: a
    // change seen but not yet told is told all the same.
    void Watch(const QStringList& paths);
    void Watch(const std::vector<std::string>& paths);
    QStringList Watched() const;

signals:
    // The watched files that changed, appeared or went, once no change has
    // been seen for the quiet time.
    void changed(const QStringList& paths);
    // The same files by their own bytes, which a name that is not UTF-8
    // keeps only so.
    void changedFiles(const std::vector<std::string>& paths);

private:
    // What tells one state of a file from the next: a file replaced by a
    // rename has another inode, one written in place another time.
    struct Stamp {
        bool exists = false;
        unsigned long long inode = 0, size = 0;
        long long seconds = 0, nanoseconds = 0;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp StampOf(const std::string& path);

    void EventsArrived();
    void Noticed(const std::string& path);
    void QuietTimeOver();

    int inotify_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    // Each watch, with the names of the folder it watches: one folder may
    // be reached by several (through symbolic links), and has one watch.
    std::map<int, std::set<std::string>> folders_;
    QTimer quiet_;
    std::map<std::string, Stamp> stamps_;  // the watched files, as last reported
    std::set<std::string> noticed_;        // those touched since the last report
    // Those made or written to and not yet closed by their writer.
    struct Open {
        int waited = 0;        // quiet times waited for the writer
        bool written = false;  // written to, not only made
    };
    std::map<std::string, Open> openForWriting_;
};

}  // namespace pelvane
