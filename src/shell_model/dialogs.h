// The behaviour of the three small forms: the output folder dialog, the filename-shortening
// dialog and the merged set's name.
#pragma once

#include <string>
#include <string_view>

#include "shell_model/form_view.h"

namespace quarvel::shell {

class SettingsFile;

// The hand-off value meaning "keep the input file's name".
inline constexpr char kNoChange[] = "NoChange";

// The folder itself when it exists, else its nearest existing parent; absolute, without a
// trailing separator (but for a root). Empty when nothing of it exists.
std::string NearestExistingFolder(const std::string& path);

// A path as the user's system writes it: backslashes on Windows.
std::string NativeSeparators(std::string path);

// The output folder dialog. The folder that counts is the one highlighted in the toolkit's
// folder list (one click, or opened), handed to the buttons' handlers.
class OutputDirModel {
 public:
  OutputDirModel(FormView& dialog, FormView& main, const SettingsFile& settings)
      : dialog_(dialog), main_(main), settings_(settings) {}

  // The folder to open when the dialog shows: the main window's output folder, or its
  // nearest existing parent. Without one the list stays at shownFolder, the folder it shows
  // already; a list that shows none yet (the first showing) opens at documentsFolder, where
  // users keep their work, not where the program lies. Empty to leave the list as it is.
  std::string FolderToOpen(const std::string& shownFolder,
                           const std::string& documentsFolder) const;
  // chosenFolder is the folder highlighted in the list, the one a user sees chosen.
  void OkClick(const std::string& chosenFolder);
  void DefaultClick(const std::string& chosenFolder);

 private:
  FormView& dialog_;
  FormView& main_;
  const SettingsFile& settings_;
};

// Why a typed short name cannot be used; empty when it can. A typed name is only ever a name:
// it must not lead the output files out of the output folder, nor make their creation fail
// half-way through a run.
std::string ShortNameRefusal(std::string_view name);

// The filename-shortening dialog; its answer goes back through the main window's
// LabelNewFilename: kNoChange, or the new name followed by ".gml".
class FixFilenameModel {
 public:
  FixFilenameModel(FormView& dialog, FormView& main) : dialog_(dialog), main_(main) {}

  void UseNewFilenameClick();
  void DontChangeClick() { dialog_.CloseForm(false); }

 private:
  FormView& dialog_;
  FormView& main_;
};

// The merged set's name, refused by the same rules as on the command line.
class MergeNameModel {
 public:
  explicit MergeNameModel(FormView& dialog) : dialog_(dialog) {}

  void OkClick();
  void CancelClick() { dialog_.CloseForm(false); }

 private:
  FormView& dialog_;
};

}  // namespace quarvel::shell
