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

}  // namespace quarvel::win32
