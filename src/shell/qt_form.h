// A Qt form made from its table: the widgets are built by name, kind, owner, caption, hint
// and place, and the form answers the model's view calls for them by name.
#pragma once

#include <QDialog>
#include <QString>
#include <string>
#include <type_traits>

#include "shell_model/form_tables.h"
#include "shell_model/form_view.h"

namespace quarvel {

// Makes the widgets of entry's controls on form and sets the form's caption, size and border.
void BuildForm(const shell::FormTable& table, QWidget* form);

inline QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
inline std::string ToUtf8(const QString& text) { return text.toUtf8().toStdString(); }

// The generic part of a view over widgets found by object name.
namespace qt_form {
void SetVisible(QWidget* form, std::string_view control, bool visible);
bool Visible(const QWidget* form, std::string_view control);
void SetEnabled(QWidget* form, std::string_view control, bool enabled);
void SetText(QWidget* form, std::string_view control, const std::string& text);
std::string Text(const QWidget* form, std::string_view control);
bool Checked(const QWidget* form, std::string_view control);
void Move(QWidget* form, std::string_view control, int left, int top);
void Focus(QWidget* form, std::string_view control);
void ShowBox(QWidget* form, shell::BoxKind kind, const std::string& text);
void ProcessPendingEvents();
}  // namespace qt_form

template <typename Base>
class QtForm : public Base, public virtual shell::FormView {
 public:
  using Base::Base;

  void SetVisible(std::string_view control, bool visible) override {
    qt_form::SetVisible(this, control, visible);
  }
  bool Visible(std::string_view control) const override { return qt_form::Visible(this, control); }
  void SetEnabled(std::string_view control, bool enabled) override {
    qt_form::SetEnabled(this, control, enabled);
  }
  void SetText(std::string_view control, const std::string& text) override {
    qt_form::SetText(this, control, text);
  }
  std::string Text(std::string_view control) const override { return qt_form::Text(this, control); }
  bool Checked(std::string_view control) const override { return qt_form::Checked(this, control); }
  void Move(std::string_view control, int left, int top) override {
    qt_form::Move(this, control, left, top);
  }
  void Focus(std::string_view control) override { qt_form::Focus(this, control); }
  void ShowBox(shell::BoxKind kind, const std::string& text) override {
    qt_form::ShowBox(this, kind, text);
  }
  void ProcessPendingEvents() override { qt_form::ProcessPendingEvents(); }
  void CloseForm(bool accepted) override {
    if constexpr (std::is_base_of_v<QDialog, Base>) {
      accepted ? Base::done(QDialog::Accepted) : Base::done(QDialog::Rejected);
    } else {
      Base::close();
    }
  }
};

}  // namespace quarvel
