#include "about/Form2.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QAction>
#include <QLabel>
#include <QPushButton>

#include "core/Version.h"
#include "widgets/Look.h"
#include "widgets/Twips.h"

namespace pelvane {

namespace {

QLabel* AddLabel(QWidget* parent, const QString& name, const QRect& place, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(place);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

void SetTextColour(QLabel* label, const QColor& colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

}  // namespace

QString ContactLine(const QString& programFolder)
{
    const QString documents = QDir::cleanPath(programFolder + QStringLiteral("/../share/doc/pelvane"));
    if (QFileInfo::exists(documents + QStringLiteral("/README.md")))
        return QStringLiteral("README.md: ") + documents;
    return QCoreApplication::translate("pelvane::Form2", "Questions and bug reports: see README.md");
}

Form2::Form2(QWidget* main)
    : QWidget(main, FixedWindowFlags(Qt::Dialog))
{
    setAttribute(Qt::WA_DeleteOnClose);
    MakeFixedWindow(this, QStringLiteral("Form2"), tr("About..."), TwipRect(6000, 6195, 5730, 2625));
    // The classic grey window colour, on which the white notice line and the
    // grey shadow of the title read as designed.
    QPalette windowPalette = palette();
    windowPalette.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(windowPalette);
    setAutoFillBackground(true);

    // Made from back to front: a later widget is drawn over an earlier one.
    const QString title = tr("FS98 Pelvane %1").arg(Version.data());
    const QFont titleFont = MakeFont(QStringLiteral("Times New Roman"), 24, true, true);

    // The two Label1 form a control array (index 0 and 1): the title and its shadow.
    QLabel* shadow = AddLabel(this, QStringLiteral("Label1"), TwipRect(120, 120, 5655, 495), title);
    shadow->setProperty("index", 0);
    shadow->setFont(titleFont);
    SetTextColour(shadow, QColor(96, 96, 96));
    shadow->setAutoFillBackground(true);  // opaque, in the window's colour

    QLabel* description = AddLabel(
        this, QStringLiteral("Label2"), TwipRect(120, 1320, 5535, 615),
        tr("A simple converter for Win95, supports long filenames, and uses standard file dialogs "
                       "for file selections. Basic bitmap editing functions will  soon be added. "));
    description->setWordWrap(true);

    QLabel* titleLabel = AddLabel(this, QStringLiteral("Label1"), TwipRect(75, 90, 5655, 495), title);
    titleLabel->setProperty("index", 1);
    titleLabel->setFont(titleFont);
    SetTextColour(titleLabel, QColor(128, 0, 0));
    titleLabel->setAttribute(Qt::WA_TranslucentBackground);  // the shadow shows through

    QLabel* notice = AddLabel(this, QStringLiteral("Label3"), TwipRect(120, 645, 3660, 330),
                              tr("Notices: see README.md"));
    notice->setFont(MakeFont(QStringLiteral("MS Sans Serif"), 12, true));
    SetTextColour(notice, QColor(255, 255, 255));

    QLabel* contact = AddLabel(this, QStringLiteral("Label4"), TwipRect(120, 2160, 4335, 375),
                               ContactLine(QCoreApplication::applicationDirPath()));
    contact->setFont(MakeFont(QStringLiteral("MS Sans Serif"), 9.75, true));

    auto* exit = new QPushButton(tr("Exit"), this);
    exit->setObjectName(QStringLiteral("Command1"));
    exit->setGeometry(TwipRect(4800, 2160, 855, 375));
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    // The box answers the keys a dialog does: Space presses the button,
    // which has the focus; Enter presses it from anywhere; Escape closes.
    exit->setFocus();
    auto* press = new QAction(this);
    press->setObjectName(QStringLiteral("PressExit"));
    press->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    addAction(press);
    connect(press, &QAction::triggered, exit, &QPushButton::click);
    CloseOnEscape(this);
}

}  // namespace pelvane

#include "moc_Form2.cpp"
