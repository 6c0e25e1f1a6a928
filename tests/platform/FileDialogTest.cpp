// The Open dialog: the test hook, and the toolkit's dialog itself.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include <cstdlib>
#include <sys/stat.h>
#include <string>

#include "TestWindows.h"
#include "platform/public/CFileDialog.h"
#include "platform/testing/PlatformTesting.h"

using namespace platform_testing;

namespace {

// The name field of the Open dialog that is up; with none, the test fails
// and the dialog, if any, is cancelled.
QLineEdit* NameFieldOfTheDialogUp(QFileDialog** dialog)
{
    *dialog = qobject_cast<QFileDialog*>(platform_testing::ModalWindow());
    auto* name = *dialog ? (*dialog)->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
    if (!name) {
        ADD_FAILURE() << "no name field";
        if (*dialog)
            (*dialog)->reject();
    }
    return name;
}

class FileDialogTest : public testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/varnel-filedlg-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        ASSERT_TRUE(CreateTopLevel(m_owner, 10, 10, 200, 100));
    }
    void TearDown() override
    {
        SetFileDialogHook(nullptr);
        std::string cmd = "rm -rf '" + m_dir + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
    // Runs the next toolkit file dialog: picks path (or cancels when empty)
    // and notes whether the owner was disabled while it ran.
    void AnswerNextDialog(const std::string& path)
    {
        QTimer::singleShot(0, [this, path] {
            auto* dialog = qobject_cast<QFileDialog*>(platform_testing::ModalWindow());
            if (!dialog) {
                ADD_FAILURE() << "no file dialog";
                return;
            }
            m_ownerEnabledDuring = m_owner.IsWindowEnabled() != FALSE;
            m_anyFile = dialog->fileMode() == QFileDialog::AnyFile;
            if (path.empty()) {
                dialog->reject();
            } else {
                dialog->selectFile(QString::fromStdString(path));
                static_cast<QDialog*>(dialog)->accept();
            }
        });
    }
    std::string m_dir;
    RecordingWnd m_owner;
    bool m_ownerEnabledDuring = true;
    bool m_anyFile = false;
};

TEST_F(FileDialogTest, HookAnswersForTheDialog)
{
    SetFileDialogHook([](CString& path) {
        path = "/tmp/chosen.bin";
        return IDOK;
    });
    CFileDialog open(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr, &m_owner);
    EXPECT_EQ(open.DoModal(), IDOK);
    EXPECT_EQ(open.GetPathName(), "/tmp/chosen.bin");
    SetFileDialogHook([](CString&) { return IDCANCEL; });
    CFileDialog cancelled(TRUE);
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    EXPECT_EQ(cancelled.GetPathName(), "");
}

TEST_F(FileDialogTest, ATypedNameThatDoesNotExistIsReturned)
{
    const std::string missing = m_dir + "/no such file.bin";
    AnswerNextDialog(missing);
    CFileDialog open(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr, &m_owner);
    EXPECT_EQ(open.DoModal(), IDOK);
    EXPECT_EQ(open.GetPathName(), missing.c_str());
    EXPECT_TRUE(m_anyFile);
    EXPECT_FALSE(m_ownerEnabledDuring);
    EXPECT_TRUE(m_owner.IsWindowEnabled());
}

TEST_F(FileDialogTest, CancelGivesIdCancel)
{
    AnswerNextDialog("");
    CFileDialog open(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, nullptr, &m_owner);
    EXPECT_EQ(open.DoModal(), IDCANCEL);
    EXPECT_EQ(open.GetPathName(), "");
}

// A text in the name field, then Return, as the field gets them.
void EnterInto(QLineEdit* field, const QString& text)
{
    field->setText(text);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(field, &enter);
}

