// The window tests run on Qt's offscreen platform, on a desktop-sized
// screen, unless told otherwise.
#include <QApplication>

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
    defaultHandler = qInstallMessageHandler(QuietHandler);
    QApplication application(argc, argv);
    pelvane::InstallFontSubstitutes();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
