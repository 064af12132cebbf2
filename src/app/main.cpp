#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("石韵通"));
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("石韵通"));
    w.show();
    return app.exec();
}
