/*
 * Shows the header template in use (its place, size, any problem and its palette) and offers the
 * commands that put another in its place. The constructor builds labels through a small helper,
 * the swatches and a grid of command buttons, and wraps each click in RunReportingFailure so that
 * a failure a command throws is reported through the prompter rather than leaving the slot.
 * Commands hand their template to the workspace through UseTemplate or MakeTemplate and do not
 * redraw anything themselves. The dialog hears the workspace's templateChanged and runs Refresh,
 * which reads everything again from the shared state. ShowEntry follows the pointer over the
 * swatches.
 */
#include "mainwindow/TemplateDialog.h"

#include <filesystem>
#include <optional>

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/FailureCode.h"
#include "core/TemplateMaker.h"
#include "app/TemplateChoice.h"
#include "app/Workspace.h"
#include "core/TemplateFiles.h"
#include "picture/Counts.h"
#include "picture/Paths.h"
#include "picture/TemplateNumbers.h"
#include "textureview/PaletteSwatches.h"
#include "widgets/Failures.h"
#include "widgets/Look.h"
#include "widgets/Prompter.h"

namespace pelvane {

namespace {

// Gives a file-system path as text with the platform's separators, for showing to the user.
QString Native(const std::string& place)
{
    return QDir::toNativeSeparators(FromPath(place));
}

}  // namespace

TemplateDialog::TemplateDialog(Workspace& workspace, Prompter& prompter, QWidget* parent)
    : QDialog(parent), workspace_(workspace), state_(workspace.State()), prompter_(prompter)
{
    setObjectName(QStringLiteral("TemplateDialog"));
    setWindowTitle(tr("Header Template"));
    setFont(WindowFont());
    // Qt deletes the dialog once it is closed, so no pointer to it may be used after that.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* layout = new QVBoxLayout(this);
    facts_ = new QFormLayout;
    // Adds one caption and selectable, wrapping label row to facts_ and returns the label; facts_
    // must already exist when this is called.
    const auto fact = [this](const char* name, const QString& caption) {
        auto* label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(name));
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        label->setWordWrap(true);
        // Wide enough for a whole path on one or two lines.
        label->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('x')) * 48);
        facts_->addRow(caption, label);
        return label;
    };
    lblPlace = fact("lblPlace", tr("In use:"));
    lblSize = fact("lblSize", tr("Size:"));
    lblProblem = fact("lblProblem", tr("Problem:"));
    layout->addLayout(facts_);

    swatches_ = new PaletteSwatches(this);
    swatches_->setAccessibleName(tr("Header template palette"));
    swatches_->setAccessibleDescription(tr("The template's 256 colours, 16 to a row; the line below reads the one "
                                           "under the pointer"));
    layout->addWidget(swatches_, 0, Qt::AlignHCenter);
    lblEntry = new QLabel(this);
    lblEntry->setObjectName(QStringLiteral("lblEntry"));
    lblEntry->setAlignment(Qt::AlignHCenter);
    layout->addWidget(lblEntry);
    auto* sizes = new QLabel(tr("A texture of another square size, 16 to 2048 pixels a side, is shown and saved at "
                                "its own size with this palette."),
                             this);
    sizes->setObjectName(QStringLiteral("lblSizes"));
    sizes->setWordWrap(true);
    layout->addWidget(sizes);

    auto* commands = new QGridLayout;
    struct Command {
        const char* name;
        QString caption;
        // A pointer to a member function, called on this dialog as (this->*run)() when the button
        // is clicked.
        void (TemplateDialog::*run)();
        int row, column;
    };
    const Command list[] = {
        {"cmdChoose", tr("&Choose…"), &TemplateDialog::Choose, 0, 0},
        {"cmdMake", tr("&Make from a Bitmap's Palette…"), &TemplateDialog::MakeFromBitmap, 0, 1},
        {"cmdInstall", tr("&Install for Me"), &TemplateDialog::InstallForMe, 1, 0},
    };
    for (const Command& command : list) {
        auto* button = new QPushButton(command.caption, this);
        button->setObjectName(QString::fromLatin1(command.name));
        // Enter closes: another template is always a deliberate choice.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this,
                [this, run = command.run] { RunReportingFailure(prompter_, this, [this, run] { (this->*run)(); }); });
        commands->addWidget(button, command.row, command.column);
    }
    // Found by the object name that the loop above gave it, so this must come after the loop and
    // the name must match the list's entry.
    cmdInstall = findChild<QPushButton*>(QStringLiteral("cmdInstall"));
    cmdUseFolder = new QPushButton(tr("Use &This Folder's"), this);
    cmdUseFolder->setObjectName(QStringLiteral("cmdUseFolder"));
    cmdUseMine = new QPushButton(tr("Use Mi&ne"), this);
    cmdUseMine->setObjectName(QStringLiteral("cmdUseMine"));
    for (QPushButton* button : {cmdUseFolder, cmdUseMine})
        button->setAutoDefault(false);
    connect(cmdUseFolder, &QPushButton::clicked, this,
            [this] { RunReportingFailure(prompter_, this, [this] { UseAt(FolderTemplatePlace(state_)); }); });
    connect(cmdUseMine, &QPushButton::clicked, this, [this] { RunReportingFailure(prompter_, this, [this] { UseAt(UserTemplatePlace(state_)); }); });
    commands->addWidget(cmdUseFolder, 2, 0);
    commands->addWidget(cmdUseMine, 2, 1);
    layout->addLayout(commands);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
    close->setObjectName(QStringLiteral("cmdClose"));
    // As the default button, Close is what Enter presses, since every other button has autoDefault
    // turned off.
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);

    connect(swatches_, &PaletteSwatches::hovered, this, &TemplateDialog::ShowEntry);
    // Every change of template, whichever command made it, comes back through this signal.
    connect(&workspace_, &Workspace::templateChanged, this, &TemplateDialog::Refresh);
    Refresh();
    KeepOnScreen(this);
}

