/*
 * Turns a form's table into Qt widgets, then reads and changes them by name. BuildForm sets up the
 * window and walks the table's controls: MakeWidget creates each widget under its owner, and
 * BuildForm gives it its object name, place, hint and hidden state. That object name is the link
 * afterwards, since the qt_form functions keep no pointers and look a control up through Find on
 * every call. Those lookups therefore work only once BuildForm has run on the same form.
 */
#include "shell/qt_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyle>
#include <QTreeView>

namespace quarvel {

namespace {

using shell::ControlEntry;
using shell::ControlKind;

QString FromView(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QStyle::StandardPixmap PictureOf(shell::ButtonPicture picture) {
  switch (picture) {
    case shell::ButtonPicture::Open:
      return QStyle::SP_DialogOpenButton;
    case shell::ButtonPicture::Folder:
      return QStyle::SP_DirIcon;
    case shell::ButtonPicture::Help:
      return QStyle::SP_DialogHelpButton;
    case shell::ButtonPicture::Apply:
      return QStyle::SP_DialogApplyButton;
    case shell::ButtonPicture::Close:
      return QStyle::SP_DialogCloseButton;
    case shell::ButtonPicture::Ok:
      return QStyle::SP_DialogOkButton;
    case shell::ButtonPicture::None:
      break;
  }
  // SP_CustomBase stands for no picture; MakeWidget checks for it and then sets no icon.
  return QStyle::SP_CustomBase;
}

void Fill(QWidget* widget, const QColor& colour) {
  // Without this a child widget leaves its background to its parent, and the palette's Window
  // colour would not show.
  widget->setAutoFillBackground(true);
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, colour);
  widget->setPalette(palette);
}

// The owner becomes the Qt parent, so it deletes the widget, and the widget's coordinates count
// from its corner. Name, geometry, hint and hidden state are left to BuildForm.
QWidget* MakeWidget(const ControlEntry& entry, QWidget* owner) {
  const QString caption = FromView(entry.caption);
  switch (entry.kind) {
    case ControlKind::Panel: {
      auto* panel = new QFrame(owner);
      if (entry.Has(shell::kSunken)) panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      if (entry.Has(shell::kRaised)) panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
      if (entry.Has(shell::kWhite)) Fill(panel, Qt::white);
      if (entry.Has(shell::kGrey)) Fill(panel, Qt::lightGray);
      return panel;
    }
    case ControlKind::Label:
    case ControlKind::Picture: {
      auto* label = new QLabel(caption, owner);
      QFont font = label->font();
      if (entry.Has(shell::kBold) || entry.Has(shell::kLargeFont)) font.setBold(true);
      if (entry.Has(shell::kLargeFont)) font.setPixelSize(13);
      if (entry.Has(shell::kTitleFont)) {
        // A fresh font replaces what the bold and large flags set above, so the title flag wins
        // over both.
        font = QFont("Arial");
        font.setPixelSize(16);
        font.setBold(true);
      }
      label->setFont(font);
      if (entry.Has(shell::kAlignRight)) label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      if (entry.Has(shell::kWordWrap)) {
        label->setWordWrap(true);
        // This replaces the alignment set above, so a wrapped label is left-aligned even with
        // kAlignRight.
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      }
      return label;
    }
    case ControlKind::GroupBox:
      return new QGroupBox(caption, owner);
    case ControlKind::ListBox:
      return new QListWidget(owner);
    case ControlKind::Button: {
      auto* button = new QPushButton(caption, owner);
      const QStyle::StandardPixmap picture = PictureOf(entry.picture);
      if (picture != QStyle::SP_CustomBase) button->setIcon(owner->style()->standardIcon(picture));
      // Enter presses the form's default button, whichever button has the focus.
      button->setDefault(entry.Has(shell::kDefaultButton));
      button->setAutoDefault(entry.Has(shell::kDefaultButton));
      return button;
    }
    case ControlKind::Edit: {
      auto* edit = new QLineEdit(owner);
      edit->setReadOnly(entry.Has(shell::kReadOnly));
      if (entry.maxLength > 0) edit->setMaxLength(entry.maxLength);
      if (entry.Has(shell::kButtonFace)) {
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Button));
        edit->setPalette(palette);
      }
      return edit;
    }
    case ControlKind::CheckBox: {
      auto* box = new QCheckBox(caption, owner);
      box->setChecked(entry.Has(shell::kChecked));
      return box;
    }
    case ControlKind::RadioButton: {
      // Radio buttons under the same parent exclude each other, so the entry's owner decides which
      // ones form a set.
      auto* button = new QRadioButton(caption, owner);
      button->setChecked(entry.Has(shell::kChecked));
      return button;
    }
    case ControlKind::ProgressBar: {
      auto* bar = new QProgressBar(owner);
      // A range of 0 to 0 makes Qt draw a busy bar with no fraction until another range is set.
      bar->setRange(0, 0);
      bar->setTextVisible(false);
      return bar;
    }
    case ControlKind::StatusBar: {
      auto* bar = new QStatusBar(owner);
      bar->setSizeGripEnabled(false);
      return bar;
    }
    case ControlKind::FolderTree:
      return new QTreeView(owner);
    case ControlKind::DriveList:
      return new QComboBox(owner);
  }
  return new QWidget(owner);
}

