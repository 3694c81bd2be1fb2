// Starts the program: the main window, or a report of why it cannot start.
#include <cstdio>
#include <memory>

#include <QApplication>

#include "FailureCode.h"
#include "Form1.h"
#include "Pictures.h"
#include "Prompter.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    pelvane::QtPrompter prompter;
    std::unique_ptr<pelvane::Form1> form;
    try {
        form = std::make_unique<pelvane::Form1>(prompter);
    } catch (const pelvane::FailureCode& failure) {
        const QString text = pelvane::FailureText(failure.Number, failure.Description);
        std::fprintf(stderr, "pelvane: %s\n", text.toLocal8Bit().constData());
        prompter.ShowMessage(nullptr, text, QStringLiteral("I/O Error"));
        return 1;
    }
    form->show();
    return application.exec();
}
