#pragma once

#include "ui/Prompts.h"

#include <QString>

#include <string>

class QWidget;

namespace quorvane::ui {

class ResultsListModel;

// Puts bytes on the clipboard as text/plain, unchanged.
void PutOnClipboard(const std::string& bytes);

// "Copy All Links...": the whole list as text on the clipboard.
void CopyAllLinks(const ResultsListModel& results);

// "Copy Selected URL...": the text of row `row` on the clipboard; false when `row` is no row, and
// the clipboard is then left alone.
bool CopySelectedRow(const ResultsListModel& results, int row);

// The path to write for a chosen name: ".txt" (".csv" for CSV) is added when the file name has no
// extension.
QString WithExtension(const QString& path, ListFormat format);

// The whole list in a format: the text that Copy All Links puts on the clipboard, or CSV.
std::string ListBytes(const ResultsListModel& results, ListFormat format);

// Writes the bytes to `path` atomically: the file holds either its old contents or all of the new
// ones. On failure `errorText` says why.
[[nodiscard]] bool WriteFileAtomically(const QString& path, const std::string& bytes, QString& errorText);

// "Save All Links to File...": asks for a file name and format and writes the whole list. A failure
// is reported in a message box naming the file and the reason, and returns false; a cancelled
// dialog returns true. The process's current directory is the same afterwards.
bool SaveListToFile(const ResultsListModel& results, Prompts& prompts, QWidget* parent);

} // namespace quorvane::ui
