/*
 * Decides what the clicks in the three small dialogs do, reaching widgets only by name through
 * FormView. A refused name shows a box and leaves its form open with the focus back in the edit
 * box. The output folder and short name are written to the main window before the dialog closes,
 * so they are there when the caller goes on.
 */
#include "shell_model/dialogs.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/output_paths.h"
#include "input/native_path.h"
#include "merge/merge_run.h"
#include "shell_model/settings_file.h"

namespace quarvel::shell {

std::string NearestExistingFolder(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ignored;
  // On failure absolute() gives an empty path, which the loop below turns into an empty answer.
  fs::path folder = fs::absolute(PathOf(path), ignored).lexically_normal();
  // "a/b/" names the folder b, as "a/b" does.
  if (!folder.has_filename() && folder != folder.root_path()) folder = folder.parent_path();
  // With only "/data" present, "/data/maps/new" steps to "/data/maps" and then to "/data", which
  // is returned.
  while (!fs::is_directory(folder, ignored)) {
    const fs::path parent = folder.parent_path();
    // A root is its own parent; without this test a missing drive would loop for ever.
    if (parent == folder || parent.empty()) return {};
    folder = parent;
  }
  return Utf8Of(folder);
}

std::string NativeSeparators(std::string path) {
#ifdef _WIN32
  std::replace(path.begin(), path.end(), '/', '\\');
#endif
  return path;
}

std::string OutputDirModel::FolderToOpen(const std::string& shownFolder,
                                         const std::string& documentsFolder) const {
  const std::string wanted = main_.Text("EditOutputDirectory");
  // When nothing of the wanted folder exists this gives an empty answer; documentsFolder is not
  // tried instead.
  if (!wanted.empty()) return NearestExistingFolder(wanted);
  if (!shownFolder.empty() || documentsFolder.empty()) return {};
  return NearestExistingFolder(documentsFolder);
}

void OutputDirModel::OkClick(const std::string& chosenFolder) {
  main_.SetText("EditOutputDirectory", chosenFolder);
  dialog_.CloseForm(true);
}

void OutputDirModel::DefaultClick(const std::string& chosenFolder) {
  main_.SetText("EditOutputDirectory", chosenFolder);
  // A failed write only warns: the folder is already set in the main window and the form still
  // closes as accepted.
  if (!settings_.WriteDefaultPath(chosenFolder)) {
    dialog_.ShowBox(BoxKind::Warning,
                    "The default directory could not be stored in the settings file " +
                        NativeSeparators(settings_.Path()) + ".");
  }
  dialog_.CloseForm(true);
}

std::string ShortNameRefusal(std::string_view name) {
  switch (FaultOfName(name)) {
    case NameFault::None:
      break;
    case NameFault::Empty:
      return "Please enter a new filename.";
    case NameFault::PathSeparator:
      return "The new filename cannot contain \"/\" or \"\\\": the files are always created "
             "in the output directory.";
    case NameFault::ParentReference:
      return "The new filename cannot contain \"..\".";
    case NameFault::ForbiddenCharacter:
      return "The new filename cannot contain control characters or any of < > : \" | ? *";
    case NameFault::ReservedDeviceName:
      return "The new filename cannot be a name that Windows keeps for a device: CON, PRN, "
             "AUX, NUL, COM1 to COM9 or LPT1 to LPT9, with or without an extension.";
  }
  return {};
}

void FixFilenameModel::UseNewFilenameClick() {
  const std::string name = dialog_.Text("EditNewFileName");
  const std::string refusal = ShortNameRefusal(name);
  if (!refusal.empty()) {
    dialog_.ShowBox(BoxKind::Error, refusal);
    dialog_.Focus("EditNewFileName");
    return;
  }
  // QtHost::AskShortName cuts four characters off again: "site" travels as "site.gml" and comes
  // back as "site". The suffix also keeps a typed "NoChange" apart from kNoChange.
  main_.SetText("LabelNewFilename", name + ".gml");
  dialog_.ProcessPendingEvents();
  dialog_.CloseForm(true);
}

// Unlike the short name, the accepted name is not copied to another form; it stays in EditSetName.
void MergeNameModel::OkClick() {
  const std::string name = dialog_.Text("EditSetName");
  const std::string_view refusal = SetNameRefusal(name);
  if (!refusal.empty()) {
    dialog_.ShowBox(BoxKind::Error, std::string(refusal));
    dialog_.Focus("EditSetName");
    return;
  }
  dialog_.CloseForm(true);
}

}  // namespace quarvel::shell
