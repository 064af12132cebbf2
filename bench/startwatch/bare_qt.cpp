// bench_startup's yardstick: a bare Qt program with a main window and, once the main window
// shows, a modal dialog of a label, a text box and a button, named as the program's login
// dialog (t_login).
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("石韵通"));
    window.resize(1024, 700);
    QTimer::singleShot(0, &window, [&window] {
        window.showMaximized();
        QDialog login(&window);
        login.setObjectName(QStringLiteral("t_login"));
        login.setWindowTitle(QStringLiteral("用户登录"));
        login.setFixedSize(512, 390);
        auto* rows = new QVBoxLayout(&login);
        rows->addWidget(new QLabel(QStringLiteral("用户编号"), &login));
        rows->addWidget(new QLineEdit(&login));
        rows->addWidget(new QPushButton(QStringLiteral("登录"), &login));
        login.exec();
        QApplication::quit();
    });
    return app.exec();
}
