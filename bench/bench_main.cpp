// The benchmarks' start: the program's memory and font set-up, no display
// needed, and settings of their own that are gone again afterwards.
#include <filesystem>
#include <string>
#include <malloc.h>
#include <unistd.h>

#include <QApplication>
#include <QSettings>

#include <benchmark/benchmark.h>

#include "widgets/Look.h"

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // As the program's main keeps freed memory.
    ::mallopt(M_TRIM_THRESHOLD, 64 << 20);
    ::mallopt(M_MMAP_THRESHOLD, 64 << 20);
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
