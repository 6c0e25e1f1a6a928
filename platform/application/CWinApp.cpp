// The application object, the entry point and the icons of the resources.
#include "platform/public/CWinApp.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QIcon>
#include <QPixmap>
#include <QSettings>

#include <cstring>
#include <map>
#include <unordered_map>

#include "platform/application/Endings.h"
#include "platform/base/MemoryGiveBack.h"
#include "platform/public/CWnd.h"
#include "platform/window/Layer.h"
#include "platform/dialogs/ModalBoxes.h"

using namespace platform_internal;

namespace {

CWinApp* g_app = nullptr;

struct IconData {
    const IconTemplate* source = nullptr;
    bool built = false;
    QIcon icon;
};

std::unordered_map<HICON, IconData*>& Icons()
{
    static auto* icons = new std::unordered_map<HICON, IconData*>;
    return *icons;
}

QWidget* MainWindowWidget()
{
    CWnd* main = AfxGetMainWnd();
    return main && main->m_hWnd ? TopWidget(RootOf(Record(main->m_hWnd))) : nullptr;
}

}  // namespace

QIcon platform_internal::IconOf(HICON icon)
{
    auto it = Icons().find(icon);
    if (it == Icons().end())
        return QIcon();
    IconData* d = it->second;
    if (!d->built && d->source) {
        for (const IconImage& image : d->source->images) {
            QPixmap pixmap;
            if (pixmap.loadFromData(image.png, uint(image.pngLength), "PNG"))
                d->icon.addPixmap(pixmap);
        }
        d->built = true;
    }
    return d->icon;
}

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
    ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCTSTR appName) : m_pszAppName(appName)
{
    g_app = this;
    g_mainWindowWidget = &MainWindowWidget;
}

CWinApp::~CWinApp()
{
    if (g_app == this)
        g_app = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() { return 0; }

void CWinApp::SetRegistryKey(LPCTSTR registryKey) { m_pszRegistryKey = registryKey; }

HICON CWinApp::LoadIcon(UINT id) const
{
    // One handle per resource: the icon is shared, never destroyed.
    static std::map<UINT, HICON> loaded;
    if (auto it = loaded.find(id); it != loaded.end())
        return it->second;
    const IconTemplate* t = AfxFindIconTemplate(id);
    if (!t)
        return nullptr;
    auto* d = new IconData;
    d->source = t;
    HICON h = reinterpret_cast<HICON>(std::uintptr_t(0x40000) + 4 * (Icons().size() + 1));
    Icons()[h] = d;
    loaded[id] = h;
    return h;
}

// There is no help content to show.
void CWinApp::OnHelp() {}

CWinApp* AfxGetApp() { return g_app; }

CWnd* AfxGetMainWnd() { return g_app ? g_app->m_pMainWnd : nullptr; }

int AfxWinMain(int argc, char** argv, const ResourceTable& resources)
{
    AfxSetResourceTable(&resources);
    // Before the toolkit starts any thread.
    ShareOneHeap();
    g_mainWindowWidget = &MainWindowWidget;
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
