// The application object and the entry point.
#include "platform/public/CWinApp.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QSettings>

#include <cstring>

#include "platform/application/Endings.h"
#include "platform/base/Base.h"
#include "platform/public/CWnd.h"
#include "platform/window/Window.h"

using namespace platform_internal;

namespace {

CWinApp* g_app = nullptr;

}  // namespace

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
    ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCTSTR appName) : m_pszAppName(appName)
{
    g_app = this;
    SetMainWindowLookup(&AfxGetMainWnd);
}

CWinApp::~CWinApp()
{
    if (g_app == this)
        g_app = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() { return 0; }

void CWinApp::SetRegistryKey(LPCTSTR registryKey) { m_pszRegistryKey = registryKey; }

HICON CWinApp::LoadIcon(UINT id) const { return LoadIconResource(id); }

// There is no help content to show.
void CWinApp::OnHelp() {}

CWinApp* AfxGetApp() { return g_app; }

CWnd* AfxGetMainWnd() { return g_app ? g_app->m_pMainWnd : nullptr; }

int AfxWinMain(int argc, char** argv, const ResourceTable& resources)
{
    AfxSetResourceTable(&resources);
    // Before the toolkit starts any thread.
    ShareOneHeap();
    // The program reads no command line: the toolkit sees only the name.
    static char fallbackName[] = "varnel";
    static char* args[] = {argc > 0 && argv && argv[0] ? argv[0] : fallbackName, nullptr};
    static int count = 1;
    QApplication* ownApp = nullptr;
    if (!QCoreApplication::instance())
        ownApp = new QApplication(count, args);
    // Win32 keeps mouse and keys in one queue and merges only moves that
    // follow each other. The X11 plugin drops a move whenever a later one is
    // queued, keys between them or not, so a digit typed after a move would
    // reach the cell the pointer had left. Set once the application exists:
    // the plugin reads it from then on.
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // A signal, a window destroyed from outside and a lost display end the
    // run as the close box does, the open file closed.
    StartEndings();
    // The program keeps no settings, and the toolkit keeps none for it: the
    // Open dialog would write the folders it visited, in the clear, to
    // QtProject.conf in the user's configuration folder. Its settings go to
    // a folder beneath a device file, which no one can make, so nothing is
    // read from there or written.
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, QStringLiteral("/dev/null/no-settings"));
    // The program speaks Russian whatever the user's locale: so do the
    // toolkit's own dialogs (Open, the message box buttons).
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    static QTranslator toolkitTexts;
    if (toolkitTexts.load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&toolkitTexts);
    CWinApp* app = AfxGetApp();
    int result = 0;
    if (app) {
        if (app->m_pszAppName.IsEmpty()) {
            const char* name = args[0];
            if (const char* slash = std::strrchr(name, '/'))
                name = slash + 1;
            CString base(name);
            if (const char* dot = std::strrchr(base.GetString(), '.'))
                base = CString(base.GetString(), int(dot - base.GetString()));
            app->m_pszAppName = base;
        }
        RunGuarded([app] { app->InitInstance(); });
        RunGuarded([app, &result] { result = app->ExitInstance(); });
    }
    if (ownApp) {
        EndWindows();
        delete ownApp;
    }
    return result;
}
