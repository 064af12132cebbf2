// Qt's own dialogs speak Chinese: the file dialog (non-native, as on a desktop without a
// platform dialog) over a folder with a subfolder.
#include "ui/shell/qttexts.h"
#include "support/waits.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <gtest/gtest.h>

using namespace syt::ui;

TEST(QtTexts, FileDialogSpeaksChinese)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("备份")));

    const QList<QTranslator*> installed = InstallQtChineseTexts();
    // Every catalog was found, and the supplement came last.
    EXPECT_EQ(installed.size(), QtChineseCatalogs().size() + 1);

    QStringList texts;
    QString folderType;
    {
        QFileDialog d(nullptr, QStringLiteral("选择文件夹"), dir.path());
        d.setOption(QFileDialog::DontUseNativeDialog);
        d.show();
        auto* model = d.findChild<QFileSystemModel*>();
        ASSERT_NE(model, nullptr);
        const QModelIndex sub = model->index(dir.path() + QStringLiteral("/备份"));
        QTRY_VERIFY_WITH_TIMEOUT(sub.isValid() && !model->data(sub.siblingAtColumn(2)).toString().isEmpty(), syt::test::kHangGuardMs);
        folderType = model->data(sub.siblingAtColumn(2)).toString();
        for (int c = 0; c < model->columnCount(); ++c)
            texts << model->headerData(c, Qt::Horizontal).toString();
        for (const QLabel* l : d.findChildren<QLabel*>())
            texts << l->text();
        for (const QAbstractButton* b : d.findChildren<QAbstractButton*>())
            texts << b->text() << b->toolTip();
        for (const QComboBox* c : d.findChildren<QComboBox*>(QStringLiteral("fileTypeCombo")))
            for (int i = 0; i < c->count(); ++i)
                texts << c->itemText(i);
    }
    for (QTranslator* t : installed) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }

    EXPECT_EQ(folderType, QStringLiteral("文件夹"));
    for (const char* expected : {"名称", "修改日期", "查找范围：", "文件名称(&N)：", "文件类型：", "打开(&O)", "取消",
                                 "新建文件夹", "所有文件 (*)"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected;
    // No English word is left (the texts are labels, buttons, tips, headers and filters).
    const QRegularExpression word(QStringLiteral("[A-Za-z]{3,}"));
    for (const QString& t : texts)
        EXPECT_FALSE(word.match(t).hasMatch()) << t.toStdString();
}
