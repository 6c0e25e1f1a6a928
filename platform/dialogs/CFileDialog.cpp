// The Open dialog: the toolkit's own (not the desktop's) file dialog, so it
// behaves the same everywhere and can be driven in tests.
#include "platform/public/CFileDialog.h"

#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QLineEdit>
#include <QPointer>

#include "platform/public/CWinApp.h"
#include "platform/public/CWnd.h"
#include "platform/dialogs/ModalBoxes.h"
#include "platform/testing/Seam.h"
#include "platform/window/Layer.h"

using namespace platform_internal;

namespace {

QString FromBytes(const CString& s) { return QFile::decodeName(QByteArray(s.GetString(), s.GetLength())); }

// A folder typed into the name field and Return opens that folder, as
// anywhere; the field is then empty again, so the next name typed is not
// added to the folder's path.
class OpenDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    void accept() override
    {
        const QString before = directory().absolutePath();
        QFileDialog::accept();
        if (isVisible() && directory().absolutePath() != before)
            if (auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                name->clear();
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
    CWnd* owner = m_parent ? m_parent : AfxGetMainWnd();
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
