// The toolkit's floor under a Page Down: a widget program whose window is
// built as Varnel's main window is (a top-level widget holding a menu bar
// with the same titles and, below it, a surface of the same client size),
// that on each Page Down repaints the grid's area, rows of labels and
// cells, with one blit of a ready image, synchronously, and ignores every
// other key. Two ready pages take turns, so each press changes the pixels;
// the top-left pixel of the area holds the number of presses handled
// (0xRRGGBB), so a driver can check that none was lost.
//
// Файл > Открыть runs the toolkit's Open dialog as Varnel runs it (in
// Russian, its own icons, the same give-back of memory afterwards) and puts
// the chosen path in the title as Varnel does, so that what the toolkit
// keeps after its dialog can be measured apart from what we keep.
#include <QApplication>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QLibraryInfo>
#include <QLocale>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPaintEvent>
#include <QScreen>
#include <QSettings>
#include <QTranslator>
#include <QWidget>

#include <random>

#include "mainwnd/ByteGridLayout.h"
#include "platform/base/MemoryGiveBack.h"

namespace {

constexpr POINT kOrigin{9, 10};  // the grid frame's corner in Varnel's client
constexpr int kClientWidth = kOrigin.x + OUTER_RIGHT;
constexpr int kClientHeight = kOrigin.y + OUTER_BOTTOM;
const QColor kFace(240, 240, 240);
const QColor kCell(0xE6, 0xFF, 0xFF);

QRect QtRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

// The area a page covers: row labels, hex cells and character cells.
QRect PageRect()
{
    return QtRect(RowLabelRect(kOrigin, 0)).united(QtRect(CharCellRect(kOrigin, GRID_COLS - 1, GRID_ROWS - 1)));
}

// A page of random bytes drawn as the grid draws one, in the area's own
// coordinates, at the screen's pixel ratio.
QImage MakePage(unsigned seed, const QRect& area, qreal dpr)
{
    QImage image((area.size() * dpr), QImage::Format_RGB32);
    image.setDevicePixelRatio(dpr);
    image.fill(kFace);
    QPainter p(&image);
    p.translate(-area.topLeft());
    std::mt19937 random(seed);
    for (int row = 0; row < GRID_ROWS; ++row) {
        const QRect label = QtRect(RowLabelRect(kOrigin, row));
        p.fillRect(label, Qt::white);
        const unsigned address = (seed * 1000u + unsigned(row)) * GRID_COLS;
        p.drawText(label, Qt::AlignCenter, "0x" + QString("%1").arg(address, 8, 16, QChar('0')).toUpper());
        for (int column = 0; column < GRID_COLS; ++column) {
            const unsigned byte = random() & 0xFF;
            const QRect hex = QtRect(HexCellRect(kOrigin, column, row));
            const QRect character = QtRect(CharCellRect(kOrigin, column, row));
            p.fillRect(hex, kCell);
            p.fillRect(character, kCell);
            p.drawText(hex, Qt::AlignCenter, QString("%1").arg(byte, 2, 16, QChar('0')).toUpper());
            p.drawText(character, Qt::AlignCenter, QChar(byte >= 0x21 && byte < 0x7F ? byte : '.'));
        }
    }
    return image;
}

class Surface : public QWidget {
public:
    explicit Surface(QWidget* parent) : QWidget(parent), m_area(PageRect())
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
        const qreal dpr = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->devicePixelRatio() : 1.0;
        m_pages[0] = MakePage(1, m_area, dpr);
        m_pages[1] = MakePage(2, m_area, dpr);
        Count();
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QPainter p(this);
        if (!m_area.contains(e->rect()))
            p.fillRect(e->rect(), kFace);
        p.drawImage(m_area.topLeft(), m_pages[m_presses % 2]);
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        e->accept();
        if (e->key() != Qt::Key_PageDown)
            return;
        ++m_presses;
        Count();
        repaint(m_area);
    }
    void keyReleaseEvent(QKeyEvent* e) override { e->accept(); }
    bool focusNextPrevChild(bool) override { return false; }

private:
    void Count()
    {
        QImage& page = m_pages[m_presses % 2];
        reinterpret_cast<QRgb*>(page.scanLine(0))[0] = 0xFF000000u | (m_presses & 0xFFFFFFu);
    }

    QRect m_area;
    QImage m_pages[2];
    unsigned m_presses = 0;
};

void OpenThroughTheDialog(QWidget& window)
{
    // Loaded with the first dialog, so the figures before any dialog stay
    // those of the toolkit alone.
    static QTranslator toolkitTexts;
    if (toolkitTexts.isEmpty() &&
        toolkitTexts.load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&toolkitTexts);
    platform_internal::NoteResidentPagesBeforeDialog();
    {
        QFileIconProvider icons;
        QFileDialog dialog(&window, "Открыть");
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setIconProvider(&icons);
        dialog.setFileMode(QFileDialog::ExistingFile);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            window.setWindowTitle("Varnel:  " + dialog.selectedFiles().first());
    }
    platform_internal::ReleaseDialogLeftovers();
}

}  // namespace

int main(int argc, char** argv)
{
    platform_internal::ShareOneHeap();
    QApplication app(argc, argv);
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, QStringLiteral("/dev/null/no-settings"));
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QWidget window(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                Qt::WindowCloseButtonHint);
    window.setWindowTitle("Varnel");
    auto* bar = new QMenuBar(&window);
    QMenu* file = bar->addMenu("Файл");
    QObject::connect(file->addAction("Открыть"), &QAction::triggered, &window,
                     [&window] { OpenThroughTheDialog(window); });
    file->addAction("Закрыть")->setEnabled(false);
    file->addAction("Сохранить")->setEnabled(false);
    QMenu* encoding = bar->addMenu("Отображение")->addMenu("Кодировка символов");
    encoding->addAction("Win");
    encoding->addAction("DOS");
    bar->addMenu("Помощь")->addAction("О программе");
    auto* surface = new Surface(&window);
    const int menuHeight = bar->sizeHint().height();
    window.setFixedSize(kClientWidth, menuHeight + kClientHeight);
    bar->setGeometry(0, 0, kClientWidth, menuHeight);
    surface->setGeometry(0, menuHeight, kClientWidth, kClientHeight);
    window.setFocusProxy(surface);
    // Where Varnel's window opens: the middle of the screen.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        window.move(screen->availableGeometry().center() - window.rect().center());
    window.show();
    surface->setFocus(Qt::OtherFocusReason);
    return app.exec();
}
