/*
 * Keeps the bytes each texture had when first opened in this run, passed through BitmapToTexture
 * and keyed by path, and opens a history window for a document on request. Opened must run before
 * Show for those first-read bytes to reach the window. Show closes any window already open, and
 * the window's restored signal is passed on with the document's path.
 */
#include "mainwindow/HistoryCommand.h"

#include <optional>

#include "core/Conversions.h"
#include "history/HistoryWindow.h"
#include "picture/Document.h"

namespace pelvane {

HistoryCommand::HistoryCommand(const AppState& state, const TextureLoader& loader, Prompter& prompter,
                               QWidget* window)
    : QObject(window), history_(TextureHistoryOf(state)), loader_(loader), prompter_(prompter), parentWindow_(window)
{
}

void HistoryCommand::Opened(const Document& document)
{
    // emplace leaves an entry already there untouched, so only a path's first opening is kept.
    if (document.TextureAsRead())
        opened_.emplace(document.Path(), BitmapToTexture(document.Image()));
}

void HistoryCommand::Show(const Document& document)
{
    if (window_)
        window_->close();
    const auto opened = opened_.find(document.Path());
    window_ = new HistoryWindow(history_, loader_, document.Path(),
                                opened == opened_.end() ? std::nullopt : std::optional<Bytes>(opened->second),
                                prompter_, parentWindow_);
    connect(window_, &HistoryWindow::restored, this, [this, path = document.Path()] { emit restored(path); });
    window_->show();
}

}  // namespace pelvane

#include "moc_HistoryCommand.cpp"
