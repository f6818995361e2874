/*
 * Shows the window's modal parts with Qt: the common file dialog and the message boxes, each run
 * with exec so that it returns only once closed. chooseFile sets up a non-native dialog from a
 * dialog unit's mode, types and names, writes back the chosen path and filter, and records the
 * filter's index in an INI settings file under a key built from the types text;
 * rememberedTypeIndex reads it back. offerToOpen opens the file or its folder through openUrl,
 * which an opener given to setUrlOpener replaces.
 */
#include "dialogs.h"

#include "file_io.h"
#include "qt_text.h"

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QUrl>

namespace kcore {
namespace {

QSettings settings() {
    // A new QSettings object on each call, INI format in the user's scope, so every caller reads
    // and writes the same file.
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Rozorav"),
                     QStringLiteral("rozorav"));
}

// One key per offered-types text, whatever characters it holds.
QString typeIndexKey(std::string_view types) {
    // The SHA-1 of the raw bytes, as 40 hex digits, gives a plain key for any text, under the
    // dialogs group and type- prefix that window_policy.h also names.
    const QByteArray hash = QCryptographicHash::hash(
        QByteArray(types.data(), static_cast<qsizetype>(types.size())), QCryptographicHash::Sha1);
    return QStringLiteral("dialogs/type-") + QString::fromLatin1(hash.toHex());
}

// A save dialog whose replace question names where a symbolic link points:
// saving replaces the link itself, never the file it points to.
class FileDialog : public QFileDialog {
  public:
    using QFileDialog::QFileDialog;

    // Before a save is accepted the user is asked about replacing what is there; a No returns
    // without accepting, so the dialog stays open for another choice.
    void accept() override {
        const QStringList chosen = selectedFiles();
        if (acceptMode() == AcceptSave && !chosen.isEmpty() && !mayReplace(chosen.front()))
            return;
        QFileDialog::accept();
    }

