#pragma once
// Small pieces the host's dialogs share: the red message line, user and password entries, OK/Cancel.
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>

namespace host::parts {

inline QLabel* messageLabel() {
  auto* l = new QLabel;
  l->setObjectName("message");
  l->setStyleSheet("color: #b00020;");
  l->setWordWrap(true);
  l->hide();
  return l;
}

inline QLineEdit* userEdit(const QString& text) {
  auto* e = new QLineEdit(text);
  e->setObjectName("user");
  e->setMaxLength(3);
  return e;
}

inline QLineEdit* passwordEdit(const char* name) {
  auto* e = new QLineEdit;
  e->setObjectName(name);
  e->setEchoMode(QLineEdit::Password);
  return e;
}

inline QLineEdit* namedEdit(const char* name, int maxLength) {
  auto* e = new QLineEdit;
  e->setObjectName(name);
  e->setMaxLength(maxLength);
  return e;
}

inline QDialogButtonBox* okCancel(QDialog* d) {
  auto* b = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  QObject::connect(b, &QDialogButtonBox::accepted, d, &QDialog::accept);
  QObject::connect(b, &QDialogButtonBox::rejected, d, &QDialog::reject);
  return b;
}

inline void showMessage(QLabel* label, const QString& text) {
  label->setText(text);
  label->show();
}

}  // namespace host::parts
