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
#include "core/FileReading.h"
#include "widgets/Failures.h"
#include "widgets/KeepingHistory.h"
#include "widgets/Look.h"

namespace pelvane {

namespace {

constexpr int Thumbnail = 64;

}  // namespace

HistoryWindow::HistoryWindow(const TextureHistory& history, TextureLoader loader, std::string texture,
                             std::optional<Bytes> opened, Prompter& prompter, QWidget* parent)
    : QDialog(parent), history_(history), loader_(std::move(loader)), texture_(std::move(texture)),
      opened_(std::move(opened)), prompter_(prompter)
{
    setObjectName(QStringLiteral("HistoryWindow"));
    setWindowTitle(tr("Texture History"));
    setFont(WindowFont());
    setAttribute(Qt::WA_DeleteOnClose);

    auto* layout = new QVBoxLayout(this);
    auto* name = new QLabel(QFile::decodeName(texture_.c_str()), this);
    name->setObjectName(QStringLiteral("lblTexture"));
    name->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(name);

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

    connect(cmdRestore, &QPushButton::clicked, this, &HistoryWindow::Restore);
    connect(cmdRevert, &QPushButton::clicked, this, &HistoryWindow::RevertToOpened);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(lstVersions, &QListWidget::currentRowChanged, this,
            [this](int row) { cmdRestore->setEnabled(row >= 0); });
    Fill();
}

void HistoryWindow::Fill()
{
    versions_ = history_.Versions(texture_);
    lstVersions->clear();
    for (const TextureVersion& version : versions_) {
        QPixmap thumbnail(Thumbnail, Thumbnail);
        thumbnail.fill(Qt::transparent);
        try {
            const QImage picture = loader_.Load(version.file).picture;
            thumbnail = QPixmap::fromImage(picture.scaled(Thumbnail, Thumbnail, Qt::KeepAspectRatio));
        } catch (const FailureCode&) {
            // A version that cannot be shown can still be put back.
        }
        auto* item = new QListWidgetItem(QIcon(thumbnail),
                                         QString::fromStdString(version.time) + QStringLiteral("    ")
                                             + CountText(version.size)
                                             + tr(" bytes"));
        lstVersions->addItem(item);
    }
    if (!versions_.empty())
        lstVersions->setCurrentRow(0);
    cmdRestore->setEnabled(!versions_.empty());
    cmdRevert->setEnabled(opened_.has_value());
}

void HistoryWindow::PutBack(const Bytes& bytes)
{
    bool replaced = false;
    if (!RunReportingFailure(prompter_, this,
                             [&] { replaced = ReplaceKeepingHistory(history_, texture_, bytes, prompter_, this); })
        || !replaced)
        return;
    Fill();
    emit restored();
}

void HistoryWindow::Restore()
{
    const int row = lstVersions->currentRow();
    if (row < 0 || row >= static_cast<int>(versions_.size()))
        return;
    Bytes bytes;
    if (RunReportingFailure(prompter_, this,
                            [&] { bytes = ReadWholeFile(versions_[static_cast<std::size_t>(row)].file); }))
        PutBack(bytes);
}

void HistoryWindow::RevertToOpened()
{
    if (opened_)
        PutBack(*opened_);
}

}  // namespace pelvane

#include "moc_HistoryWindow.cpp"
