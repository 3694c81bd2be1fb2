// The aircraft gallery: the ten textures of one aircraft as thumbnails
// under their file names. A pick is announced; the main window loads it.
#pragma once

#include <array>
#include <optional>
#include <string>

#include <QWidget>

#include "core/AppState.h"
#include "core/FailureCode.h"

namespace pelvane {

class ElidedLabel;
class PictureBox;

class Form3 : public QWidget {
    Q_OBJECT
public:
    static constexpr int SlotCount = 10;

    // Reads the aircraft's base path, the header template and the work
    // folder from `state`. Closes itself for good: the next showing creates
    // the gallery anew.
    Form3(const AppState& state, QWidget* parent);

    // Shows AircraftBase's ".0af" to ".9af" in the slots, in order, up to
    // the first that cannot be read or decoded; it and those after it stay
    // empty. Leaves the current image alone. A slot whose file was read but
    // could not go through the scratch file shows no picture and says so
    // under it; the first such failure is given back, to be reported once.
    std::optional<FailureCode> FillGallery();

    PictureBox* Picture(int slot) const { return pictures_[static_cast<std::size_t>(slot)]; }
    ElidedLabel* Caption(int slot) const { return labels_[static_cast<std::size_t>(slot)]; }

signals:
    // Slot `path` was picked: a double click on slots 0 to 7, a single
    // click on slots 8 and 9.
    void picked(const QString& path);

private:
    const AppState& state_;
    std::array<PictureBox*, SlotCount> pictures_{};
    std::array<ElidedLabel*, SlotCount> labels_{};
};

// ".0af" to ".9af".
std::string SlotSuffix(int slot);

}  // namespace pelvane
