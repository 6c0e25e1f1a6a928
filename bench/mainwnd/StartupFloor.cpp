// The toolkit's own start, the floor of the start-up benchmark: a widget
// application that shows one top-level window titled like Varnel's, of
// the same size, with a menu bar, and paints its client area in the cell
// colour. No layer, no grid, no translations.
#include <QApplication>
#include <QMenuBar>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>

namespace {

class Client : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0xE6, 0xFF, 0xFF)); }
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Varnel");
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QMenuBar;
    bar->addMenu("Файл")->addAction("Открыть...");
    bar->addMenu("Справка")->addAction("О программе...");
    layout->setMenuBar(bar);
    layout->addWidget(new Client);
    window.resize(687, 400);
    window.show();
    return app.exec();
}
