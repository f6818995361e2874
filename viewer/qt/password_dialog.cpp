/*
 * Builds the password dialog's widgets, reads the typed password out of it, and overwrites text
 * buffers. ask runs the dialog modally and converts the field's text to UTF-8. It then empties
 * both the field and its own QString copy before handing the bytes back.
 * ViewerWindow::takePassword wipes those returned bytes once the session has them.
 */
#include "viewer/qt/password_dialog.h"

#include "viewer/core/viewer_texts.h"

#include "secret_text.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace rozorav::viewer {

void wipeText(QByteArray &text) {
    // Only a detached buffer is overwritten. One that shares its bytes with another QByteArray is
    // only cleared, and the other copy keeps them.
    if (!text.isEmpty() && text.isDetached())
        jobs::wipe(text.data(), size_t(text.size()));
    text.clear();
}

void wipeText(QString &text) {
    // The length counts QChar units, each sizeof(QChar) bytes, so the whole UTF-16 buffer is
    // overwritten.
    if (!text.isEmpty() && text.isDetached())
        jobs::wipe(text.data(), size_t(text.size()) * sizeof(QChar));
    text.clear();
}

PasswordDialog::PasswordDialog(QWidget *parent, Language language, bool again) : QDialog(parent) {
    setObjectName("passwordDialog");
    setWindowTitle(QString::fromStdString(viewerText(language, ViewerText::passwordTitle)));
    auto *layout = new QVBoxLayout(this);
    auto *prompt =
        new QLabel(QString::fromStdString(viewerText(language, again ? ViewerText::passwordAgain
                                                                     : ViewerText::passwordPrompt)),
                   this);
    prompt->setObjectName("passwordPrompt");
    layout->addWidget(prompt);
    edit_ = new QLineEdit(this);
    edit_->setObjectName("passwordEdit");
    edit_->setEchoMode(QLineEdit::Password);
    layout->addWidget(edit_);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)
        ->setText(QString::fromStdString(viewerText(language, ViewerText::ok)));
    buttons->button(QDialogButtonBox::Cancel)
        ->setText(QString::fromStdString(viewerText(language, ViewerText::cancel)));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

PasswordDialog::~PasswordDialog() = default;

std::optional<QByteArray> PasswordDialog::ask(QWidget *parent, Language language, bool again) {
    PasswordDialog dialog(parent, language, again);
    // Cancel or closing the dialog gives nullopt; takePassword then returns false.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    QString typed = dialog.edit_->text();
    // The field is emptied as soon as its text is read, so the dialog no longer holds the text
    // while it is destroyed.
    dialog.edit_->clear();
    QByteArray utf8 = typed.toUtf8();
    // The QString copy is overwritten once the UTF-8 form exists; only the returned bytes remain.
    wipeText(typed);
    return utf8;
}

} // namespace rozorav::viewer
