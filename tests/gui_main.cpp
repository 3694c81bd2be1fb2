// The window tests run on Qt's offscreen platform, on a desktop-sized
// screen, unless told otherwise.
#include <QApplication>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "widgets/Look.h"

namespace {

QtMessageHandler defaultHandler = nullptr;

// The offscreen platform says, for every window raised or menu opened, that
// it cannot raise windows or grab the keyboard; that is expected there. So is
// a missing XDG_RUNTIME_DIR where the tests run as root or outside a login.
void QuietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("This plugin does not support"))
        || message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    defaultHandler(type, context, message);
}

}  // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", PELVANE_TEST_PLATFORM);
    // Qt reads QT_QPA_PLATFORM as Latin-1, so the offscreen screen's file
    // would not be found where the checkout's path holds other letters
    // ("ü" in UTF-8): Qt is given the file open, by its descriptor's name,
    // while the application starts.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const QByteArray setting = "configfile=";
    int screenFile = -1;
    if (const qsizetype at = platform.indexOf(setting); at >= 0) {
        const qsizetype from = at + setting.size();
        const qsizetype end = platform.indexOf(':', from);
        const qsizetype length = (end < 0 ? platform.size() : end) - from;
        screenFile = ::open(platform.mid(from, length).constData(), O_RDONLY | O_CLOEXEC);
        const QByteArray byDescriptor = "/proc/self/fd/" + QByteArray::number(screenFile);
        if (screenFile >= 0)
            qputenv("QT_QPA_PLATFORM", QByteArray(platform).replace(from, length, byDescriptor));
    }
    defaultHandler = qInstallMessageHandler(QuietHandler);
    QApplication application(argc, argv);
    // The environment names the file again for a test run again as another
    // user, which is given a copy of it and no descriptor.
    qputenv("QT_QPA_PLATFORM", platform);
    if (screenFile >= 0)
        ::close(screenFile);
    pelvane::InstallFontSubstitutes();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
