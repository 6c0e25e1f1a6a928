// The Open dialog: the toolkit's own (not the desktop's) file dialog, so it
// behaves the same everywhere and can be driven in tests.
#include "platform/public/CFileDialog.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>

#include "platform/public/CWinApp.h"
#include "platform/public/CWnd.h"
#include "platform/base/Base.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/testing/Seam.h"
#include "platform/window/Window.h"

using namespace platform_internal;

namespace {

QString FromBytes(const CString& s) { return QFile::decodeName(QByteArray(s.GetString(), s.GetLength())); }

// Return opens what the name field says. The toolkit's own accept takes
// the list's selection first, and its completer, typing on while the dialog
// is inactive for a moment (a loaded machine, a popup), leaves the row of
// the typed path's folder selected and may write the bare file name into
// the field: Return would then change into that folder instead. So what
// was typed stays in the field (changeEvent); a field that names a file
// chooses that file, whatever else is selected; and a field that names a
// folder opens the folder and is emptied, so the next name typed is a name
// in it, not added to the folder's path.
class OpenDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    void accept() override
    {
        auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* list = findChild<QListView*>(QStringLiteral("listView"));
        QItemSelectionModel* selection = list ? list->selectionModel() : nullptr;
        const QString typed = name ? name->text() : QString();
        if (typed.isEmpty() || selection == nullptr) {
            QFileDialog::accept();
            return;
        }
        const QFileInfo named(directory().absoluteFilePath(ExpandHome(typed)));
        if (named.isDir()) {
            setDirectory(named.absoluteFilePath());
            name->clear();
            return;
        }
        // A bare name the selection wrote into the field is that row's
        // file, wherever the list stands; any other text is taken as typed.
        QModelIndex chosen;
        for (const QModelIndex& row : selection->selectedRows()) {
            const QFileInfo file(row.data(QFileSystemModel::FilePathRole).toString());
            if (!file.isDir() && file.fileName() == typed)
                chosen = row;
        }
        if (chosen.isValid())
            selection->select(chosen, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        else
            selection->clearSelection();
        QFileDialog::accept();
    }

protected:
    // The same completer, typing on without the focus, writes the name of
    // the row it selected over what was typed: a path typed whole would
    // show as a bare name. Without the focus for want of the activation,
    // the user selects nothing in the list, so the selection tells nothing
    // to the dialog until it is active again.
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::ActivationChange)
            if (auto* list = findChild<QListView*>(QStringLiteral("listView")))
                if (QItemSelectionModel* selection = list->selectionModel())
                    selection->blockSignals(!isActiveWindow());
        QFileDialog::changeEvent(event);
    }

private:
    static QString ExpandHome(const QString& typed)
    {
        if (typed == QLatin1String("~") || typed.startsWith(QLatin1String("~/")))
            return QDir::homePath() + typed.mid(1);
        return typed;
    }
};

}  // namespace

CFileDialog::CFileDialog(BOOL openFileDialog, LPCTSTR defaultExt, LPCTSTR fileName, DWORD flags, LPCTSTR,
                         CWnd* parent, DWORD)
    : m_open(openFileDialog), m_flags(flags), m_defaultExt(defaultExt), m_fileName(fileName), m_parent(parent)
{
}

std::intptr_t CFileDialog::DoModal()
{
    CWnd* owner = m_parent ? m_parent : MainWindow();
    // The owner takes no input while the dialog runs, and has its focus
    // back afterwards.
    ModalOwner modal(owner ? owner->m_hWnd : nullptr);
    int result = IDCANCEL;
    if (const auto& standIn = platform_seam::FileDialogStandIn()) {
        CString path;
        result = standIn(path);
        if (result == IDOK)
            m_pathName = path;
        return result;
    }
    NoteResidentPagesBeforeDialog();
    // The dialog's own icon provider, gone with it: a provider keeps every
    // file and folder icon it made, each with a 128-pixel picture the
    // dialog never shows, a few hundred kilobytes in all. The dialog is on
    // the heap: the owner's widget may go while the dialog runs, and takes
    // the dialog with it. The provider outlives the dialog's file model,
    // which asks it from its own thread until the model is gone.
    struct DialogAndIcons {
        QFileIconProvider icons;
        QPointer<OpenDialog> dialog;
        ~DialogAndIcons() { delete dialog.data(); }
    } parts;
    parts.dialog = new OpenDialog(OwnerWidgetOf(modal.Handle()));
    QPointer<OpenDialog>& guard = parts.dialog;
    QFileDialog& dialog = *guard;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setIconProvider(&parts.icons);
    dialog.setAcceptMode(m_open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // Without "must exist" a typed name is returned as it is.
    dialog.setFileMode((m_flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!m_defaultExt.IsEmpty())
        dialog.setDefaultSuffix(FromBytes(m_defaultExt));
    if (!m_fileName.IsEmpty())
        dialog.selectFile(FromBytes(m_fileName));
    if (modal.Run(dialog) == QDialog::Accepted && guard && !dialog.selectedFiles().isEmpty()) {
        const QByteArray bytes = QFile::encodeName(dialog.selectedFiles().first());
        m_pathName = CString(bytes.constData(), int(bytes.size()));
        result = IDOK;
    }
    delete guard.data();
    ReleaseDialogLeftovers();
    return result;
}
