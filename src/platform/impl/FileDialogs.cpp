// The file open dialog.
//
// Copies of the original: a title, a filter list of "description|patterns"
// pairs (several patterns separated by ";") shown by description, the filter
// that FilterIndex names preselected and read back after the choice, an
// initial folder, one or several existing files chosen. "*.*" means every
// file, as it does there, although a name here need not hold a dot.
//
// Left out: the read-only check box, the file name typed in beforehand
// (FileName does not preselect a file), custom templates and hooks.
#include <QFileDialog>

#include "DialogHost.h"
#include "Dialogs.h"
#include "QtDialogs.h"
#include "QtText.h"

namespace {

// Qt's name filters for a VCL filter text, in the same order. Each reads
// "description (patterns)"; the dialog shows only the description.
QStringList NameFilters(const std::string& filter) {
  QStringList parts = qs(filter).split('|');
  QStringList filters;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns;
    for (QString pattern : parts[i + 1].split(';', Qt::SkipEmptyParts)) {
      pattern = pattern.trimmed();
      if (pattern == "*.*") pattern = "*";
      if (!pattern.isEmpty()) patterns << pattern;
    }
    if (patterns.isEmpty()) patterns << "*";
    QString description = parts[i].trimmed();
    if (description.isEmpty()) description = patterns.join(' ');
    filters << description + " (" + patterns.join(' ') + ")";
  }
  return filters;
}

// Puts up the dialog with its fields; a chosen filter goes back into its
// FilterIndex.
dialogs::DialogAnswer ShowOpenDialog(TOpenDialog& d) {
  QFileDialog dialog(dialogs::DialogParent(), d.Title.empty() ? QString::fromUtf8("開く") : qs(d.Title));
  dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(d.Options.count(ofAllowMultiSelect) ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  QStringList filters = NameFilters(d.Filter);
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    if (d.FilterIndex >= 1 && d.FilterIndex <= filters.size()) dialog.selectNameFilter(filters[d.FilterIndex - 1]);
  }
  if (!d.InitialDir.empty()) dialog.setDirectory(qs(d.InitialDir));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return dialogs::DialogAnswer::Cancel();

  std::vector<std::string> files;
  for (const QString& file : dialog.selectedFiles()) files.push_back(FileSystemPath(file));
  // With the details hidden, Qt names the chosen filter by what it shows.
  QString chosen = dialog.selectedNameFilter();
  for (int i = 0; i < filters.size(); ++i) {
    if (filters[i] == chosen || filters[i].startsWith(chosen + " (")) {
      d.FilterIndex = i + 1;
      break;
    }
  }
  return dialogs::DialogAnswer::Chosen(std::move(files));
}

}  // namespace

bool TOpenDialog::Execute() {
  const dialogs::DialogAnswer answer = dialogs::Host().Run({"opendialog", Title, Filter, InitialDir},
                                                           dialogs::Answer::Needed,
                                                           [&] { return ShowOpenDialog(*this); });
  if (!answer.ok || answer.files.empty()) return false;
  FileName = answer.files.front();
  files_.Clear();
  for (const std::string& file : answer.files) files_.Add(file);
  return true;
}