// The search goes through all descendants, so a control inside a panel is found too, and names
// must be unique within a form. Callers such as SetVisible use the result unchecked, so the
// control has to exist.
QWidget* Find(const QWidget* form, std::string_view control) {
  auto* widget = form->findChild<QWidget*>(FromView(control));
  Q_ASSERT_X(widget != nullptr, "QtForm", "a control named in the model is missing");
  return widget;
}

}  // namespace

void BuildForm(const shell::FormTable& table, QWidget* form) {
  form->setObjectName(FromView(table.name));
  form->setWindowTitle(FromView(table.caption));
  Qt::WindowFlags flags = Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint;
  switch (table.border) {
    case shell::FormBorder::Fixed:
      flags |= Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
               Qt::WindowCloseButtonHint;
      break;
    case shell::FormBorder::Dialog:
      flags |= Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
      break;
    case shell::FormBorder::Bare:
      flags |= Qt::Dialog | Qt::CustomizeWindowHint;
      break;
  }
  // setWindowFlags() hides a window that is already showing, so the form is to be built before it
  // is shown.
  form->setWindowFlags(flags);
  form->setFixedSize(table.width, table.height);
  if ((table.style & shell::kWhite) != 0) Fill(form, Qt::white);

  for (const ControlEntry& control : table.controls) {
    // An owner is looked up among the widgets made so far, so the table has to list a panel before
    // the controls it holds; an empty owner means the form itself.
    QWidget* owner = control.owner.empty() ? form : Find(form, control.owner);
    QWidget* widget = MakeWidget(control, owner);
    widget->setObjectName(FromView(control.name));
    widget->setGeometry(control.rect.left, control.rect.top, control.rect.width,
                        control.rect.height);
    if (!control.hint.empty()) widget->setToolTip(FromView(control.hint));
    // A child hidden explicitly stays hidden when the form is shown.
    if (control.Has(shell::kHidden)) widget->hide();
  }
}

namespace qt_form {

void SetVisible(QWidget* form, std::string_view control, bool visible) {
  Find(form, control)->setVisible(visible);
}

bool Visible(const QWidget* form, std::string_view control) {
  // isVisible() would be false for every control until the form itself is shown; isHidden() tells
  // only of the control's own state, so the answer is already right before that.
  return !Find(form, control)->isHidden();
}

void SetEnabled(QWidget* form, std::string_view control, bool enabled) {
  Find(form, control)->setEnabled(enabled);
}

// Text and SetText try the same four kinds of widget; a control of another kind is left alone here
// and reads as empty there.
void SetText(QWidget* form, std::string_view control, const std::string& text) {
  QWidget* widget = Find(form, control);
  const QString shown = FromUtf8(text);
  if (auto* label = qobject_cast<QLabel*>(widget)) {
    label->setText(shown);
  } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    edit->setText(shown);
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    button->setText(shown);
  } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
    group->setTitle(shown);
  }
}

std::string Text(const QWidget* form, std::string_view control) {
  const QWidget* widget = Find(form, control);
  if (const auto* label = qobject_cast<const QLabel*>(widget)) return ToUtf8(label->text());
  if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) return ToUtf8(edit->text());
  if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
    return ToUtf8(button->text());
  }
  if (const auto* group = qobject_cast<const QGroupBox*>(widget)) return ToUtf8(group->title());
  return {};
}

bool Checked(const QWidget* form, std::string_view control) {
  const auto* button = qobject_cast<const QAbstractButton*>(Find(form, control));
  return button != nullptr && button->isChecked();
}

void Move(QWidget* form, std::string_view control, int left, int top) {
  Find(form, control)->move(left, top);
}

void Focus(QWidget* form, std::string_view control) { Find(form, control)->setFocus(); }

// The boxes are modal, so the call returns only once the user has closed the box.
void ShowBox(QWidget* form, shell::BoxKind kind, const std::string& text) {
  switch (kind) {
    case shell::BoxKind::Error:
      QMessageBox::critical(form, "Error", FromUtf8(text));
      break;
    case shell::BoxKind::Warning:
      QMessageBox::warning(form, "Warning", FromUtf8(text));
      break;
    case shell::BoxKind::Information:
      QMessageBox::information(form, "Information", FromUtf8(text));
      break;
  }
}

// Slots and timers can run inside this call, so state the caller relies on may have changed by the
// time it returns.
void ProcessPendingEvents() { QApplication::processEvents(); }

}  // namespace qt_form

}  // namespace quarvel
