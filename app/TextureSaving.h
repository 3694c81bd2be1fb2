// Save as Texture from the windows: the picture-layer rules, the question
// asked through the Prompter (or answered by an edit's kept answer), and
// the texture written with its old bytes kept in the history first.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QString>

#include "core/Bytes.h"
#include "core/History.h"
#include "picture/SaveAsTexture.h"

class QWidget;

namespace pelvane {

class Prompter;

// Writes the texture of `image` to `target` by Save as Texture's rules,
// asking only when they must. `kept`, when given, is an edit's answer to
// use where the question offers it, and keeps the answer given; a bitmap
// whose pixels are not all in its file is then left alone without a
// question, as a save still being written. Gives the texture written and
// what the user is to be told of it, or nothing when nothing was written.
// `headerTemplate` is the one the picture is to be taken by: the one in
// use, or the one an edit in the paint program started with. The texture's
// old bytes are kept in `history` first.
struct SavedTexture {
    Bytes texture;  // the bytes written
    QString notes;  // what the user is to be told of them, or empty
};
// `title` is the question's and messages' title, "Save as Texture" when
// empty; `decoded` the image decoded already, which is not decoded again;
// `asking` is told just before the question is shown.
std::optional<SavedTexture> SaveTextureAsked(QWidget* parent, Prompter& prompter, const TextureHistory& history,
                                             const HeaderTemplate& headerTemplate, const std::string& target,
                                             const Bytes& image, std::optional<TextureAnswer>* kept,
                                             const QString& title = {}, const DecodedPicture* decoded = nullptr,
                                             const std::function<void()>& asking = {});

}  // namespace pelvane
