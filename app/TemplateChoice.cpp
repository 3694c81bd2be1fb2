/*
 * Decides which header template a run uses, and keeps the user's choice as Chosen in the settings
 * file's Template group. At start, StartWithTemplate tries the chosen path and falls back to
 * StartUp. AnswerMissingTemplate asks again and again until a template is made, chosen or
 * declined. UseTemplate keeps a choice only when it differs from what the usual lookup finds.
 * TemplateStatus compares the chosen, in-use and usual places to say which rule applies. A
 * template taken from another user's file passes through MayUseTemplate.
 */
#include "app/TemplateChoice.h"

#include <cerrno>
#include <cstdlib>
#include <utility>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "core/OwnFiles.h"
#include "core/ReplaceFile.h"
#include "core/TemplateFiles.h"
#include "core/TemplateMaker.h"
#include "picture/Paths.h"
#include "picture/Settings.h"
#include "widgets/Failures.h"
#include "widgets/Prompter.h"

namespace pelvane {

namespace {

// The context of this file's texts for translators.
struct TemplateChoice {
    Q_DECLARE_TR_FUNCTIONS(TemplateChoice)
};

QString Title()
{
    return TemplateChoice::tr("Header Template");
}

// A file that lies at `place`, whatever it holds.
bool Exists(const std::string& place)
{
    // An empty place counts as no file, without asking the file system.
    return !place.empty() && QFileInfo::exists(FromPath(place));
}

const QString TemplateGroup = QStringLiteral("Template");
const QString ChosenKey = QStringLiteral("Chosen");

// What the template file at `place` is when it is another user's ("user
// nobody's file"), as the edit's bitmap is looked at; empty for the user's own.
std::string OtherUsersFile(const std::string& place)
{
    const FoundFile found = LookAtFile(place);
    // Only the Foreign kind gives a description; every other kind counts as the user's own.
    return found.kind == FoundFile::Kind::Foreign ? found.what : std::string();
}

}  // namespace

bool MayUseTemplate(Prompter& prompter, QWidget* parent, const std::string& place)
{
    // Looked at after it was read: one replaced meanwhile is asked about too.
    const std::string what = OtherUsersFile(place);
    if (what.empty())
        return true;
    const QString text = TemplateChoice::tr("%1 is %2: whoever owns it can change the palette of every bitmap made "
                                            "with it.\n\nUse it as the header template all the same?")
                             .arg(QDir::toNativeSeparators(FromPath(place)), QString::fromStdString(what));
    // The default button is 1, "Don't Use It", so only an explicit first-button answer gives true.
    return prompter.Ask(parent, text, Title(), {TemplateChoice::tr("Use It"), TemplateChoice::tr("Don't Use It")}, 1)
           == 0;
}

std::string ChosenTemplate(const SettingsFile& settings)
{
    return PathOfText(settings.Open(TemplateGroup)->value(ChosenKey).toString());
}

void KeepChosenTemplate(const SettingsFile& settings, const std::string& place)
{
    const std::unique_ptr<QSettings> group = settings.Open(TemplateGroup);
    // An empty place removes the key rather than writing empty text.
    if (place.empty())
        group->remove(ChosenKey);
    else
        group->setValue(ChosenKey, TextOfPath(place));
    // Written at once: another run, or a crash, comes before any later sync.
    group->sync();
}

std::string UsualTemplatePlace(const AppState& state)
{
    try {
        // Only the place is kept. When the lookup throws, the place is empty, and callers compare
        // against that.
        return FindHeaderTemplate(TemplatePlaces(state.StartFolder, state.Folders)).Place();
    } catch (const FailureCode&) {
        return {};
    }
}

std::string FolderTemplatePlace(const AppState& state)
{
    // The first of the template places is taken as the start folder's own, and it is returned only
    // when a file lies there.
    const std::string place = TemplatePlaces(state.StartFolder, state.Folders).front();
    return Exists(place) ? place : std::string();
}

std::string UserTemplatePlace(const AppState& state)
{
    const std::string place = InstalledTemplatePlace(state.Folders);
    return Exists(place) ? place : std::string();
}

void StartWithTemplate(AppState& state, Prompter& prompter, const SettingsFile& settings,
                       const std::string& startFolder, const DataFolders& folders)
{
    state.StartFolder = startFolder;
    state.Folders = folders;
    // A choice that cannot be used now (a file gone with its drive, say, or
    // another user's that the user would not use) is kept for the runs
    // after; the status strip says why it is not in use.
    if (const std::string chosen = ChosenTemplate(settings); !chosen.empty()) {
        try {
            // UsableTemplateAt throws FailureCode for a template that cannot be used. The catch
            // below then falls through to StartUp, and the choice stays kept.
            HeaderTemplate found = UsableTemplateAt(chosen);
            if (MayUseTemplate(prompter, nullptr, chosen)) {
                state.HeaderTemplate = std::move(found);
                return;
            }
        } catch (const FailureCode&) {
        }
    }
    // StartUp's own failure is not caught here.
    StartUp(state, startFolder, folders);
}

void UseTemplate(AppState& state, const SettingsFile& settings, HeaderTemplate chosen)
{
    state.HeaderTemplate = std::move(chosen);
    const std::string& place = state.HeaderTemplate.Place();
    // Choosing the very file the usual lookup finds clears Chosen, so a later change in what that
    // lookup finds is followed.
    KeepChosenTemplate(settings, place == UsualTemplatePlace(state) ? std::string() : place);
}

QString TemplateStatus(const AppState& state, const SettingsFile& settings)
{
    const HeaderTemplate& inUse = state.HeaderTemplate;
    // A template that does not exist is expected to carry a Problem, and its description is all
    // the strip says.
    if (!inUse.Exists())
        return QString::fromStdString(inUse.Problem()->Description);
    const QString place = QDir::toNativeSeparators(FromPath(inUse.Place()));
    // A kept choice that differs from the template in use was set aside at start. It is tried
    // again only to say why: its failure, or the name of its other owner.
    if (const std::string chosen = ChosenTemplate(settings); !chosen.empty() && chosen != inUse.Place()) {
        QString why;
        try {
            UsableTemplateAt(chosen);
            if (const std::string what = OtherUsersFile(chosen); !what.empty())
                why = TemplateChoice::tr("\"%1\" is %2 and was not used")
                          .arg(FromPath(chosen), QString::fromStdString(what));
        } catch (const FailureCode& failure) {
            why = QString::fromStdString(failure.Description);
        }
        return TemplateChoice::tr("%1; in use instead: %2").arg(why, place);
    }
    // A chosen template in use is told apart by whether the usual lookup finds another one or
    // none.
    if (const std::string usual = UsualTemplatePlace(state); inUse.Place() != usual)
        return (usual.empty() ? TemplateChoice::tr("Header template: %1 (chosen; the usual lookup finds none)")
                              : TemplateChoice::tr("Header template: %1 (chosen, not the usual lookup's)"))
            .arg(place);
    // This is the usual lookup's own template, so only a problem with it is worth saying.
    if (const std::optional<FailureCode>& problem = inUse.Problem())
        return QString::fromStdString(problem->Description);
    return {};
}

std::optional<HeaderTemplate> ChooseTemplateFile(Prompter& prompter, QWidget* parent, const std::string& folder)
{
    FileDialogRequest request;
    request.dialog = QStringLiteral("TemplateFile");
    request.kind = FileDialogRequest::Kind::Open;
    request.title = TemplateChoice::tr("Choose a Header Template");
    request.filter = TemplateChoice::tr("All files") + QStringLiteral("(*.*) |*.*");
    request.folder = FromPath(folder);
    const QString name = prompter.ChooseFile(parent, request);
    // An empty name is a cancelled dialog.
    if (name.isEmpty())
        return std::nullopt;
    try {
        HeaderTemplate chosen = UsableTemplateAt(ToPath(name));
        // The question is about the place UsableTemplateAt gives, not the name as typed.
        if (!MayUseTemplate(prompter, parent, chosen.Place()))
            return std::nullopt;
        return chosen;
    } catch (const FailureCode& failure) {
        prompter.ShowMessage(parent, QString::fromStdString(failure.Description), Title());
        return std::nullopt;
    }
}

std::optional<std::string> InstallForUser(const AppState& state, Prompter& prompter, QWidget* parent,
                                          const Bytes& header)
{
    const std::string place = InstalledTemplatePlace(state.Folders);
    // Without a data-folder place there is nothing to compare, so no question is asked and
    // InstallTemplate decides.
    switch (place.empty() ? WrittenOver::Nothing : WhatWouldBeWrittenOver(place, header)) {
    case WrittenOver::SameBytes:
        // The same bytes are there already, so nothing is written and that file is used.
        return place;
    case WrittenOver::OtherBytes:
        // Default 1 is "Keep It", so Enter leaves the other file alone and gives none.
        if (prompter.Ask(parent,
                         TemplateChoice::tr("%1 holds another header template. Replace it with this one?")
                             .arg(QDir::toNativeSeparators(FromPath(place))),
                         Title(), {TemplateChoice::tr("Replace"), TemplateChoice::tr("Keep It")}, 1)
            != 0)
            return std::nullopt;
        break;
    case WrittenOver::Nothing:
        break;
    }
    return InstallTemplate(state.Folders, header);
}

Bytes TemplateWithPalette(const AppState& state, const TemplatePalette& palette)
{
    const HeaderTemplate& inUse = state.HeaderTemplate;
    const bool sized = inUse.Exists() && !inUse.Problem();
    // Width and height come from the template in use only when it exists without a problem. A
    // negative height, as in a top-down bitmap header, is made positive, so a 64 x -64 template
    // gives 64 x 64.
    return MakeHeader(sized ? inUse.Width() : 256, sized ? std::abs(inUse.Height()) : 256, palette);
}

std::string NewTemplatePlace(const AppState& state, const std::string& bitmap)
{
    const std::string mine = InstalledTemplatePlace(state.Folders);
    // The folder is the one holding the user's installed template, or the start folder when there
    // is no data folder.
    const QString folder = mine.empty() ? FromPath(state.StartFolder) : QFileInfo(FromPath(mine)).path();
    const QString stem = QFileInfo(FromPath(bitmap)).completeBaseName();
    QString place = folder + QLatin1Char('/') + stem + QStringLiteral(" header2");
    // For ship.bmp this tries "ship header2", then "ship header2 (2)", "ship header2 (3)" and so
    // on, until no file has that name.
    for (int n = 2; QFileInfo::exists(place); ++n)
        place = folder + QLatin1Char('/') + stem + QStringLiteral(" header2 (%1)").arg(n);
    return ToPath(place);
}

void AnswerMissingTemplate(AppState& state, Prompter& prompter, const SettingsFile& settings, const FailureCode& why)
{
    const std::string mine = InstalledTemplatePlace(state.Folders);
    const QString text =
        FailureText(why) + QStringLiteral("\n\n")
        + TemplateChoice::tr("Pelvane can make a header template with its own palette for you (in %1), or you can "
                             "choose a template file. Without one, only bitmaps open; a template can be chosen "
                             "later in Tools, Header Template…")
              .arg(mine.empty() ? TemplateChoice::tr("your data folder") : QDir::toNativeSeparators(FromPath(mine)));
    enum Answer { MakeOne, ChooseOne, GoOn };
    const QStringList buttons = {TemplateChoice::tr("Make One for Me"), TemplateChoice::tr("Choose a File…"),
                                 TemplateChoice::tr("Go On Without One")};
    // Only a template put in use, or going on without one, leaves this loop. A failure, a kept
    // file or a cancelled dialog asks the same question again.
    for (;;) {
        // MakeOne is the default answer.
        switch (prompter.Ask(nullptr, text, Title(), buttons, MakeOne)) {
        case MakeOne:
            try {
                // Gives none when the user keeps another file that is already there, so the
                // question comes back.
                if (const std::optional<std::string> place = InstallForUser(state, prompter, nullptr,
                                                                            OurHeaderTemplate())) {
                    UseTemplate(state, settings, UsableTemplateAt(*place));
                    return;
                }
            } catch (const FailureCode& failure) {
                ReportFailure(prompter, nullptr, failure);
            }
            break;  // asked again
        case ChooseOne:
            if (std::optional<HeaderTemplate> chosen = ChooseTemplateFile(prompter, nullptr, state.StartFolder)) {
                UseTemplate(state, settings, std::move(*chosen));
                return;
            }
            break;
        // Any other answer, the third button among them, leaves the template Missing with `why`,
        // so every command that needs it reports that failure.
        default:
            state.HeaderTemplate = HeaderTemplate::Missing(why);
            return;
        }
    }
}

}  // namespace pelvane
