#include "kernel/qt/dialogs.h"
#include "kernel/core/kernel_texts.h"
#include "kernel/qt/qt_settings.h"

#include "kernel/core/file_io.h"
#include "kernel/qt/qt_text.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

#include <memory>

namespace kcore {
namespace {

// One key per offered-types text, whatever characters it holds.
QString typeIndexKey(std::string_view types) {
    const QByteArray hash = QCryptographicHash::hash(
        QByteArray(types.data(), static_cast<qsizetype>(types.size())), QCryptographicHash::Sha1);
    return settingsKey(policy::kDialogsGroup, policy::kTypeIndexPrefix) +
           QString::fromLatin1(hash.toHex());
}

// A save dialog whose replace question names where a symbolic link points:
// saving replaces the link itself, never the file it points to.
class FileDialog : public QFileDialog {
  public:
    using QFileDialog::QFileDialog;

    void accept() override {
        const QStringList chosen = selectedFiles();
        if (acceptMode() == AcceptSave && !chosen.isEmpty() && !mayReplace(chosen.front()))
            return;
        QFileDialog::accept();
    }

  private:
    bool mayReplace(const QString &path) {
        const QFileInfo info(path);
        if (!info.exists() && !info.isSymLink())
            return true;
        if (info.isDir())
            return true; // the dialog opens the folder instead
        QString question;
        if (auto target = symlinkTargetOf(toGb18030(path).c_str()))
            question = fromGbk(kernelText(KernelText::ReplaceLinkQuestion))
                           .arg(info.fileName(), fromGbk(*target));
        else
            question = fromGbk(kernelText(KernelText::ReplaceFileQuestion)).arg(info.fileName());
        return QMessageBox::question(this, QStringLiteral("Rozorav"), question,
                                     QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    }
};

UrlOpener &urlOpener() {
    static UrlOpener opener;
    return opener;
}

bool openUrl(const QUrl &url) {
    return urlOpener() ? urlOpener()(url) : QDesktopServices::openUrl(url);
}

// Choosing another type leaves the name field as it was: Qt would give the
// name the new type's suffix in place of its own (photo.png.rzv would turn
// into photo.png.png), and the name the program proposed, or the user typed,
// must stay whole. The name is kept as the choice begins and put back once
// Qt has handled it.
void keepNameAcrossTypes(QFileDialog &box) {
    auto *types = box.findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    auto *name = box.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (!types || !name)
        return;
    auto kept = std::make_shared<QString>();
    QObject::connect(types, &QComboBox::currentIndexChanged, name,
                     [kept, name] { *kept = name->text(); });
    QObject::connect(&box, &QFileDialog::filterSelected, name, [kept, name] {
        if (name->text() != *kept)
            name->setText(*kept);
    });
}

} // namespace

DialogStart startOf(const Unit &dialog) {
    const bool save = dialog.dialogMode == 1;
    // The folder of the file chosen last: a bare proposed name goes there too,
    // never into the program's own working folder.
    const QString earlier =
        dialog.fileName.empty() ? QString() : QFileInfo(fromGbk(dialog.fileName)).absolutePath();
    if (save && !dialog.proposedName.empty()) {
        const QString proposed = fromGbk(dialog.proposedName);
        const QFileInfo info(proposed);
        if (proposed.contains(QLatin1Char('/')))
            return {info.absolutePath(), info.fileName()};
        return {earlier, proposed};
    }
    // Without a proposal a save starts with no name, so that a hasty Enter
    // never offers to write over the picture itself; an open starts with no
    // name either, rather than the file chosen last (a restored picture,
    // say).
    return {earlier, QString()};
}

int64_t rememberedTypeIndex(std::string_view types) {
    if (types.empty())
        return 0;
    bool ok = false;
    const int index = userSettings().value(typeIndexKey(types)).toInt(&ok);
    return ok && index >= 0 ? index : -1;
}

bool chooseFile(QWidget *parent, Unit &dialog) {
    FileDialog box(parent);
    box.setObjectName(fromGbk(dialog.name));
    box.setOption(QFileDialog::DontUseNativeDialog);
    box.setOption(QFileDialog::DontConfirmOverwrite); // asked by FileDialog::accept
    box.setWindowTitle(QStringLiteral("Rozorav"));
    const bool save = dialog.dialogMode == 1;
    box.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    box.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    const QStringList types = dialog.fileTypes.empty()
                                  ? QStringList()
                                  : fromGbk(dialog.fileTypes).split(QStringLiteral(";;"));
    if (!types.isEmpty()) {
        box.setNameFilters(types);
        if (dialog.typeIndex >= 0 && dialog.typeIndex < types.size())
            box.selectNameFilter(types.at(static_cast<qsizetype>(dialog.typeIndex)));
    }
    const DialogStart start = startOf(dialog);
    if (!start.folder.isEmpty())
        box.setDirectory(start.folder);
    if (!start.name.isEmpty())
        box.selectFile(start.name);
    keepNameAcrossTypes(box);
    if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty())
        return false;
    dialog.fileName = toGb18030(box.selectedFiles().front());
    if (!types.isEmpty()) {
        dialog.typeIndex = std::max<qsizetype>(0, types.indexOf(box.selectedNameFilter()));
        userSettings().setValue(typeIndexKey(dialog.fileTypes), static_cast<int>(dialog.typeIndex));
    }
    return true;
}

void showMessage(QWidget *parent, std::string_view gbk) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Rozorav"), fromGbk(gbk), QMessageBox::Ok,
                    parent);
    box.setObjectName(QStringLiteral("messageBox"));
    box.exec();
}

