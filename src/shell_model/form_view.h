// What the window's behaviour asks of a toolkit: one small interface per kind of form, with
// controls named as in the form tables. The Qt and Windows windows each implement it; the
// models in this folder decide what is shown, enabled and written.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::shell {

// A modal box with one OK button; its caption is "Error", "Warning" or "Information".
enum class BoxKind { Error, Warning, Information };

// One form of a toolkit. Texts are UTF-8.
class FormView {
 public:
  virtual ~FormView() = default;

  virtual void SetVisible(std::string_view control, bool visible) = 0;
  // The control's own visibility as last set, whatever its owners' or the form's.
  virtual bool Visible(std::string_view control) const = 0;
  virtual void SetEnabled(std::string_view control, bool enabled) = 0;
  virtual void SetText(std::string_view control, const std::string& text) = 0;
  virtual std::string Text(std::string_view control) const = 0;
  virtual bool Checked(std::string_view control) const = 0;
  virtual void Move(std::string_view control, int left, int top) = 0;
  virtual void Focus(std::string_view control) = 0;
  virtual void ShowBox(BoxKind kind, const std::string& text) = 0;
  // Lets the toolkit handle the events waiting, so the form repaints and stays usable.
  virtual void ProcessPendingEvents() = 0;
  // Ends a modal form, accepted or not.
  virtual void CloseForm(bool accepted) = 0;
};

// The main window: a form with a file list, a progress bar and the other forms to open.
class MainWindowView : public virtual FormView {
 public:
  virtual void SetFormEnabled(bool enabled) = 0;
  virtual void SetFileItems(const std::vector<std::string>& files) = 0;
  virtual std::vector<std::string> FileItems() const = 0;
  virtual void SetProgress(int value, int maximum) = 0;
  virtual void SetStatusText(const std::string& text) = 0;
  virtual void SetWaitCursor(bool wait) = 0;
  // A Yes/No question with No as the default; true for Yes.
  virtual bool AskYesNo(const std::string& text) = 0;
  // The user's decimal point, for the percentage.
  virtual char DecimalPoint() const = 0;
  // Closes the main window as its Close button does.
  virtual void CloseWindow() = 0;

  // The files chosen in the file dialog; nothing when it was cancelled.
  virtual std::optional<std::vector<std::string>> AskInputFiles() = 0;
  // The modal forms. The output folder and filename forms answer through the main window's
  // controls (EditOutputDirectory, LabelNewFilename), as their models do.
  virtual void ShowOutputDirForm() = 0;
  virtual void ShowFixFilenameForm() = 0;
  // A layer file of the set to update, chosen in a file dialog opening in folder (the
  // dialog's own choice when empty); nothing when cancelled.
  virtual std::optional<std::string> AskLayerSetFile(const std::string& folder) = 0;
  // The accepted set name; nothing when the form was cancelled.
  virtual std::optional<std::string> ShowMergeNameForm() = 0;
  virtual void ShowAboutForm() = 0;
  virtual void OpenHelp(const std::string& helpFile) = 0;
};

}  // namespace quarvel::shell
