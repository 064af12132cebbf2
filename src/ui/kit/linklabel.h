#pragma once
// A label that reads like a link: blue under the mouse, black otherwise; a click opens it.

#include <QLabel>

namespace syt::ui {

class LinkLabel : public QLabel {
public:
    LinkLabel(const QString& text, QString url, QWidget* parent);

protected:
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void setColor(const QColor& c);
    QString m_url;
};

}  // namespace syt::ui
