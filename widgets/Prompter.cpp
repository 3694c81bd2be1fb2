#include "widgets/Prompter.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace pelvane {

QStringList NameFilters(const QString& filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& pattern : parts[i + 1].split(u';', Qt::SkipEmptyParts)) {
            const QString trimmed = pattern.trimmed();
            if (trimmed == u"*.*") {
                patterns << QStringLiteral("*");
                continue;
            }
            patterns << trimmed;
            if (trimmed.toUpper() != trimmed)
                patterns << trimmed.toUpper();
        }
        filters << parts[i] + u'(' + patterns.join(u' ') + u')';
    }
    return filters;
}

QString WithFilterExtension(const QString& name, const QString& filter, qsizetype index)
{
    const QString pattern = filter.split(u'|').value(2 * index + 1).trimmed();
    if (!pattern.startsWith(QStringLiteral("*.")) || pattern.size() < 3 || pattern.mid(1).contains(u'*'))
        return name;
    const QString extension = pattern.mid(1);
    return name.endsWith(extension, Qt::CaseInsensitive) ? name : name + extension;
}

QString QtPrompter::ChooseFile(QWidget* parent, const FileDialogRequest& request)
{
    QFileDialog dialog(parent, request.title, request.folder);
    dialog.setNameFilters(NameFilters(request.filter));
    // The user sees the descriptions alone, as the filter text gives them.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    if (request.kind == FileDialogRequest::Kind::Open) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
    }
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QString chosen = dialog.selectedFiles().value(0);
    if (request.kind != FileDialogRequest::Kind::Save || request.extension != FileDialogRequest::Extension::FromFilter)
        return chosen;
    // With the filters' details hidden, Qt's own dialog names the chosen
    // filter by its description alone.
    const QString selected = dialog.selectedNameFilter();
    const QStringList filters = NameFilters(request.filter);
    qsizetype index = filters.indexOf(selected);
    for (qsizetype i = 0; index < 0 && i < filters.size(); ++i)
        if (filters[i].startsWith(selected + u' '))
            index = i;
    return WithFilterExtension(chosen, request.filter, index);
}

void QtPrompter::ShowMessage(QWidget* parent, const QString& text, const QString& title)
{
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent);
    box.exec();
}

int QtPrompter::Ask(QWidget* parent, const QString& text, const QString& title, const QStringList& buttons,
                    int defaultButton)
{
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::NoButton, parent);
    QList<QAbstractButton*> added;
    for (const QString& caption : buttons)
        added << box.addButton(caption, caption == buttons.back() ? QMessageBox::RejectRole : QMessageBox::AcceptRole);
    if (defaultButton >= 0 && defaultButton < added.size())
        box.setDefaultButton(qobject_cast<QPushButton*>(added[defaultButton]));
    box.exec();
    return static_cast<int>(added.indexOf(box.clickedButton()));
}

}  // namespace pelvane
