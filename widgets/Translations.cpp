#include "widgets/Translations.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace pelvane {

namespace {

// Installs the catalogue `name`_<language>.qm from `folder`, if there is one
// for the locale's languages.
void Install(QCoreApplication& application, const QString& name, const QString& folder)
{
    auto* translator = new QTranslator(&application);
    if (translator->load(QLocale(), name, QStringLiteral("_"), folder))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

}  // namespace

void InstallTranslations(QCoreApplication& application)
{
    Install(application, QStringLiteral("qtbase"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    // Installed last, so looked in first.
    Install(application, QStringLiteral("pelvane"), QStringLiteral(":/translations"));
}

}  // namespace pelvane
