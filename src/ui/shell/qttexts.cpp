/*
 * Puts Qt's own texts on the application in Chinese. InstallQtChineseTexts loads each catalog that
 * QtChineseCatalogs names from Qt's translation folder and keeps only those that both load and
 * install. It then installs QtTextsSupplement on top of them. Every kept translator is a child of
 * the application and is returned in install order, with the supplement last.
 */
#include "ui/shell/qttexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QStringList>
#include <QTranslator>
#include <cstring>

namespace syt::ui {

namespace {

// Words of Qt 6 that the catalogs of 6.4 do not translate yet.
class QtTextsSupplement : public QTranslator {
public:
    using QTranslator::QTranslator;

    // Looks up the context and source text in a fixed table by exact byte comparison. An empty
    // QString lets every other text pass on to the catalogs.
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override
    {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        struct Text {
            const char* context;
            const char* source;
            const char* text;
        };
        static const Text texts[] = {
            {"QAbstractFileIconProvider", "Folder", "文件夹"},
            {"QAbstractFileIconProvider", "File Folder", "文件夹"},
            {"QAbstractFileIconProvider", "Drive", "驱动器"},
        };
        // strcmp cannot take null, so a missing context or source answers nothing.
        if (!context || !sourceText)
            return {};
        for (const Text& t : texts) {
            if (std::strcmp(context, t.context) == 0 && std::strcmp(sourceText, t.source) == 0)
                return QString::fromUtf8(t.text);
        }
        return {};
    }
    // It loads no file, so it overrides the emptiness check to count as a translator that has
    // texts.
    bool isEmpty() const override { return false; }
};

}  // namespace

QStringList QtChineseCatalogs()
{
    return {QStringLiteral("qt_zh_CN"), QStringLiteral("qtserialport_zh_CN")};
}

QList<QTranslator*> InstallQtChineseTexts()
{
    QCoreApplication* app = QCoreApplication::instance();
    QList<QTranslator*> installed;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const QString& name : QtChineseCatalogs()) {
        // Each catalog gets its own translator, parented to the application so that a kept one
        // lives as long as the application does.
        auto* t = new QTranslator(app);
        if (t->load(name, folder) && QCoreApplication::installTranslator(t)) {
            installed << t;
        } else {
            qWarning("Qt translation %s not found in %s", qPrintable(name), qPrintable(folder));
            // A translator that failed to load or install is freed at once, so only working ones
            // are returned.
            delete t;
        }
    }
    // Installed last, so it is asked first; it answers only the words the catalogs lack.
    auto* supplement = new QtTextsSupplement(app);
    QCoreApplication::installTranslator(supplement);
    installed << supplement;
    return installed;
}

}  // namespace syt::ui
