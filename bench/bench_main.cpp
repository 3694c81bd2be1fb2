// The benchmarks' start: the program's memory and font set-up, no display
// needed, and settings of their own that are gone again afterwards.
#include <filesystem>
#include <string>
#include <unistd.h>

#include <QApplication>
#include <QSettings>

#include <benchmark/benchmark.h>

#include "core/Memory.h"
#include "widgets/Look.h"

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    pelvane::KeepFreedMemoryForReuse();  // as the program's main does
    QApplication application(argc, argv);
    pelvane::InstallFontSubstitutes();
    // The texture view's remembered place and zoom stay out of the user's settings.
    const std::filesystem::path settings =
        std::filesystem::temp_directory_path() / ("pelvane-bench-settings-" + std::to_string(::getpid()));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(settings.string()));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(settings);
    return 0;
}
