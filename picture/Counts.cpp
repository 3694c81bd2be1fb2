/*
 * Groups a count's digits the way the translated texts' language does.
 */
#include "picture/Counts.h"

#include <QCoreApplication>
#include <QLocale>

namespace pelvane {

QString CountText(std::uint64_t n)
{
    // Without a translation the code stays "en", so grouping is English, such as 65,536.
    const QString language =
        QCoreApplication::translate("pelvane::Counts", "en", "the language whose digit grouping counts take");
    return QLocale(language).toString(static_cast<qulonglong>(n));
}

}  // namespace pelvane
