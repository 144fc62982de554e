// A Windows form made from its table: one builder makes every control as a real window
// (panels and group boxes are the parents of what they hold), places it at the window's DPI
// and answers the model's view calls for it by name. Handlers of each form derive from it.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "shell_model/form_tables.h"
#include "shell_model/form_view.h"

namespace quarvel::win32 {

std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);

// The control identifier of the control at index in its form's table: the window check
// finds controls by it.
inline constexpr int kFirstControlId = 1000;

class Win32Form : public virtual shell::FormView {
 public:
  Win32Form(const shell::FormTable& table, HINSTANCE instance);
  ~Win32Form() override;
  Win32Form(const Win32Form&) = delete;
  Win32Form& operator=(const Win32Form&) = delete;

  // Makes the window and its controls, centred on the monitor of owner (or the primary one).
  void Create(HWND owner);
  HWND Handle() const { return hwnd_; }
  HWND Control(std::string_view name) const;
  // Shows the form modally over its owner until CloseForm; true when it was accepted.
  bool ShowModal();

  void SetVisible(std::string_view control, bool visible) override;
  bool Visible(std::string_view control) const override;
  void SetEnabled(std::string_view control, bool enabled) override;
  void SetText(std::string_view control, const std::string& text) override;
  std::string Text(std::string_view control) const override;
  bool Checked(std::string_view control) const override;
  void Move(std::string_view control, int left, int top) override;
  void Focus(std::string_view control) override;
  void ShowBox(shell::BoxKind kind, const std::string& text) override;
  void ProcessPendingEvents() override;
  void CloseForm(bool accepted) override;

  static bool RegisterClasses(HINSTANCE instance);

 protected:
  // A control's notification (a click, a double click, a choice).
  virtual void OnCommand(std::string_view /*control*/, int /*notification*/) {}
  // The close box or Escape; a dialog closes unaccepted.
  virtual void OnClose() { CloseForm(false); }
  // Messages a form handles itself; false for the common handling.
  virtual bool OnMessage(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/,
                         LRESULT& /*result*/) {
    return false;
  }
  virtual void OnShow() {}
  int Scale(int pixels) const { return MulDiv(pixels, static_cast<int>(dpi_), 96); }

  HINSTANCE instance_;

 private:
  struct Placed {
    const shell::ControlEntry* entry;
    HWND hwnd;
    shell::Rect rect;  // at 96 DPI, as moved last
  };

  static LRESULT CALLBACK FormProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK PanelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK GroupProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                    UINT_PTR id, DWORD_PTR data);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  const Placed* Find(std::string_view name) const;
  Placed* Find(std::string_view name);
  void MakeFonts();
  void FreeFonts();
  // Places the form and every control at the current DPI.
  void Layout();
  // The brush the form, a panel or a group box is filled with, and the controls it holds
  // stand on.
  HBRUSH FillOf(HWND area) const;
  void Erase(HWND area, HDC dc) const;
  void FitDropDown(HWND combo, int height) const;

  const shell::FormTable& table_;
  HWND hwnd_ = nullptr;
  HWND owner_ = nullptr;
  UINT dpi_ = 96;
  std::vector<Placed> controls_;
  HFONT font_ = nullptr;
  HFONT bold_ = nullptr;
  HFONT large_ = nullptr;
  HFONT title_ = nullptr;
  bool modal_ = false;
  bool modalDone_ = false;
  bool accepted_ = false;
};

}  // namespace quarvel::win32
