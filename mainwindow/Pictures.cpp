/*
 * Implements PictureBox and the helpers that decode picture bytes into one. ShowBytes writes the
 * bytes to a scratch file in the work folder and decodes it through LoadPictureFile. It then runs
 * the optional callback and deletes the scratch file. ShowBuffer does the same for the shared
 * image buffer. A picture that cannot be decoded is reported as a FailureCode with NotAPicture.
 * ToPath and FromPath convert between QString and the platform's 8-bit file names.
 */
#include "Pictures.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>

#include "Conversions.h"
#include "FailureCode.h"
#include "PictureBox.h"

namespace pelvane {

PictureBox::PictureBox(const QString& name, Sizing sizing, QWidget* parent)
    : QFrame(parent), sizing_(sizing)
{
    setObjectName(name);
}

void PictureBox::SetPicture(const QImage& picture)
{
    picture_ = picture;
    // In OwnSize the box grows by its frame on each side: a 100×50 picture with a 1-pixel frame
    // gives a 102×52 box.
    if (sizing_ == Sizing::OwnSize)
        resize(picture.size() + QSize(2 * frameWidth(), 2 * frameWidth()));
    update();
}

void PictureBox::Clear()
{
    picture_ = QImage();
    update();
}

void PictureBox::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (picture_.isNull())
        return;
    QPainter painter(this);
    if (sizing_ == Sizing::Stretch) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(contentsRect(), picture_);
    } else {
        painter.drawImage(contentsRect().topLeft(), picture_);
    }
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    // A release counts as a click only while the cursor is still inside the box, so a press
    // dragged off it emits nothing.
    if (rect().contains(event->position().toPoint()))
        emit clicked();
}

void PictureBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    QFrame::mouseDoubleClickEvent(event);
    emit doubleClicked();
}

void LoadPictureFile(const std::string& path, PictureBox* box)
{
    const Bytes bytes = ReadWholeFile(path);
    // fromRawData wraps the bytes without copying them, so bytes must stay alive while the reader
    // reads them.
    const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<qsizetype>(bytes.size()));
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    // The reader refuses headers that claim more pixels than its allocation
    // limit before it allocates anything.
    QImageReader reader(&buffer);
    const QImage image = reader.read();
    if (image.isNull())
        throw FailureCode(NotAPicture, "\"" + path + "\" cannot be decoded as a picture: "
                                           + reader.errorString().toStdString());
    box->SetPicture(image);
}

void ShowBytes(const Bytes& bitmap, PictureBox* box, const std::function<void()>& afterDecode)
{
    const std::string scratch = App.WorkFolder + std::string(ScratchName);
    WriteOver(scratch, bitmap);
    try {
        LoadPictureFile(scratch, box);
    } catch (...) {
        try {
            RemoveFile(scratch);
        } catch (const FailureCode&) {
            // The decode's failure is the one to report; Quit retries this.
        }
        throw;
    }
    if (afterDecode)
        afterDecode();
    DeleteFile(scratch);
}

void ShowBuffer(PictureBox* box, const std::function<void()>& afterDecode)
{
    ShowBytes(App.ImageBuffer, box, afterDecode);
}

QString FailureText(int number, const std::string& description)
{
    return QStringLiteral("Error %1: %2").arg(number).arg(QString::fromStdString(description));
}

std::string ToPath(const QString& name)
{
    return QFile::encodeName(name).toStdString();
}

QString FromPath(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

}  // namespace pelvane
