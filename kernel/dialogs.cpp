#include "dialogs.h"

#include "qt_text.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace kcore {

bool chooseFile(QWidget *parent, Unit &dialog) {
    QFileDialog box(parent);
    box.setObjectName(fromGbk(dialog.name));
    box.setOption(QFileDialog::DontUseNativeDialog);
    box.setWindowTitle(QStringLiteral("Rozorav"));
    const bool save = dialog.dialogMode == 1;
    box.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    box.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!dialog.fileName.empty()) {
        // A save starts in the earlier file's folder with no name chosen, so
        // that a hasty Enter never offers to write over the picture itself.
        const QString earlier = fromGbk(dialog.fileName);
        if (save)
            box.setDirectory(QFileInfo(earlier).absolutePath());
        else
            box.selectFile(earlier);
    }
    if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty())
        return false;
    auto gbk = toGbk(box.selectedFiles().front());
    if (!gbk) {
        QMessageBox::warning(
            parent, QStringLiteral("Rozorav"),
            QStringLiteral("文件名中有本程序无法处理的字符，请换一个文件名或文件夹。"));
        return false;
    }
    dialog.fileName = *gbk;
    return true;
}

void showMessage(QWidget *parent, std::string_view gbk) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Rozorav"), fromGbk(gbk), QMessageBox::Ok,
                    parent);
    box.setObjectName(QStringLiteral("messageBox"));
    box.exec();
}

} // namespace kcore
