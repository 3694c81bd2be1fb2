// Starts the program: the shared record with its header template (asking
// what to do when there is none), and the main window.
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <string>

#include <QApplication>
#include <QCommandLineParser>

#include "core/AppState.h"
#include "core/History.h"
#include "picture/Settings.h"
#include "core/FailureCode.h"
#include "core/Text.h"
#include "core/Version.h"
#include "widgets/Failures.h"
#include "mainwindow/Form1.h"
#include "app/EditedBitmaps.h"
#include "app/Preferences.h"
#include "app/Workspace.h"
#include "app/TemplateChoice.h"
#include "widgets/Look.h"
#include "widgets/Prompter.h"
#include "widgets/Translations.h"

namespace {

// The command line, read before any window system is needed, so that
// --help and --version work anywhere.
struct CommandLine {
    int exitStatus = -1;  // >= 0: end now with this status
    std::string file;     // the name's own bytes
};

CommandLine ReadCommandLine(int argc, char** argv)
{
    QCoreApplication::setApplicationName(QStringLiteral("pelvane"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(pelvane::Version.data(), pelvane::Version.size()));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Shows FS98 textures and turns them into Windows bitmaps and back.\n"
                       "The header template \"header2\" is looked for in the current folder, then in\n"
                       "$XDG_DATA_HOME/pelvane and in pelvane/ in each folder of $XDG_DATA_DIRS."));
    // Our own options rather than Qt's, whose help would list Qt's options.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Shows this help."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Shows the version."));
    parser.addOption(help);
    parser.addOption(version);
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("A texture or a bitmap to open (a bitmap opens as Open BMP would)."),
                                 QStringLiteral("[FILE]"));
    // Each byte as one character, so that a name that is not valid in the
    // locale's encoding comes back with its own bytes.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLatin1(argv[i]);
    // Without an application object the help cannot know the program's name.
    const QString helpText = parser.helpText().replace(QStringLiteral("<executable_name>"), QStringLiteral("pelvane"));
    CommandLine line;
    if (!parser.parse(arguments) || parser.positionalArguments().size() > 1) {
        const QString error = parser.errorText().isEmpty() ? QStringLiteral("one file at most") : parser.errorText();
        std::fprintf(stderr, "pelvane: %s\nTry 'pelvane --help' for more information.\n",
                     pelvane::EscapeControls(error.toLatin1().toStdString()).c_str());
        line.exitStatus = 2;
    } else if (parser.isSet(help)) {
        std::fputs(qPrintable(helpText), stdout);
        line.exitStatus = 0;
    } else if (parser.isSet(version)) {
        std::printf("pelvane %s\n", pelvane::Version.data());
        line.exitStatus = 0;
    } else if (!parser.positionalArguments().isEmpty()) {
        line.file = parser.positionalArguments().front().toLatin1().toStdString();
    }
    return line;
}

}  // namespace

int main(int argc, char** argv)
{
    const CommandLine line = ReadCommandLine(argc, argv);
    if (line.exitStatus >= 0)
        return line.exitStatus;
    // Every command takes buffers of a picture's size and frees them again:
    // keep freed memory for the next command, rather than give it back to
    // the system and fault it in anew each time (which costs more than
    // reading, converting and decoding a texture).
    constexpr int KeepFreed = 64 << 20;  // far above any picture's buffers
    ::mallopt(M_TRIM_THRESHOLD, KeepFreed);
    ::mallopt(M_MMAP_THRESHOLD, KeepFreed);
    QApplication application(argc, argv);
    pelvane::InstallTranslations(application);
    pelvane::InstallFontSubstitutes();
    pelvane::QtPrompter prompter;
    pelvane::AppState state;
    state.HistoryFolder = pelvane::HistoryFolderFrom(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
    pelvane::Preferences preferences(pelvane::PreferencesFile(), pelvane::EditedBitmapsFileBeside(state.HistoryFolder));
    // Known before the start folder, which may fail: Make One for Me needs them.
    state.Folders =
        pelvane::DataFoldersFrom(std::getenv("XDG_DATA_HOME"), std::getenv("XDG_DATA_DIRS"), std::getenv("HOME"));
    try {
        pelvane::StartWithTemplate(state, prompter, preferences.File(), pelvane::CurrentFolder(), state.Folders);
    } catch (const pelvane::FailureCode& failure) {
        std::fprintf(stderr, "pelvane: %s\n",
                     pelvane::EscapeControls(pelvane::FailureText(failure).toLocal8Bit().toStdString()).c_str());
        // Without a template: make one, choose one, or go on without.
        pelvane::AnswerMissingTemplate(state, prompter, preferences.File(), failure);
    }
    state.ScratchFolder = pelvane::ScratchFolderFrom(std::getenv("XDG_RUNTIME_DIR"), std::getenv("TMPDIR"));
    state.HistoryLimits = pelvane::HistoryLimitsFrom(preferences.File());
    pelvane::Workspace workspace(state, preferences, prompter);
    pelvane::Form1 form(workspace, prompter);
    form.show();
    if (!line.file.empty())
        form.OpenFile(line.file);
    return application.exec();
}
