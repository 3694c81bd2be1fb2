#include "widgets/Prompter.h"

#include <algorithm>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

#include "widgets/TextureQuestionBox.h"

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

namespace {

// The first pattern of each entry of a "description |pattern|..." filter.
QStringList Patterns(const QString& filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList patterns;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        patterns << parts[i + 1].split(u';').front().trimmed();
    return patterns;
}

// The entry a save dialog shows first: the first whose pattern names the
// proposed file's extension, else the first entry.
int FittingFilter(const QString& filter, const QString& fileName)
{
    const QStringList patterns = Patterns(filter);
    for (int i = 0; i < patterns.size(); ++i)
        if (!DefaultSuffix(filter, i).isEmpty() && QDir::match(patterns[i], fileName))
            return i;
    return 0;
}

}  // namespace

QString DefaultSuffix(const QString& filter, int index)
{
    const QString pattern = Patterns(filter).value(index);
    if (!pattern.startsWith(QLatin1String("*.")))
        return {};
    const QString suffix = pattern.mid(2);
    if (suffix.isEmpty() || suffix.contains(u'*') || suffix.contains(u'?') || suffix.contains(u'['))
        return {};
    return suffix;
}

QString WithFilterExtension(const QString& name, const QString& filter, qsizetype index)
{
    const QString suffix = DefaultSuffix(filter, static_cast<int>(index));
    if (suffix.isEmpty())
        return name;
    // An extension typed from the list says which kind the user means,
    // whichever filter happens to be shown.
    for (int i = 0; i < Patterns(filter).size(); ++i) {
        const QString typed = DefaultSuffix(filter, i);
        if (!typed.isEmpty() && name.endsWith(u'.' + typed, Qt::CaseInsensitive))
            return name;
    }
    return name + u'.' + suffix;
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
        // Chosen before the name is set: choosing a filter in a save dialog
        // changes the name's extension to the filter's.
        const QStringList filters = dialog.nameFilters();
        const int fitting = FittingFilter(request.filter, request.fileName);
        dialog.selectNameFilter(filters.value(fitting));
        dialog.setDefaultSuffix(DefaultSuffix(request.filter, fitting));
        // The filter chosen is announced as the user sees it: its
        // description alone.
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                         [&dialog, &request, filters](const QString& chosen) {
                             int index = 0;
                             while (index < filters.size() && !filters[index].startsWith(chosen))
                                 ++index;
                             dialog.setDefaultSuffix(DefaultSuffix(request.filter, index));
                         });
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

TextureAnswer QtPrompter::AskTexture(QWidget* parent, const TextureQuestion& question, const QString& title)
{
    if (question.preview) {
        TextureQuestionBox box(question, title, parent);
        box.exec();
        return box.Answer();
    }
    // Cancel is the last button, which Escape presses, wherever the
    // question puts it; the question's first answer is the default.
    std::vector<TextureAnswer> shown = question.answers;
    std::stable_partition(shown.begin(), shown.end(), [](TextureAnswer a) { return a != TextureAnswer::Cancel; });
    QStringList buttons;
    for (const TextureAnswer answer : shown)
        buttons << TextureAnswerCaption(question, answer);
    const auto first = std::find(shown.begin(), shown.end(), question.answers.front());
    const int chosen = Ask(parent, QString::fromStdString(question.text), title, buttons,
                           static_cast<int>(first - shown.begin()));
    return chosen < 0 ? TextureAnswer::Cancel : shown.at(static_cast<std::size_t>(chosen));
}

std::optional<QString> QtPrompter::AskText(QWidget* parent, const QString& title, const QString& label,
                                           const QString& text)
{
    QInputDialog box(parent);
    box.setWindowTitle(title);
    box.setLabelText(label);
    box.setTextValue(text);
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    return box.textValue();
}

}  // namespace pelvane
