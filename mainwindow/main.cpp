// Starts the program: the shared record, the main window, or a report of
// why it cannot start.
#include <cstdio>
#include <cstdlib>

#include <QApplication>

#include "core/AppState.h"
#include "core/FailureCode.h"
#include "mainwindow/Failures.h"
#include "mainwindow/Form1.h"
#include "mainwindow/Look.h"
#include "mainwindow/Prompter.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    pelvane::InstallFontSubstitutes();
    pelvane::QtPrompter prompter;
    pelvane::AppState state;
    try {
        pelvane::StartUp(state, pelvane::CurrentFolder(),
                         pelvane::DataFoldersFrom(std::getenv("XDG_DATA_HOME"), std::getenv("XDG_DATA_DIRS"),
                                                  std::getenv("HOME")));
    } catch (const pelvane::FailureCode& failure) {
        std::fprintf(stderr, "pelvane: %s\n", pelvane::FailureText(failure).toLocal8Bit().constData());
        pelvane::ReportFailure(prompter, nullptr, failure);
        return 1;
    }
    pelvane::Form1 form(state, prompter);
    form.show();
    return application.exec();
}
