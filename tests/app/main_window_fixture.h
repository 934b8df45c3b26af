#pragma once
// A shown main window on an empty settings store, with its widgets found by
// object name, and files to hash in a temporary folder.

#include "app/frames/progress_bar_frame.h"
#include "app/main_window/main_window.h"
#include "identity_scope.h"
#include "settings_fixture.h"

#include <QAction>
#include <QByteArray>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class MainWindowTest : public SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        ASSERT_TRUE(dir.isValid());
    }

    void TearDown() override
    {
        window.reset();
        SettingsTest::TearDown();
    }

    CMainWindow& openWindow()
    {
        window = std::make_unique<CMainWindow>();
        window->show();
        return *window;
    }

    template <typename T>
    T* child(const char* name) const
    {
        return window->findChild<T*>(QString::fromLatin1(name));
    }

    QAction* action(const char* name) const { return child<QAction>(name); }
    CProgressBarFrame* messageFrame() const { return window->findChild<CProgressBarFrame*>(); }
    QString message() const { return messageFrame()->text(); }
    QString hexField() const { return child<QPlainTextEdit>("plainTextEditHashHex")->toPlainText(); }
    QString base64Field() const { return child<QPlainTextEdit>("plainTextEditHashBase64")->toPlainText(); }
    QString caption() const { return child<QLabel>("labelResultCaption")->text(); }
    QComboBox* algorithms() const { return child<QComboBox>("comboBoxSelectAlg"); }

    void setInput(const QString& path) { child<QLineEdit>("lineEditInput")->setText(path); }

    // The start slot itself: the action is disabled while a calculation runs.
    void start()
    {
        messageFrame()->showText(QString());
        QMetaObject::invokeMethod(window.get(), "onUiStartHashCalculation", Qt::DirectConnection);
    }

    QString writeFile(const QString& name, const QByteArray& content)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(content);
        return path;
    }

    // Size bytes of holes: reading them costs no disk.
    QString sparseFile(const QString& name, qint64 size)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.resize(size);
        return path;
    }

    IdentityScope identity; // the window sets the program's own
    QTemporaryDir dir;
    std::unique_ptr<CMainWindow> window;
};
