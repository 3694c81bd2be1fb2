// The module that pelvane-convert loads for to-texture, history and
// restore: its picture commands, with the user's settings file.
#include "convert/PictureModule.h"
#include "convert/TextureCommand.h"
#include "picture/Settings.h"

extern "C" __attribute__((visibility("default"))) const pelvane::convert::PictureCommands*
pelvane_convert_picture_commands()
{
    static const pelvane::convert::TextureCommand commands{pelvane::SettingsFile(pelvane::PreferencesFile())};
    return &commands;
}
