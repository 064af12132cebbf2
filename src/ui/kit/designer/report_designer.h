#pragma once
// The report designer: bands stacked as on the page, objects drawn where they print.
// Click to select, drag to move, drag the corner handle to resize, drag a band's lower
// edge to change its height; the property panel edits what is selected; a double click
// in the field list puts "[field]" into the selected band. Every edit goes through
// ReportDesignDoc, one undo step each. Fields that cannot be computed are outlined red and
// explained under the properties.

#include "core/printing/data.h"
#include "core/printing/design.h"

#include <QDialog>

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace syt::ui {

class ReportDesignCanvas;

class ReportDesigner : public QDialog {
    Q_OBJECT
public:
    // path: the file that "保存" writes. rows and values: what the preview prints and
    // the field list offers.
    ReportDesigner(const QString& path, printing::ReportTemplate tmpl, printing::ReportData rows,
                   printing::ReportValues values, QWidget* parent = nullptr);
    ~ReportDesigner() override;

    const printing::ReportDesignDoc& doc() const { return m_doc; }
    QString path() const { return m_path; }
    // The unreadable file this report replaces: moved to path + ".bak" before the first save.
    void setKeepOldFileOnSave(bool keep) { m_keepOld = keep; }

    int selectedBand() const { return m_band; }
    int selectedObject() const { return m_object; }
    void select(int band, int object = -1);

    // The toolbar's and menus' actions, callable directly.
    int addBand(printing::BandKind kind);
    int addGroup(const QString& expression);
    int addObject(printing::ObjectKind kind);
    int insertField(const QString& text);  // "[goodsid]" or any template text
    bool addImageFromFile(const QString& file);
    void deleteSelection();
    void undo();
    bool save();
    void preview();
    // Problems of the current template, one line each ("主数据 第1个对象：...").
    QStringList issueTexts() const;

    // Editing helpers the canvas uses (mm, band coordinates).
    void commitGeometry(int band, int object, const QRectF& rect);
    void commitMove(int band, int object, int targetBand, const QPointF& topLeft);
    void commitBandHeight(int band, double height);
    bool objectHasIssue(int band, int object) const;
    const printing::ReportData& rows() const { return m_rows; }

Q_SIGNALS:
    void changed();

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void buildUi();
    QWidget* buildPagePanel();
    QWidget* buildBandPanel();
    QWidget* buildObjectPanel();
    void afterEdit();       // refresh everything after a change of the document
    void loadProperties();  // selection -> panel
    void applyObject(const QString& editKey);
    void applyPage(const QString& editKey);
    bool stepFor(const QString& editKey);  // new undo step unless the same field again
    bool confirmClose();
    int targetBand();
    int placeNew(printing::ReportObject o);
    bool readImage(const QString& file, QByteArray* png, QSize* size);

    printing::ReportDesignDoc m_doc;
    QString m_path;
    printing::ReportData m_rows;
    printing::ReportValues m_values;
    printing::NameScope m_scope;
    std::vector<printing::DesignIssue> m_issues;
    bool m_keepOld = false;
    bool m_loading = false;
    bool m_closing = false;
    QString m_lastEdit;
    int m_band = -1;
    int m_object = -1;

    ReportDesignCanvas* m_canvas = nullptr;
    QListWidget* m_fields = nullptr;
    QStackedWidget* m_props = nullptr;
    QLabel* m_issue = nullptr;
    QLabel* m_status = nullptr;
    QAction* m_undo = nullptr;
    QAction* m_delete = nullptr;

    // page panel
    QLineEdit* m_title = nullptr;
    QComboBox* m_paper = nullptr;
    QCheckBox* m_landscape = nullptr;
    QDoubleSpinBox *m_pageW = nullptr, *m_pageH = nullptr;
    QDoubleSpinBox *m_ml = nullptr, *m_mt = nullptr, *m_mr = nullptr, *m_mb = nullptr;
    // band panel
    QLabel* m_bandKind = nullptr;
    QDoubleSpinBox* m_bandHeight = nullptr;
    QLineEdit* m_bandGroup = nullptr;
    // object panel
    QPlainTextEdit* m_text = nullptr;
    QComboBox* m_format = nullptr;
    QDoubleSpinBox *m_x = nullptr, *m_y = nullptr, *m_w = nullptr, *m_h = nullptr;
    QFontComboBox* m_font = nullptr;
    QDoubleSpinBox* m_fontSize = nullptr;
    QCheckBox *m_bold = nullptr, *m_italic = nullptr, *m_underline = nullptr;
    QComboBox *m_halign = nullptr, *m_valign = nullptr;
    QCheckBox *m_fl = nullptr, *m_ft = nullptr, *m_fr = nullptr, *m_fb = nullptr;
    QDoubleSpinBox* m_frameWidth = nullptr;
    QCheckBox *m_wrap = nullptr, *m_stretch = nullptr, *m_shrink = nullptr, *m_hideEmpty = nullptr,
              *m_keepAspect = nullptr;
    QDoubleSpinBox* m_lineWidth = nullptr;
    QPushButton* m_pickImage = nullptr;
};

}  // namespace syt::ui
