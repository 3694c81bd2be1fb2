// The header template in use: the one the usual lookup finds at start
// (StartUp), or one the user chose in Tools, Header Template… or at a
// start without any, kept between runs in the settings file. The choosing
// itself, shared by the start and the Header Template dialog.
#pragma once

#include <optional>
#include <string>

#include <QString>

#include "core/AppState.h"
#include "core/FailureCode.h"
#include "core/HeaderTemplate.h"
#include "core/TemplateMaker.h"
#include "core/TemplateFiles.h"

class QWidget;

namespace pelvane {

class Prompter;
class SettingsFile;

// The header template chosen in Tools, Header Template… (or at a start
// without any), kept as [Template] Chosen=: its whole path, or empty when
// none is chosen and the usual lookup's is used.
std::string ChosenTemplate(const SettingsFile& settings);
// Keeps `place` as the chosen template; empty forgets the choice.
void KeepChosenTemplate(const SettingsFile& settings, const std::string& place);

// The place of the template the usual lookup finds for the run's folders;
// empty when it finds none, or one it cannot read.
std::string UsualTemplatePlace(const AppState& state);
// This folder's template (the start folder's) and the user's own (in the
// data folder, where Install for Me puts it); empty where there is none.
std::string FolderTemplatePlace(const AppState& state);
std::string UserTemplatePlace(const AppState& state);

// The run's template at start: the one chosen earlier when it can still be
// used (and, when it is another user's file, the user says so through
// `prompter`, as MayUseTemplate asks), else the usual lookup's (StartUp,
// which throws when there is none).
void StartWithTemplate(AppState& state, Prompter& prompter, const SettingsFile& settings,
                       const std::string& startFolder, const DataFolders& folders);

// Puts `chosen` in use for the rest of the run, and keeps it as the choice
// for the runs after; one the usual lookup finds anyway forgets the choice,
// so that the usual lookup rules again.
void UseTemplate(AppState& state, const SettingsFile& settings, HeaderTemplate chosen);

// What the status strip says of the template in use: that it is not the
// usual lookup's, that the one chosen earlier cannot be used, or what is
// wrong with it; empty when nothing needs saying.
QString TemplateStatus(const AppState& state, const SettingsFile& settings);

// Whether the template file at `place`, which the user chose, may be used:
// another user's file (looked at as the edit's bitmap is, LookAtFile),
// whose owner could put his palette into every bitmap made with it, only
// when the user says so, asked naming the owner; Enter does not use it.
bool MayUseTemplate(Prompter& prompter, QWidget* parent, const std::string& place);

// A template file chosen in a file dialog that starts in `folder`, checked
// by UsableTemplateAt and MayUseTemplate; a refusal is shown and gives
// none, as a cancel or a No does.
std::optional<HeaderTemplate> ChooseTemplateFile(Prompter& prompter, QWidget* parent, const std::string& folder);

// Writes `header` as the user's own template (InstallTemplate), asking
// first where another file's bytes would be written over, as
// pelvane-header --install wants --overwrite there (WhatWouldBeWrittenOver);
// Enter keeps that file. Gives the
// place written, or none when the user kept the other file. Throws
// FailureCode when it cannot be written.
std::optional<std::string> InstallForUser(const AppState& state, Prompter& prompter, QWidget* parent,
                                          const Bytes& header);

// Make from a Bitmap's Palette: a template with `palette` at the size of
// the template in use, so that only the palette changes (256 x 256 without
// a usable one); and where it proposes to save it, a new name in the
// user's data folder (the start folder without one) after the bitmap
// `bitmap`, never a template that is there already.
Bytes TemplateWithPalette(const AppState& state, const TemplatePalette& palette);
std::string NewTemplatePlace(const AppState& state, const std::string& bitmap);

// At a start without any usable template (`why`, which the box shows
// first): offers to make one with our palette for the user, to choose a
// file, or to go on without one (the template then is Missing, and every
// command that needs it says `why`). A choice goes into `state` and the
// settings as UseTemplate puts it.
void AnswerMissingTemplate(AppState& state, Prompter& prompter, const SettingsFile& settings, const FailureCode& why);

}  // namespace pelvane