void TemplateDialog::Refresh()
{
    const HeaderTemplate& inUse = state_.HeaderTemplate;
    const std::string usual = UsualTemplatePlace(state_);
    // Three cases: no template, the one the usual lookup gives, or one chosen from elsewhere.
    if (!inUse.Exists())
        lblPlace->setText(tr("none"));
    else if (inUse.Place() == usual)
        lblPlace->setText(tr("%1 (found by the usual lookup)").arg(Native(inUse.Place())));
    else
        lblPlace->setText(tr("%1 (chosen)").arg(Native(inUse.Place())));
    // A texture length of 0 is shown as "none" instead of a 0 × 0 size.
    lblSize->setText(inUse.TextureLength() == 0
                         ? tr("none")
                         : tr("%1 × %2 pixels; a texture of %3 bytes")
                               .arg(inUse.Width())
                               .arg(inUse.Height())
                               .arg(CountText(inUse.TextureLength())));
    const bool wrong = inUse.Problem().has_value();
    lblProblem->setText(wrong ? QString::fromStdString(inUse.Problem()->Description) : QString());
    // The Problem row is hidden whenever there is no problem to show.
    facts_->setRowVisible(lblProblem, wrong);
    // An empty palette gives an empty colour list, and the swatches are hidden.
    swatches_->SetColours(inUse.Palette().empty() ? QList<QRgb>() : ColourTable(inUse.Palette()));
    swatches_->setVisible(!inUse.Palette().empty());
    // Resets the entry line and the highlight, since an old entry number may not fit the new
    // palette.
    ShowEntry(-1);

    const std::string mine = UserTemplatePlace(state_), folder = FolderTemplatePlace(state_);
    // A template with a problem is not spread to every folder.
    cmdInstall->setEnabled(inUse.Exists() && !inUse.Problem() && !state_.Folders.dataHome.empty()
                           && inUse.Place() != mine);
    // Offered only where there is a choice between the two.
    const bool both = !mine.empty() && !folder.empty() && mine != folder;
    cmdUseFolder->setVisible(both);
    cmdUseMine->setVisible(both);
    // The button for the place already in use is disabled; when mine is empty, for example, both
    // buttons are hidden.
    cmdUseFolder->setEnabled(inUse.Place() != folder);
    cmdUseMine->setEnabled(inUse.Place() != mine);
    // Rows and buttons shown or hidden above change the size the dialog needs.
    adjustSize();
}

