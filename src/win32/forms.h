// The Windows window's forms: the handlers of each form, over the form tables and the models.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell_model/dialogs.h"
#include "shell_model/main_window_model.h"
#include "win32/win32_form.h"

namespace quarvel::win32 {

class AboutForm final : public Win32Form {
 public:
  explicit AboutForm(HINSTANCE instance);

 protected:
  void OnCommand(std::string_view control, int notification) override;
};

class OutputDirForm final : public Win32Form {
 public:
  OutputDirForm(HINSTANCE instance, shell::FormView& main, const shell::SettingsFile& settings);

  // Opens path (its nearest existing folder) in the folder list; false when nothing of it
  // exists.
  bool OpenDirectory(const std::string& path);

 protected:
  void OnCommand(std::string_view control, int notification) override;
  void OnShow() override;

 private:
  void FillDrives();
  // The folder of the line highlighted, one click enough; the open one when none is.
  std::string HighlightedFolder() const;

  shell::OutputDirModel model_;
  std::string currentDirectory_;
  std::vector<std::string> listed_;  // the folder of each line of the list
};

class FixFilenameForm final : public Win32Form {
 public:
  FixFilenameForm(HINSTANCE instance, shell::FormView& main);

 protected:
  void OnCommand(std::string_view control, int notification) override;

 private:
  shell::FixFilenameModel model_;
};

class MergeNameForm final : public Win32Form {
 public:
  explicit MergeNameForm(HINSTANCE instance);

 protected:
  void OnCommand(std::string_view control, int notification) override;
  void OnShow() override { focusName_ = true; }
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
  shell::MergeNameModel model_;
  // The name box takes the focus once the form, just shown, becomes active.
  bool focusName_ = false;
};

class MainForm final : public Win32Form, public shell::MainWindowView {
 public:
  MainForm(HINSTANCE instance, shell::SettingsFile settings, std::string helpFile);
  ~MainForm() override;

  // Creates the window and the other forms and shows it with the splash; files named on the
  // command line (a file opened with the program) are listed.
  void Start(int showCommand, std::vector<std::string> files);

  // The file group's visibility also tells the shell whether the window takes drops.
  void SetVisible(std::string_view control, bool visible) override;
  void SetFormEnabled(bool enabled) override;
  void SetFileItems(const std::vector<std::string>& files) override;
  std::vector<std::string> FileItems() const override;
  void SetProgress(int value, int maximum) override;
  void SetStatusText(const std::string& text) override;
  void SetWaitCursor(bool wait) override;
  bool AskYesNo(const std::string& text) override;
  char DecimalPoint() const override;
  void CloseWindow() override;
  std::optional<std::vector<std::string>> AskInputFiles() override;
  std::optional<std::string> AskLayerSetFile(const std::string& folder) override;
  void ShowOutputDirForm() override;
  void ShowFixFilenameForm() override;
  std::optional<std::string> ShowMergeNameForm() override;
  void ShowAboutForm() override;
  void OpenHelp(const std::string& helpFile) override;

 protected:
  void OnCommand(std::string_view control, int notification) override;
  void OnClose() override;
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
  // folder: where the dialog opens; the system's choice when null.
  bool AskOpenFiles(const wchar_t* title, const wchar_t* filter, const wchar_t* extension,
                    bool several, std::wstring& buffer, const wchar_t* folder = nullptr);
  void ShowSplashPicture();

  shell::SettingsFile settings_;
  shell::MainWindowModel model_;
  AboutForm about_;
  OutputDirForm outputDir_;
  FixFilenameForm fixFilename_;
  MergeNameForm mergeName_;
  HBITMAP splash_ = nullptr;
  HICON icon_ = nullptr;
  bool waitCursor_ = false;
};

}  // namespace quarvel::win32
