// The windows' texts in the user's language. The texts are written in
// English, which needs no catalogue; a German locale (LANG=de_DE.UTF-8,
// LC_ALL or LC_MESSAGES) loads the German one, built into the program.
#pragma once

#include <QCoreApplication>
#include <QString>

namespace pelvane {

// Loads the program's catalogue for the language QLocale() names, and Qt's
// own (qtbase_*, from Qt's translations folder, where installed) for its
// standard dialogs. Called once the application exists, before any window.
void InstallTranslations(QCoreApplication& application);

// A text kept in a constant: constants are made before the catalogue is
// loaded, so the text is translated each time it is used.
struct LaterText {
    const char* context;
    const char* source;

    operator QString() const { return QCoreApplication::translate(context, source); }
    friend QString operator+(const LaterText& a, const LaterText& b) { return QString(a) + QString(b); }
};

}  // namespace pelvane

// lupdate reads PELVANE_LATER as QT_TRANSLATE_NOOP (-tr-function-alias).
#define PELVANE_LATER(context, source) (::pelvane::LaterText{context, source})
