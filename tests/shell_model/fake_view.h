// A window made of plain records: every control of a form table with its visibility,
// enabled state, text, check mark and place, the boxes shown and the modal forms' answers.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "shell_model/form_tables.h"
#include "shell_model/form_view.h"

namespace quarvel::shell::test {

struct FakeControl {
  bool visible = true;
  bool enabled = true;
  bool checked = false;
  std::string text;
  int left = 0;
  int top = 0;
};

struct Box {
  BoxKind kind;
  std::string text;
  friend bool operator==(const Box&, const Box&) = default;
};

class FakeForm : public virtual FormView {
 public:
  explicit FakeForm(const FormTable& form);

  FakeControl& operator[](std::string_view control);
  // Seen as the user sees it: the control and every owner shown.
  bool Shown(std::string_view control) const;

  void SetVisible(std::string_view control, bool visible) override;
  bool Visible(std::string_view control) const override;
  void SetEnabled(std::string_view control, bool enabled) override;
  void SetText(std::string_view control, const std::string& text) override;
  std::string Text(std::string_view control) const override;
  bool Checked(std::string_view control) const override;
  void Move(std::string_view control, int left, int top) override;
  void Focus(std::string_view control) override { focus = control; }
  void ShowBox(BoxKind kind, const std::string& text) override;
  void ProcessPendingEvents() override { ++eventPasses; }
  void CloseForm(bool accepted) override { closed = accepted ? 1 : 0; }

  std::vector<Box> boxes;
  // "Control: text" for every state label of the top panel as it is shown.
  std::vector<std::string> shownStates;
  std::string focus;
  int eventPasses = 0;
  int closed = -1;                 // -1 open, 0 closed without, 1 with acceptance
  std::function<void()> onEvents;  // runs at every pass, as a user acting during a run

 private:
  const FormTable& form_;
  std::map<std::string, FakeControl, std::less<>> controls_;
};

class FakeMainWindow final : public FakeForm, public MainWindowView {
 public:
  FakeMainWindow() : FakeForm(MainForm()) {}

  void ProcessPendingEvents() override;
  void SetFormEnabled(bool enabled) override { formEnabled = enabled; }
  void SetFileItems(const std::vector<std::string>& files) override { items = files; }
  std::vector<std::string> FileItems() const override { return items; }
  void SetProgress(int value, int maximum) override;
  void SetStatusText(const std::string& text) override { statusTexts.push_back(text); }
  void SetWaitCursor(bool wait) override { waitCursor = wait; }
  bool AskYesNo(const std::string& text) override;
  char DecimalPoint() const override { return '.'; }
  void CloseWindow() override { ++closeRequests; }
  std::optional<std::vector<std::string>> AskInputFiles() override { return chosenFiles; }
  std::optional<std::string> AskLayerSetFile(const std::string& folder) override {
    layerSetFolders.push_back(folder);
    return chosenLayerFile;
  }
  void ShowOutputDirForm() override;
  void ShowFixFilenameForm() override;
  std::optional<std::string> ShowMergeNameForm() override;
  void ShowAboutForm() override { ++aboutShown; }
  void OpenHelp(const std::string& helpFile) override { helpOpened = helpFile; }

  bool formEnabled = true;
  bool waitCursor = false;
  std::vector<std::string> items;
  int progressValue = -1;
  int progressMaximum = -1;
  std::vector<std::string> statusTexts;
  std::optional<std::vector<std::string>> chosenFiles;
  std::optional<std::string> chosenLayerFile;
  std::vector<std::string> layerSetFolders;  // where each layer set dialog opened
  std::vector<std::string> questions;
  bool answerYes = false;
  int closeRequests = 0;
  int aboutShown = 0;
  std::string helpOpened;
  // The modal forms, answered as a user would; unset, showing one fails the test.
  std::function<void()> answerOutputDir;
  std::function<void()> answerFixFilename;
  std::function<std::optional<std::string>()> answerMergeName;
};

}  // namespace quarvel::shell::test
