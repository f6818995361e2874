// The viewer's password dialog: one hidden field, OK and Cancel.
#pragma once

#include "language.h"

#include <QDialog>

#include <optional>

class QLineEdit;

namespace rozorav::viewer {

class PasswordDialog : public QDialog {
    Q_OBJECT
  public:
    // `again`: the last password did not fit, and the prompt says so.
    PasswordDialog(QWidget *parent, Language language, bool again);
    ~PasswordDialog() override;

    // The typed password as UTF-8, the field emptied; nullopt when cancelled.
    static std::optional<QByteArray> ask(QWidget *parent, Language language, bool again);

  private:
    QLineEdit *edit_;
};

// Overwrites the bytes of `text` and empties it.
void wipeText(QByteArray &text);
void wipeText(QString &text);

} // namespace rozorav::viewer
