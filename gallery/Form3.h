// The aircraft gallery: the ten textures of one aircraft as thumbnails
// under their file names. A slot is picked by a double click on slots 0 to
// 7, a single click on slots 8 and 9, or Enter or Space on the slot in
// focus, and the workspace shows it in the main window.
#pragma once

#include <array>
#include <optional>
#include <string>

#include <QWidget>

#include "core/FailureCode.h"
#include "core/Names.h"
#include "picture/TextureLoader.h"

namespace pelvane {

class ElidedLabel;
class FileWatcher;
class PictureBox;
class Prompter;
class Workspace;

class Form3 : public QWidget {
    Q_OBJECT
public:
    static constexpr int SlotCount = AircraftSlots;

    // Loads the slots' textures with the workspace's loader, and fills
    // itself again when another template comes into use. A pick, and Edit
    // Aircraft, are the workspace's steps; their failures are shown through
    // `prompter`. Closes itself for good: the next showing creates the
    // gallery anew.
    Form3(Workspace& workspace, Prompter& prompter, QWidget* parent);

    // Shows the aircraft whose texture paths are `base` followed by ".0af"
    // to ".9af" in the slots, in order, up to the first that cannot be read
    // or decoded; it and those after it stay empty. Leaves the current
    // image alone. A slot whose file was read but could not go through the
    // scratch file shows no picture and says so under it; the first such
    // failure is given back, to be reported once. The gallery then follows
    // the ten files: when any of them changes on disk, it fills itself again.
    std::optional<FailureCode> Fill(const std::string& base);
    // The aircraft shown, as given to Fill.
    const std::string& Base() const { return base_; }

    PictureBox* Picture(int slot) const { return pictures_[static_cast<std::size_t>(slot)]; }
    ElidedLabel* Caption(int slot) const { return labels_[static_cast<std::size_t>(slot)]; }

private:
    // The slot shows nothing and cannot be picked.
    void ShowEmpty(int slot);

    const TextureLoader loader_;
    std::string base_;
    FileWatcher* watcher_ = nullptr;
    std::array<PictureBox*, SlotCount> pictures_{};
    std::array<ElidedLabel*, SlotCount> labels_{};
};

}  // namespace pelvane
