// What the program last wrote to each bitmap edited in the paint program,
// or took back from it: a fingerprint of its bytes, so that a bitmap that
// holds only that is replaced without a question, in later runs too. Kept
// in a file of its own in the user's state folder, apart from the settings
// file, which a line for every bitmap ever edited would fill: the
// fingerprints of bitmaps that are gone are dropped, and at most a bounded
// number are kept, the oldest going first.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>

namespace pelvane {

class EditedBitmaps {
public:
    // Far more than the old settings file could hold (some 8,000), so that
    // every fingerprint kept there finds room when it is taken over.
    static constexpr std::size_t Limit = 10000;

    // Kept in `file` (EditedBitmapsFileBeside), made when the first is kept;
    // empty, or a file that cannot be written, keeps them for this run
    // alone. `limit` is how many are kept at most.
    explicit EditedBitmaps(std::string file, std::size_t limit = Limit);

    const std::string& File() const { return file_; }

    // The fingerprint kept for the bitmap at `path` (its text, TextOfPath),
    // or empty.
    QByteArray Fingerprint(const QString& path);
    void Keep(const QString& path, const QByteArray& fingerprint);

    // A fingerprint kept by the key of its bitmap's path alone, as the
    // settings file's [editedBitmaps] group kept them.
    struct Keyed {
        QByteArray key;  // KeyOf the path
        QByteArray fingerprint;
    };
    static QByteArray KeyOf(const QString& path);
    // Takes these over, older than any kept here: they go first when room
    // is needed, since their paths are unknown until they are looked up
    // and nothing tells whether their bitmaps are still there. False when
    // they could not be written for the runs after (they last for this run).
    bool TakeOver(const std::vector<Keyed>& keyed);

private:
    // As a line of the file holds it.
    struct Entry {
        QByteArray key;          // in hexadecimal
        QByteArray fingerprint;  // in hexadecimal
        QByteArray path;         // its bytes percent-encoded; empty when only the key is known
    };
    // What the file holds, oldest first (none when there is no file); no
    // list at all when it cannot be read.
    std::optional<std::vector<Entry>> Read() const;
    // Writes `entries` over the file; false when it cannot be written.
    bool Write(const std::vector<Entry>& entries) const;
    // Adds one at the file's end; false when it cannot be written.
    bool Append(const Entry& entry) const;
    // Drops the fingerprints of bitmaps that are gone, all but the newest
    // of each bitmap, and the oldest past the limit; once a run, and
    // whenever the file has grown by half the limit since.
    void Tidy();
    void KeepForThisRun(Entry entry);
    const Entry* Find(const std::vector<Entry>& entries, const QByteArray& key) const;

    std::string file_;
    std::size_t limit_;
    // Lines the file holds as far as this run knows; none until it is
    // first tidied.
    std::optional<std::size_t> lines_;
    // What could not be written, newest last.
    std::vector<Entry> standIn_;
};

// Where the fingerprints are kept: `edited-bitmaps` in the state folder
// that holds the history folder `historyFolder` (HistoryFolderFrom);
// empty when there is none.
std::string EditedBitmapsFileBeside(const std::string& historyFolder);

}  // namespace pelvane
