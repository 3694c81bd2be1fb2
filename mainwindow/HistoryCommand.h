// Tools, Texture History…: the history window for the texture on show, and
// the bytes each texture had when it was first opened in this run, which
// Revert to Opened puts back.
#pragma once

#include <map>
#include <string>

#include <QObject>
#include <QPointer>

#include "core/AppState.h"
#include "core/Bytes.h"
#include "core/History.h"
#include "history/HistoryWindow.h"
#include "picture/TextureLoader.h"

class QWidget;

namespace pelvane {

class Document;
class Prompter;

class HistoryCommand : public QObject {
    Q_OBJECT
public:
    HistoryCommand(const AppState& state, const TextureLoader& loader, Prompter& prompter, QWidget* window);

    // Remembers a texture's bytes as read, the first time it is opened.
    void Opened(const Document& document);
    // Shows the versions kept of the document's texture.
    void Show(const Document& document);
    HistoryWindow* Window() const { return window_; }

signals:
    // The texture now holds other bytes: open it anew.
    void restored(const std::string& texture);

private:
    const TextureHistory history_;
    const TextureLoader& loader_;
    Prompter& prompter_;
    QWidget* parentWindow_;
    std::map<std::string, Bytes> opened_;
    QPointer<HistoryWindow> window_;
};

}  // namespace pelvane
