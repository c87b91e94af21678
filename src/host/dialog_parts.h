#pragma once
// Small pieces the host's dialogs share: the red message line, user and password entries, OK/Cancel.
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>

#include "ui/help.h"

namespace host::parts {

// F1 opens the help book at the window's own part of the host's page.
inline void helpKey(QWidget* w, const char* anchor) {
  auto* k = new QShortcut(QKeySequence(Qt::Key_F1), w);
  k->setContext(Qt::WindowShortcut);
  w->setProperty("twkHelpTopic", QString("html/TWK_Host.htm#") + anchor);
  QObject::connect(k, &QShortcut::activated, w, [anchor] {
    const std::string url = ui::helpUrl(std::string("html/TWK_Host.htm#") + anchor);
    if (!url.empty()) ui::showHelp(url);
  });
}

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
