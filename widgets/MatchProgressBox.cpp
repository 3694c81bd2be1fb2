/*
 * Gives a colour match a progress callback. The callback shows a modal progress dialog only once
 * shownAfter has passed since construction, updates it on each call, and reports Cancel back as
 * false. The dialog is owned by this object and lives until it is destroyed.
 */
#include "widgets/MatchProgressBox.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace pelvane {

MatchProgressBox::MatchProgressBox(QWidget* parent, std::chrono::milliseconds shownAfter)
    : parent_(parent), shownAfter_(shownAfter)
{
    started_.start();
}

MatchProgressBox::~MatchProgressBox() = default;

MatchProgress MatchProgressBox::Progress()
{
    // The callback captures this, so it must not be called after the box is destroyed.
    return [this](int done, int total) { return Told(done, total); };
}

bool MatchProgressBox::Told(int done, int total)
{
    if (!box_) {
        // Until then, each call returns true without showing anything or processing events.
        if (started_.elapsed() < shownAfter_.count())
            return true;
        box_ = std::make_unique<QProgressDialog>(
            QCoreApplication::translate("pelvane::MatchProgressBox", "Matching colours…"),
            QCoreApplication::translate("pelvane::MatchProgressBox", "Cancel"), 0, total, parent_);
        box_->setObjectName(QStringLiteral("MatchProgress"));
        box_->setWindowTitle(QCoreApplication::translate("pelvane::MatchProgressBox", "Save as Texture"));
        box_->setWindowModality(Qt::ApplicationModal);
        // The delay is counted here, not by the dialog. With no auto close or reset, the dialog
        // stays up, at its last value, until the box is destroyed.
        box_->setMinimumDuration(0);
        box_->setAutoClose(false);
        box_->setAutoReset(false);
        box_->show();
    }
    box_->setMaximum(total);
    box_->setValue(done);
    // Lets the dialog paint and its Cancel button be pressed while the match runs on this thread.
    QCoreApplication::processEvents();
    return !box_->wasCanceled();
}

}  // namespace pelvane
