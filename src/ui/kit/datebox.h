#pragma once
// A date box that can be empty: shows "yyyy-MM-dd" with a calendar drop-down, or nothing.
// Delete or Backspace on a fully selected box empties it.

#include <QDate>
#include <QDateEdit>

namespace syt::ui {

class DateBox : public QDateEdit {
    Q_OBJECT
public:
    explicit DateBox(QWidget* parent = nullptr);

    bool isEmpty() const;
    void clear() override;
    // An invalid date empties the box.
    void setDateOrEmpty(const QDate& d);
    // The date, or an invalid QDate when empty.
    QDate dateOrNull() const;
    // "yyyy-MM-dd", or empty text.
    QString text() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    static QDate emptyMark();
};

}  // namespace syt::ui