void offerToOpen(QWidget *parent, std::string_view gbk, std::string_view pathGbk) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Rozorav"), fromGbk(gbk),
                    QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("messageBox"));
    QPushButton *openFile =
        box.addButton(fromGbk(kernelText(KernelText::OpenPicture)), QMessageBox::AcceptRole);
    openFile->setObjectName(QStringLiteral("openFile"));
    QPushButton *openFolder =
        box.addButton(fromGbk(kernelText(KernelText::OpenFolder)), QMessageBox::ActionRole);
    openFolder->setObjectName(QStringLiteral("openFolder"));
    QPushButton *close =
        box.addButton(fromGbk(kernelText(KernelText::Close)), QMessageBox::RejectRole);
    close->setObjectName(QStringLiteral("close"));
    box.setDefaultButton(close); // Enter, as for every other message, only closes
    box.setEscapeButton(close);
    box.exec();
    const QFileInfo file(fromGbk(pathGbk));
    QString opening;
    if (box.clickedButton() == openFile)
        opening = file.absoluteFilePath();
    else if (box.clickedButton() == openFolder)
        opening = file.absolutePath();
    // Without xdg-open, say, nothing would happen at all: the user is told.
    if (!opening.isEmpty() && !openUrl(QUrl::fromLocalFile(opening))) {
        QMessageBox failed(QMessageBox::Warning, QStringLiteral("Rozorav"),
                           fromGbk(kernelText(KernelText::CannotOpen)).arg(opening),
                           QMessageBox::Ok, parent);
        failed.setObjectName(QStringLiteral("cannotOpen"));
        failed.exec();
    }
}

bool offerChoice(QWidget *parent, std::string_view gbk, std::string_view choiceGbk) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Rozorav"), fromGbk(gbk),
                    QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("messageBox"));
    QPushButton *choice = box.addButton(fromGbk(choiceGbk), QMessageBox::ActionRole);
    choice->setObjectName(QStringLiteral("choice"));
    QPushButton *ok = box.addButton(fromGbk(kernelText(KernelText::Ok)), QMessageBox::AcceptRole);
    ok->setObjectName(QStringLiteral("ok"));
    // Enter, as for every other message, only closes: the choice takes a click.
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
    return box.clickedButton() == choice;
}

void setUrlOpener(UrlOpener opener) {
    urlOpener() = std::move(opener);
}

} // namespace kcore
