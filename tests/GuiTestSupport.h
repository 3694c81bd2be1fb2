// What the window tests share: a Prompter that answers file dialogs from a
// list and collects message boxes, a started main window in a temporary
// work folder, and menu choices made with the mouse.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include "AppState.h"
#include "Form1.h"
#include "Prompter.h"
#include "TempFolder.h"

namespace pelvane::testing {

struct Message {
    QString text;
    QString title;
};

class FakePrompter : public Prompter {
public:
    // The names the next file dialogs give, in order; "" is a cancel.
    void Answer(std::initializer_list<std::string> names);
    QString ChooseFile(QWidget* parent, const FileDialogRequest& request) override;
    void ShowMessage(QWidget* parent, const QString& text, const QString& title) override;

    std::vector<std::string> answers;
    std::vector<FileDialogRequest> requests;
    std::vector<Message> messages;
};

// The header template the tests use: 256 x 256 pixels, our own palette.
Bytes TestHeader();
// A 256 x 256 texture whose pixels count up from `first`.
Bytes TestTexture(unsigned char first = 0);

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Clicks the menu, then the item, with the mouse. False when the item
    // could not be chosen (it is disabled).
    bool Choose(const char* actionName);
    QAction* Action(const char* actionName) const;
    bool SavesEnabled() const;
    std::string ScratchPath() const { return App.WorkFolder + std::string(ScratchName); }
    // Writes a file in the work folder and gives its path.
    std::string Put(const std::string& name, const Bytes& bytes);

    TempFolder folder;
    FakePrompter prompter;
    std::unique_ptr<Form1> form;

private:
    std::string oldFolder_;
};

}  // namespace pelvane::testing