void TemplateDialog::ShowEntry(int entry)
{
    // Rebuilt from the state on each call, so it always reads the template in use.
    const QList<QRgb> colours = state_.HeaderTemplate.Palette().empty()
                                    ? QList<QRgb>()
                                    : ColourTable(state_.HeaderTemplate.Palette());
    // An entry at or past the end becomes -1: with 256 colours, entry 300 highlights nothing.
    swatches_->SetHighlighted(entry < colours.size() ? entry : -1);
    // Out of range: the prompt to point at a colour appears only when there is a palette at all.
    if (entry < 0 || entry >= colours.size()) {
        lblEntry->setText(colours.isEmpty() ? QString() : tr("Point at a colour to read its number."));
        swatches_->setToolTip(QString());
        return;
    }
    const QRgb colour = colours[entry];
    const QString text =
        tr("Palette number %1: RGB %2, %3, %4").arg(entry).arg(qRed(colour)).arg(qGreen(colour)).arg(qBlue(colour));
    lblEntry->setText(text);
    swatches_->setToolTip(text);
}

void TemplateDialog::Choose()
{
    const std::string& place = state_.HeaderTemplate.Place();
    // The start folder when no template is in use, else the folder holding it: "/a/b/header2"
    // gives "/a/b".
    const std::string folder = place.empty() ? state_.StartFolder
                                             : std::filesystem::path(place).parent_path().string();
    // An empty optional means no template was picked, and nothing changes.
    if (std::optional<HeaderTemplate> picked = ChooseTemplateFile(prompter_, this, folder))
        workspace_.UseTemplate(*picked);
}

void TemplateDialog::MakeFromBitmap()
{
    FileDialogRequest request;
    request.dialog = QStringLiteral("TemplateBitmap");
    request.kind = FileDialogRequest::Kind::Open;
    request.title = tr("Choose a Bitmap for Its Palette");
    request.filter = tr("Bitmap files") + QStringLiteral(" (*.bmp) |*.bmp|") + tr("All files")
                     + QStringLiteral("(*.*) |*.*");
    request.folder = FromPath(state_.StartFolder);
    const QString bitmap = prompter_.ChooseFile(this, request);
    // An empty name means the file dialog was cancelled.
    if (bitmap.isEmpty())
        return;
    TemplatePalette palette;
    try {
        palette = PaletteFromBitmapFile(ToPath(bitmap));
    } catch (const FailureCode& failure) {
        // Only a file that is no picture gets a message here; any other failure is thrown on to
        // the RunReportingFailure that wraps the click.
        if (failure.Number != NotAPicture)
            throw;
        prompter_.ShowMessage(this, QString::fromStdString(failure.Description), tr("Header Template"));
        return;
    }
    // The same request is reused for the save dialog; each field it needs is set again, and
    // fileName is set only here.
    request.dialog = QStringLiteral("TemplateSave");
    request.kind = FileDialogRequest::Kind::Save;
    request.title = tr("Save the Header Template as");
    request.filter = tr("All files") + QStringLiteral("(*.*) |*.*");
    // The proposed place is split into folder and file name to start the save dialog there.
    const std::string proposed = NewTemplatePlace(state_, ToPath(bitmap));
    request.folder = QFileInfo(FromPath(proposed)).path();
    request.fileName = QFileInfo(FromPath(proposed)).fileName();
    const QString target = prompter_.ChooseFile(this, request);
    if (!target.isEmpty())
        workspace_.MakeTemplate(TemplateWithPalette(state_, palette), ToPath(target));
}

void TemplateDialog::InstallForMe()
{
    // An empty optional means nothing was installed, so the template in use stays.
    const std::optional<std::string> place = InstallForUser(state_, prompter_, this, state_.HeaderTemplate.Header());
    if (place)
        workspace_.UseTemplate(UsableTemplateAt(*place));
}

void TemplateDialog::UseAt(const std::string& place)
{
    // A failure reading the template at this place reaches the RunReportingFailure that wraps the
    // click.
    workspace_.UseTemplate(UsableTemplateAt(place));
}

}  // namespace pelvane

#include "moc_TemplateDialog.cpp"
