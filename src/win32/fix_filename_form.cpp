// The filename-shortening dialog's buttons.
#include "win32/forms.h"

namespace quarvel::win32 {

// The Win32Form base is built before model_, which takes this form by reference.
FixFilenameForm::FixFilenameForm(HINSTANCE instance, shell::FormView& main)
    : Win32Form(shell::FixFilenameForm(), instance), model_(*this, main) {}

void FixFilenameForm::OnCommand(std::string_view control, int notification) {
  // Without this, any other notification from either button would run its action too.
  if (notification != BN_CLICKED) return;
  if (control == "ButtonUseNewFilename") model_.UseNewFilenameClick();
  if (control == "ButtonDontChange") model_.DontChangeClick();
}

}  // namespace quarvel::win32
