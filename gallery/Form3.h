// The aircraft gallery: the ten textures of one aircraft as thumbnails
// under their file names. Picking one shows it in the main window.
#pragma once

#include <array>

#include <QWidget>

class QLabel;

namespace pelvane {

class Form1;
class PictureBox;

class Form3 : public QWidget {
    Q_OBJECT
public:
    static constexpr int SlotCount = 10;

    // Closes itself for good: the next showing creates the gallery anew.
    explicit Form3(Form1& main);

    // Shows AircraftBase's ".0af" to ".9af" in the slots, in order, up to
    // the first that cannot be read or decoded; it and those after it stay
    // empty. Leaves the current image alone.
    void FillGallery();
    // Loads slot N's texture into the main window, ready to be saved.
    void PickSlot(int slot);

    PictureBox* Picture(int slot) const { return pictures_[static_cast<std::size_t>(slot)]; }
    QLabel* Caption(int slot) const { return labels_[static_cast<std::size_t>(slot)]; }

private:
    Form1& main_;
    std::array<PictureBox*, SlotCount> pictures_{};
    std::array<QLabel*, SlotCount> labels_{};
};

// ".0af" to ".9af".
std::string SlotSuffix(int slot);

}  // namespace pelvane
