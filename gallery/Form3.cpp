#include "gallery/Form3.h"

#include <new>
#include <utility>

#include <QPushButton>

#include "core/Conversions.h"
#include "core/FailureCode.h"
#include "core/Names.h"
#include "widgets/ElidedLabel.h"
#include "app/FileWatcher.h"
#include "app/Workspace.h"
#include "widgets/Failures.h"
#include "widgets/Look.h"
#include "picture/Paths.h"
#include "widgets/PictureBox.h"
#include "picture/TextureLoader.h"
#include "widgets/Twips.h"

namespace pelvane {

namespace {

struct SlotPlace {
    int left, top;                          // the picture box; every box is 1215 x 975
    int labelTop, labelWidth, labelHeight;  // the label, under the box
};

constexpr std::array<SlotPlace, Form3::SlotCount> Places = {{
    {120, 240, 1320, 1215, 255},
    {1440, 240, 1320, 1215, 255},
    {2760, 240, 1320, 1215, 255},
    {4080, 240, 1320, 1215, 255},
    {5400, 240, 1320, 1095, 255},
    {120, 1680, 2760, 1335, 255},
    {1440, 1680, 2760, 1215, 255},
    {2760, 1680, 2760, 1215, 375},
    {4080, 1680, 2760, 1215, 375},
    {5400, 1680, 2760, 1215, 375},
}};

// Slots 0 to 7 are picked by a double click, 8 and 9 by a single click.
constexpr int FirstSingleClickSlot = 8;

}  // namespace

Form3::Form3(Workspace& workspace, Prompter& prompter, QWidget* parent)
    : QWidget(parent, FixedWindowFlags(Qt::Dialog)), loader_(workspace.Loader())
{
    setAttribute(Qt::WA_DeleteOnClose);
    MakeFixedWindow(this, QStringLiteral("Form3"), tr("Aircraft textures"),
                    TwipRect(5715, 1545, 6825, 3585));

    for (int slot = 0; slot < SlotCount; ++slot) {
        const SlotPlace& place = Places[static_cast<std::size_t>(slot)];
        auto* picture = new PictureBox(QStringLiteral("Image%1").arg(slot + 1), PictureBox::Sizing::Stretch, this);
        picture->setAccessibleDescription(
            tr("%1, or press Enter, to load this texture in the main window")
                .arg(slot < FirstSingleClickSlot ? tr("Double-click") : tr("Click")));
        picture->setGeometry(TwipRect(place.left, place.top, 1215, 975));
        auto* label = new ElidedLabel(this);
        label->setObjectName(QStringLiteral("Label%1").arg(slot + 1));
        label->setGeometry(TwipRect(place.left, place.labelTop, place.labelWidth, place.labelHeight));
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        pictures_[static_cast<std::size_t>(slot)] = picture;
        labels_[static_cast<std::size_t>(slot)] = label;
        const auto pick = [this, slot, &workspace, &prompter] {
            // An empty slot cannot be picked. Unlike the fill, a pick
            // reports why it cannot load.
            if (!Picture(slot)->Picture().isNull())
                RunReportingFailure(prompter, parentWidget(),
                            [&workspace, path = SlotPath(base_, slot)] { workspace.Pick(path); });
        };
        connect(picture, slot < FirstSingleClickSlot ? &PictureBox::doubleClicked : &PictureBox::clicked, this, pick);
        // Tab goes from slot to slot; Enter or Space picks the one in focus.
        connect(picture, &PictureBox::activated, this, pick);
        ShowEmpty(slot);
    }

    // The whole aircraft in the paint program, each texture followed as
    // Edit in Paint Program follows one.
    auto* edit = new QPushButton(tr("Edit &Aircraft in Paint Program"), this);
    edit->setObjectName(QStringLiteral("EditAircraft"));
    edit->setGeometry(TwipRect(120, 3120, 2640, 375));
    connect(edit, &QPushButton::clicked, this, [this, &workspace, &prompter] {
        if (!base_.empty())
            RunReportingFailure(prompter, parentWidget(), [this, &workspace] { workspace.EditAircraft(base_); });
    });
    auto* exit = new QPushButton(tr("Exit"), this);
    exit->setObjectName(QStringLiteral("Command1"));
    exit->setGeometry(TwipRect(5760, 3120, 855, 375));
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    CloseOnEscape(this);

    watcher_ = new FileWatcher(this);
    connect(watcher_, &FileWatcher::changed, this, [this] { Fill(base_); });
    connect(&workspace, &Workspace::templateChanged, this, [this] {
        if (!base_.empty())
            Fill(base_);
    });
}

void Form3::ShowEmpty(int slot)
{
    PictureBox* picture = Picture(slot);
    picture->Clear();
    // Nothing to pick: Tab passes it by.
    if (picture->hasFocus())
        focusNextChild();
    picture->setFocusPolicy(Qt::NoFocus);
    picture->setAccessibleName(tr("Slot %1, empty").arg(slot + 1));
}

std::optional<FailureCode> Form3::Fill(const std::string& base)
{
    base_ = base;
    QStringList paths;
    for (int slot = 0; slot < SlotCount; ++slot)
        paths << FromPath(SlotPath(base_, slot));
    watcher_->Watch(paths);
    const QString name = FromPath(FileName(base_));
    std::optional<FailureCode> unshown;
    int slot = 0;
    for (; slot < SlotCount; ++slot) {
        const std::string path = SlotPath(base_, slot);
        QString caption = name + FromPath(SlotSuffix(slot));
        try {
            LoadedFile file = loader_.Read(path);
            try {
                loader_.Decode(file);
                Picture(slot)->SetPicture(file.picture);
                Picture(slot)->setFocusPolicy(Qt::StrongFocus);
            } catch (const FailureCode& failure) {
                if (failure.Number == NotAPicture)
                    throw;
                // The scratch file failed, not the texture: the next slot may
                // still show.
                ShowEmpty(slot);
                caption += tr(" (not shown)");
                if (!unshown)
                    unshown = failure;
            }
        } catch (const FailureCode&) {
            break;  // an aircraft may have fewer than ten textures
        } catch (const std::bad_alloc&) {
            break;
        }
        Caption(slot)->SetFullText(caption);
        Picture(slot)->setAccessibleName(caption);
    }
    // The failing slot and those after it show nothing, not an earlier
    // aircraft's textures.
    for (; slot < SlotCount; ++slot) {
        ShowEmpty(slot);
        Caption(slot)->SetFullText(QString());
    }
    return unshown;
}

}  // namespace pelvane

#include "moc_Form3.cpp"