  private:
    bool mayReplace(const QString &path) {
        const QFileInfo info(path);
        // isSymLink also catches a dangling link, which exists() reports as missing, so even that
        // is asked about.
        if (!info.exists() && !info.isSymLink())
            return true;
        if (info.isDir())
            return true; // the dialog opens the folder instead
        QString question;
        // symlinkTargetOf is given the path as GB18030; when it yields a target the question names
        // it, otherwise the plain replace question is asked.
        if (auto target = symlinkTargetOf(toGb18030(path).c_str()))
            question =
                QStringLiteral("%1 是指向 %2 的链接。\n要用新文件替换这个链接吗？（%2 不会被改动）")
                    .arg(info.fileName(), fromGbk(*target));
        else
            question = QStringLiteral("%1 已存在。\n要替换它吗？").arg(info.fileName());
        // No is the default button, so Enter alone never replaces anything.
        return QMessageBox::question(this, QStringLiteral("Rozorav"), question,
                                     QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    }
};

UrlOpener &urlOpener() {
    // A function-local static holding an empty opener until setUrlOpener gives one; while it is
    // empty, openUrl uses QDesktopServices.
    static UrlOpener opener;
    return opener;
}

bool openUrl(const QUrl &url) {
    return urlOpener() ? urlOpener()(url) : QDesktopServices::openUrl(url);
}

} // namespace

// An empty types text gives 0, and a stored integer of 0 or more is returned as it is; a missing,
// non-numeric or negative value gives -1. For example, a stored 2 gives 2 and a stored -3 gives
// -1.
int64_t rememberedTypeIndex(std::string_view types) {
    if (types.empty())
        return 0;
    bool ok = false;
    const int index = settings().value(typeIndexKey(types)).toInt(&ok);
    return ok && index >= 0 ? index : -1;
}

bool chooseFile(QWidget *parent, Unit &dialog) {
    FileDialog box(parent);
    box.setObjectName(fromGbk(dialog.name));
    box.setOption(QFileDialog::DontUseNativeDialog);
    box.setOption(QFileDialog::DontConfirmOverwrite); // asked by FileDialog::accept
    box.setWindowTitle(QStringLiteral("Rozorav"));
    // Dialog mode 1 means save, which accepts any name; every other mode opens an existing file.
    const bool save = dialog.dialogMode == 1;
    box.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    box.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The types text is split on ";;", one name filter per piece; the unit's type index selects a
    // filter only when it falls inside the list.
    const QStringList types = dialog.fileTypes.empty()
                                  ? QStringList()
                                  : fromGbk(dialog.fileTypes).split(QStringLiteral(";;"));
    if (!types.isEmpty()) {
        box.setNameFilters(types);
        if (dialog.typeIndex >= 0 && dialog.typeIndex < types.size())
            box.selectNameFilter(types.at(static_cast<qsizetype>(dialog.typeIndex)));
    }
    // A proposed name sets both the folder and the name; without one, the earlier file name gives
    // the folder for a save, or the selection for an open.
    if (save && !dialog.proposedName.empty()) {
        const QFileInfo proposed(fromGbk(dialog.proposedName));
        box.setDirectory(proposed.absolutePath());
        box.selectFile(proposed.fileName());
    } else if (!dialog.fileName.empty()) {
        // A save starts in the earlier file's folder with no name chosen, so
        // that a hasty Enter never offers to write over the picture itself.
        const QString earlier = fromGbk(dialog.fileName);
        if (save)
            box.setDirectory(QFileInfo(earlier).absolutePath());
        else
            box.selectFile(earlier);
    }
    // Cancelling, or accepting with nothing selected, returns false and leaves the unit unchanged.
    if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty())
        return false;
    dialog.fileName = toGb18030(box.selectedFiles().front());
    if (!types.isEmpty()) {
        // indexOf gives -1 when the selected filter is not in the list, which is clamped to 0; the
        // index is stored under the key of the unit's own types text, where rememberedTypeIndex
        // finds it.
        dialog.typeIndex = std::max<qsizetype>(0, types.indexOf(box.selectedNameFilter()));
        settings().setValue(typeIndexKey(dialog.fileTypes), static_cast<int>(dialog.typeIndex));
    }
    return true;
}

void showMessage(QWidget *parent, std::string_view gbk) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Rozorav"), fromGbk(gbk), QMessageBox::Ok,
                    parent);
    // Both message boxes carry the same object name, so a lookup by that name finds either.
    box.setObjectName(QStringLiteral("messageBox"));
    box.exec();
}

void offerToOpen(QWidget *parent, std::string_view gbk, std::string_view pathGbk) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Rozorav"), fromGbk(gbk),
                    QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("messageBox"));
    QPushButton *openFile = box.addButton(QStringLiteral("打开图片"), QMessageBox::AcceptRole);
    openFile->setObjectName(QStringLiteral("openFile"));
    QPushButton *openFolder =
        box.addButton(QStringLiteral("打开所在文件夹"), QMessageBox::ActionRole);
    openFolder->setObjectName(QStringLiteral("openFolder"));
    QPushButton *close = box.addButton(QStringLiteral("关闭"), QMessageBox::RejectRole);
    close->setObjectName(QStringLiteral("close"));
    box.setDefaultButton(close); // Enter, as for every other message, only closes
    box.setEscapeButton(close);
    box.exec();
    // The path is made absolute before opening; once the box closes, the file or its folder is
    // opened, while Close or Escape opens nothing.
    const QFileInfo file(fromGbk(pathGbk));
    if (box.clickedButton() == openFile)
        openUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
    else if (box.clickedButton() == openFolder)
        openUrl(QUrl::fromLocalFile(file.absolutePath()));
}

void setUrlOpener(UrlOpener opener) {
    // Later openUrl calls use this opener; an empty one goes back to QDesktopServices.
    urlOpener() = std::move(opener);
}

} // namespace kcore
