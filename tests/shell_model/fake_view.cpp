/*
 * Holds a window in memory as one record per control of a form table, so that a model can drive it
 * and a test can read back the result. Writes go through operator[], which fails the running test
 * for a control the table lacks, while Visible, Text and Checked answer quietly. The main window
 * adds scripted answers: a test sets flags and callbacks first, and the model's calls pick them
 * up.
 */
#include "fake_view.h"

#include <gtest/gtest.h>

namespace quarvel::shell::test {

FakeForm::FakeForm(const FormTable& form) : form_(form) {
  for (const ControlEntry& entry : form.controls) {
    FakeControl control;
    control.visible = !entry.Has(kHidden);
    control.checked = entry.Has(kChecked);
    control.text = std::string(entry.caption);
    control.left = entry.rect.left;
    control.top = entry.rect.top;
    controls_.emplace(std::string(entry.name), control);
  }
}

FakeControl& FakeForm::operator[](std::string_view control) {
  const auto found = controls_.find(control);
  if (found == controls_.end()) {
    ADD_FAILURE() << "no control " << control << " in " << form_.name;
    // The failure does not stop the test, so the caller still needs a record to refer to. Once
    // added, the name is found and operator[] reports it no more.
    return controls_[std::string(control)];
  }
  return found->second;
}

bool FakeForm::Shown(std::string_view control) const {
  if (form_.Find(control) == nullptr) {
    ADD_FAILURE() << "no control " << control << " in " << form_.name;
    return false;
  }
  // Climbs from the control to its owner until a name is not in the table. With RadioGroupType
  // hidden, RadioButtonITN is not shown although its own record stays visible.
  for (const ControlEntry* entry = form_.Find(control); entry != nullptr;
       entry = form_.Find(entry->owner)) {
    if (!controls_.find(entry->name)->second.visible) return false;
  }
  return true;
}

void FakeForm::SetVisible(std::string_view control, bool visible) {
  FakeControl& target = (*this)[control];
  // Only a change from hidden to shown is recorded, with the text of that moment, so a model must
  // set the text before showing the label.
  if (visible && !target.visible && control.starts_with("Label") &&
      form_.Find(control)->owner == "Panel1") {
    shownStates.push_back(std::string(control) + ": " + target.text);
  }
  target.visible = visible;
}

bool FakeForm::Visible(std::string_view control) const {
  const auto found = controls_.find(control);
  return found != controls_.end() && found->second.visible;
}

void FakeForm::SetEnabled(std::string_view control, bool enabled) {
  (*this)[control].enabled = enabled;
}

void FakeForm::SetText(std::string_view control, const std::string& text) {
  (*this)[control].text = text;
}

std::string FakeForm::Text(std::string_view control) const {
  const auto found = controls_.find(control);
  return found == controls_.end() ? std::string() : found->second.text;
}

bool FakeForm::Checked(std::string_view control) const {
  const auto found = controls_.find(control);
  return found != controls_.end() && found->second.checked;
}

void FakeForm::Move(std::string_view control, int left, int top) {
  (*this)[control].left = left;
  (*this)[control].top = top;
}

void FakeForm::ShowBox(BoxKind kind, const std::string& text) { boxes.push_back({kind, text}); }

void FakeMainWindow::ProcessPendingEvents() {
  FakeForm::ProcessPendingEvents();
  // Runs after the pass is counted and may call back into the model, for instance to close the
  // window during a run.
  if (onEvents) onEvents();
}

void FakeMainWindow::SetProgress(int value, int maximum) {
  progressValue = value;
  progressMaximum = maximum;
}

bool FakeMainWindow::AskYesNo(const std::string& text) {
  questions.push_back(text);
  return answerYes;
}

void FakeMainWindow::ShowOutputDirForm() {
  if (answerOutputDir) {
    answerOutputDir();
  } else {
    ADD_FAILURE() << "the output folder form was not expected";
  }
}

void FakeMainWindow::ShowFixFilenameForm() {
  if (answerFixFilename) {
    answerFixFilename();
  } else {
    ADD_FAILURE() << "the filename form was not expected";
  }
}

std::optional<std::string> FakeMainWindow::ShowMergeNameForm() {
  if (answerMergeName) return answerMergeName();
  ADD_FAILURE() << "the merged set's name was not expected";
  return std::nullopt;
}

}  // namespace quarvel::shell::test
