// Save as Texture's question when colours are missing, with a preview: the
// picture as painted and as each answer would make it, one at a time by
// its tab, zoomed to fit or from 1x to 16x, the pixels whose colour the
// palette lacks marked on request. The textures are made on another
// thread while the box is open, the default answer's first, and are the
// very ones the answer chosen writes. The box shows at once, and each
// texture as soon as it is made.
#pragma once

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <QDialog>
#include <QImage>

#include "picture/SaveAsTexture.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QScrollArea;
class QTabBar;
class QTimer;

namespace pelvane {

class PixelCanvas;

// An answer's button caption: "Match colours", "Save at 128 × 128", ...
QString TextureAnswerCaption(const TextureQuestion& question, TextureAnswer answer);

class TextureQuestionBox : public QDialog {
    Q_OBJECT
public:
    // The zooms offered besides Fit.

    // `question` must carry its preview.
    TextureQuestionBox(const TextureQuestion& question, const QString& title, QWidget* parent);
    ~TextureQuestionBox() override;

    // The answer given; Cancel when the box was closed without one.
    TextureAnswer Answer() const { return answer_; }
    // What the preview shows: Cancel for the picture as painted, else the
    // answer whose texture it is.
    TextureAnswer Shown() const;
    void Show(TextureAnswer shown);
    // False while the texture on show is still being made, and until the
    // box shows it once made.
    bool ShownIsReady() const;
    // How often the box looks whether the texture on show is made.
    static constexpr int LookEvery = 20;  // milliseconds
    PixelCanvas* Canvas() const { return canvas_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The texture on show is made.
    bool Ready() const;
    void UpdatePicture();
    void UpdateScale();

    std::shared_ptr<TexturePreview> preview_;
    std::vector<TextureAnswer> tabs_;  // Cancel for the picture as painted
    TextureAnswer answer_ = TextureAnswer::Cancel;
    QImage painted_;  // in 32 bits

    QTabBar* tabBar_;
    QComboBox* zoom_;
    QCheckBox* markLacking_;
    QLabel* working_;
    QScrollArea* scroller_;
    PixelCanvas* canvas_;

    bool shownReady_ = false;  // as last shown
    QTimer* look_;
    // Tells the thread making the textures that nobody waits for more: it
    // stops the one it is making at once and ends, and the box's end waits
    // for that. The answer chosen makes its texture anew if it was cut
    // short, the same bytes as the preview would have shown.
    std::shared_ptr<std::atomic<bool>> stop_ = std::make_shared<std::atomic<bool>>(false);
    std::thread maker_;
};

}  // namespace pelvane