// A folder's path and Return opens the folder and empties the name field,
// so the name typed next is a name in that folder.
TEST_F(FileDialogTest, AFolderTypedAndReturnLeavesTheNameFieldEmpty)
{
    const std::string folder = m_dir + "/sub";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    QString afterFolder = QStringLiteral("unread");
    QTimer::singleShot(0, [&] {
        QFileDialog* dialog = nullptr;
        QLineEdit* name = NameFieldOfTheDialogUp(&dialog);
        if (!name)
            return;
        // The next name once the dialog has read the folder, as a user
        // sees it listed before typing on.
        auto* model = dialog->findChild<QFileSystemModel*>();
        ASSERT_NE(model, nullptr);
        QObject::connect(model, &QFileSystemModel::directoryLoaded, name, [name, folder](const QString& path) {
            if (path == QString::fromStdString(folder))
                EnterInto(name, QStringLiteral("data.bin"));
        });
        EnterInto(name, QString::fromStdString(folder));
        afterFolder = name->text();
    });
    QTimer::singleShot(5000, [] {
        if (QWidget* w = platform_testing::ModalWindow())
            w->close();
    });
    CFileDialog open(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr, &m_owner);
    EXPECT_EQ(open.DoModal(), IDOK);
    EXPECT_EQ(afterFolder, QString());
    EXPECT_EQ(open.GetPathName(), (folder + "/data.bin").c_str());
}

// Keys as the field gets them from the keyboard, one character each.
void TypeInto(QLineEdit* field, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
    }
}

// A path typed while the dialog is inactive for a moment: its completer
// then leaves the folder's row selected and would write the bare file
// name over the typed path. The field keeps the path, and Return opens
// the typed file, not the folder.
TEST_F(FileDialogTest, ATypedFileIsOpenedWhenTheDialogWasInactiveWhileTyping)
{
    const std::string folder = m_dir + "/inner";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const std::string file = folder + "/data.bin";
    ASSERT_EQ(std::system(("printf 0123456789 > '" + file + "'").c_str()), 0);
    bool inactiveWhileTyping = false;
    QString fieldAtReturn;
    QTimer::singleShot(0, [&] {
        QFileDialog* dialog = nullptr;
        QLineEdit* name = NameFieldOfTheDialogUp(&dialog);
        if (!name)
            return;
        // A window of the dialog's own takes the activation, as the
        // completer's popup or a slow window system may, while the keys
        // of the path already typed are still handled.
        TypeInto(name, QString::fromStdString(folder));
        auto* other = new QWidget(dialog, Qt::Window);
        other->setGeometry(300, 300, 50, 50);
        other->show();
        other->activateWindow();
        QApplication::processEvents();
        inactiveWhileTyping = !name->hasFocus();
        TypeInto(name, QStringLiteral("/data.bin"));
        delete other;
        dialog->activateWindow();
        QApplication::processEvents();
        fieldAtReturn = name->text();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(name, &enter);
    });
    QTimer::singleShot(5000, [] {
        if (QWidget* w = platform_testing::ModalWindow())
            w->close();
    });
    CFileDialog open(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr, &m_owner);
    EXPECT_EQ(open.DoModal(), IDOK) << "the field held " << fieldAtReturn.toStdString();
    EXPECT_TRUE(inactiveWhileTyping) << "the race was not forced: the field kept the focus";
    EXPECT_EQ(open.GetPathName(), file.c_str()) << "the field held " << fieldAtReturn.toStdString();
    EXPECT_EQ(fieldAtReturn.toStdString(), file);
}

// The window that owns a toolkit dialog may go while the dialog runs (a
// timer or a posted message of the program destroys it): its widget takes
// the dialog with it, which must end the dialog, not free it twice.
TEST_F(FileDialogTest, TheOwnerDestroyedWhileADialogRunsEndsTheDialog)
{
    const auto destroyOwnerSoon = [this] {
        QTimer::singleShot(0, [this] { m_owner.DestroyWindow(); });
        // Should the dialog outlive its owner, it still ends.
        QTimer::singleShot(2000, [] {
            if (QWidget* w = platform_testing::ModalWindow())
                w->close();
        });
    };
    destroyOwnerSoon();
    CFileDialog open(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, nullptr, &m_owner);
    EXPECT_EQ(open.DoModal(), IDCANCEL);
    EXPECT_EQ(m_owner.m_hWnd, nullptr);

    ASSERT_TRUE(CreateTopLevel(m_owner, 10, 10, 200, 100));
    destroyOwnerSoon();
    EXPECT_EQ(m_owner.MessageBox("text", "caption", MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(m_owner.m_hWnd, nullptr);
}

}  // namespace
