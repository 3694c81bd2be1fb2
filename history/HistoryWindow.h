// The texture history window: the versions kept of the texture on show,
// newest first, each with its time, size and a thumbnail. Restore puts the
// chosen version back; Revert to Opened puts back the bytes the texture had
// when it was opened in this run. Either keeps what it replaces in turn.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QDialog>

#include "core/Bytes.h"
#include "core/History.h"
#include "picture/TextureLoader.h"

class QListWidget;
class QPushButton;

namespace pelvane {

class Prompter;

class HistoryWindow : public QDialog {
    Q_OBJECT
public:
    // `opened` is the texture's bytes when it was opened in this run, or
    // none. `history` must outlive the window.
    HistoryWindow(const TextureHistory& history, TextureLoader loader, std::string texture,
                  std::optional<Bytes> opened, Prompter& prompter, QWidget* parent);

    QListWidget* Versions() const { return lstVersions; }

signals:
    // The texture now holds other bytes: show it anew.
    void restored();

private:
    void Fill();
    void Restore();
    void RevertToOpened();
    // Puts the bytes back as the texture, keeping what they replace.
    void PutBack(const Bytes& bytes);

    const TextureHistory& history_;
    const TextureLoader loader_;
    const std::string texture_;
    const std::optional<Bytes> opened_;
    Prompter& prompter_;
    std::vector<TextureVersion> versions_;
    QListWidget* lstVersions = nullptr;
    QPushButton* cmdRestore = nullptr;
    QPushButton* cmdRevert = nullptr;
};

}  // namespace pelvane
