// The merged set's name: OK checks it, Cancel gives up the run.
#include "win32/forms.h"

namespace quarvel::win32 {

MergeNameForm::MergeNameForm(HINSTANCE instance)
    : Win32Form(shell::MergeNameForm(), instance), model_(*this) {}

void MergeNameForm::OnCommand(std::string_view control, int notification) {
  if (notification != BN_CLICKED) return;
  if (control == "ButtonOK") model_.OkClick();
  if (control == "ButtonCancel") model_.CancelClick();
}

// Activation would give the focus to the form itself, where typing goes nowhere.
bool MergeNameForm::OnMessage(UINT message, WPARAM wParam, LPARAM /*lParam*/, LRESULT& result) {
  if (message != WM_ACTIVATE || LOWORD(wParam) == WA_INACTIVE || !focusName_) return false;
  focusName_ = false;
  Focus("EditSetName");
  result = 0;
  return true;
}

}  // namespace quarvel::win32
