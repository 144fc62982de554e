// The About box: the program's icon and the OK button that closes it.
#include "win32/forms.h"

namespace quarvel::win32 {

AboutForm::AboutForm(HINSTANCE instance) : Win32Form(shell::AboutForm(), instance) {}

void AboutForm::OnCommand(std::string_view control, int notification) {
  if (control == "ButtonOK" && notification == BN_CLICKED) CloseForm(true);
}

}  // namespace quarvel::win32
