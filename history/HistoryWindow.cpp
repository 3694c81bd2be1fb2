/*
 * Builds the texture history dialog: the texture's path, a notice shown only while the paint
 * program edits that texture, the list of kept versions, and the Restore, Revert to Opened and
 * Close buttons. Fill reads the versions from the workspace's history into versions_, and the list
 * rows mirror that vector index by index, so the Restore handler maps the current row straight
 * back to a version. The dialog refills itself when the workspace reports a history change for
 * this texture and updates the notice on every edits change. Restore and Revert run through
 * RunReportingFailure, so a failure they throw is shown through the prompter.
 */
#include "history/HistoryWindow.h"

#include <utility>

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "picture/Counts.h"
#include "core/FailureCode.h"
#include "widgets/Failures.h"
#include "app/PaintEdits.h"
#include "app/Workspace.h"
#include "widgets/Look.h"

namespace pelvane {

namespace {

// Edge of the square, in pixels, that each row's icon is scaled into; the list's minimum height
// leaves room for five such rows with 6 pixels each to spare: 5 × (64 + 6) = 350.
constexpr int Thumbnail = 64;

}  // namespace

HistoryWindow::HistoryWindow(Workspace& workspace, std::string texture, Prompter& prompter, QWidget* parent)
    : QDialog(parent), workspace_(workspace), texture_(std::move(texture)), prompter_(prompter)
{
    setObjectName(QStringLiteral("HistoryWindow"));
    setWindowTitle(tr("Texture History"));
    setFont(WindowFont());
    // The dialog is deleted once closed, so each showing builds a fresh one with a fresh list.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* layout = new QVBoxLayout(this);
    // decodeName turns the std::string path into a QString the way the file system encodes names.
    auto* name = new QLabel(QFile::decodeName(texture_.c_str()), this);
    name->setObjectName(QStringLiteral("lblTexture"));
    name->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(name);

    // A restore while the paint program edits the texture is undone by
    // its next save: said here, and kept up to date.
    auto* editing = new QLabel(tr("This texture is being edited in your paint program: its next save there "
                                  "replaces what you restore."),
                               this);
    editing->setObjectName(QStringLiteral("lblEditing"));
    editing->setWordWrap(true);
    layout->addWidget(editing);
    // The label is the connection's context, so the connection ends with it; the direct call below
    // sets the right visibility now rather than at the first edits change.
    const auto showEditing = [this, editing] { editing->setVisible(workspace_.Edits().Editing(texture_)); };
    connect(&workspace_, &Workspace::editsChanged, editing, showEditing);
    showEditing();

    lstVersions = new QListWidget(this);
    lstVersions->setObjectName(QStringLiteral("lstVersions"));
    lstVersions->setAccessibleName(tr("Versions kept of the texture, newest first"));
    lstVersions->setIconSize(QSize(Thumbnail, Thumbnail));
    lstVersions->setMinimumSize(360, 5 * (Thumbnail + 6));
    layout->addWidget(lstVersions);

    auto* buttons = new QDialogButtonBox(this);
    cmdRestore = buttons->addButton(tr("Restore"), QDialogButtonBox::ActionRole);
    cmdRestore->setObjectName(QStringLiteral("cmdRestore"));
    cmdRevert = buttons->addButton(tr("Revert to Opened"), QDialogButtonBox::ActionRole);
    cmdRevert->setObjectName(QStringLiteral("cmdRevert"));
    QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
    close->setObjectName(QStringLiteral("cmdClose"));
    // Enter closes: putting a texture back is always a deliberate choice.
    for (QPushButton* button : {cmdRestore, cmdRevert})
        button->setAutoDefault(false);
    close->setDefault(true);
    layout->addWidget(buttons);

    connect(cmdRestore, &QPushButton::clicked, this, [this] {
        // currentRow is -1 with nothing chosen, so the bounds check also keeps an empty list from
        // indexing versions_.
        const int row = lstVersions->currentRow();
        if (row >= 0 && row < static_cast<int>(versions_.size()))
            RunReportingFailure(prompter_, this, [this, version = versions_[static_cast<std::size_t>(row)]] {
                // A damaged version is refused, saying why, before anything is put back.
                workspace_.History().ReadVersion(version);
                workspace_.Restore(texture_, version);
            });
    });
    connect(cmdRevert, &QPushButton::clicked, this, [this] { RunReportingFailure(prompter_, this, [this] { workspace_.RevertToOpened(texture_); }); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // clear() in Fill moves the current row to -1, which disables Restore until a row is chosen
    // again.
    connect(lstVersions, &QListWidget::currentRowChanged, this,
            [this](int row) { cmdRestore->setEnabled(row >= 0); });
    connect(&workspace_, &Workspace::historyChanged, this, [this](const std::string& changed) {
        // historyChanged names the texture that changed; changes to other textures leave this list
        // alone.
        if (changed == texture_)
            Fill();
    });
    Fill();
}

// Replaces versions_ before rebuilding the list so that row i always shows versions_[i]; each
// thumbnail starts as a transparent 64 × 64 square, so a version that fails to load keeps an empty
// icon of the same size.
void HistoryWindow::Fill()
{
    versions_ = workspace_.History().Versions(texture_);
    lstVersions->clear();
    for (const TextureVersion& version : versions_) {
        QPixmap thumbnail(Thumbnail, Thumbnail);
        thumbnail.fill(Qt::transparent);
        try {
            const QImage picture = workspace_.Loader().Load(version.file).picture;
            // KeepAspectRatio fits the picture inside the square: a 256 × 128 texture becomes 64 ×
            // 32.
            thumbnail = QPixmap::fromImage(picture.scaled(Thumbnail, Thumbnail, Qt::KeepAspectRatio));
        } catch (const FailureCode&) {
            // A version that cannot be shown can still be put back.
        }
        // Damaged adds the damage text, Unchecked adds "unchecked"; any other check adds nothing
        // to the row.
        QString check;
        if (version.check == TextureVersion::Check::Damaged)
            check = tr("    damaged (%1)").arg(QString::fromStdString(version.damage));
        else if (version.check == TextureVersion::Check::Unchecked)
            check = tr("    unchecked");
        auto* item = new QListWidgetItem(QIcon(thumbnail),
                                         QString::fromStdString(version.time) + QStringLiteral("    ")
                                             + CountText(version.size)
                                             + tr(" bytes") + check);
        lstVersions->addItem(item);
    }
    // The newest version, first in the list, is chosen by default so Restore has a target at once.
    if (!versions_.empty())
        lstVersions->setCurrentRow(0);
    cmdRestore->setEnabled(!versions_.empty());
    // Revert is enabled only while the workspace holds the bytes this texture had when it was
    // opened.
    cmdRevert->setEnabled(workspace_.OpenedBytes(texture_).has_value());
}

}  // namespace pelvane

#include "moc_HistoryWindow.cpp"
