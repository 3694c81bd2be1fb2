// The module that pelvane-convert loads for to-texture, history and
// restore: its picture commands, with the user's settings file.
#include <iostream>

#include "convert/PictureModule.h"
#include "convert/TextureCommand.h"
#include "core/Text.h"
#include "picture/Settings.h"

extern "C" __attribute__((visibility("default"))) const pelvane::convert::PictureCommands*
pelvane_convert_picture_commands()
{
    // A settings file that is no regular file of a sensible size is not
    // read, and said once.
    static const pelvane::convert::TextureCommand commands = [] {
        pelvane::SettingsFile settings(pelvane::PreferencesFile());
        if (const QString problem = settings.Problem(); !problem.isEmpty())
            std::cerr << "pelvane-convert: " << pelvane::EscapeControls(problem.toStdString()) << "\n";
        return pelvane::convert::TextureCommand(std::move(settings));
    }();
    return &commands;
}
