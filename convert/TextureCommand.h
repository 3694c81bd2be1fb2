// pelvane-convert's picture commands with Qt's picture code: Save as
// Texture for a shell, and the settings file's history limits.
#pragma once

#include "convert/PictureCommands.h"
#include "picture/Settings.h"

namespace pelvane::convert {

class TextureCommand : public PictureCommands {
public:
    // The history's limits come from `settings`.
    explicit TextureCommand(SettingsFile settings) : settings_(std::move(settings)) {}

    Bytes ToTexture(const std::string& input, const std::string& output, const HeaderTemplate& headerTemplate,
                    const TextureOptions& options, std::ostream& err) const override;
    HistoryLimits Limits() const override;

private:
    SettingsFile settings_;
};

}  // namespace pelvane::convert
