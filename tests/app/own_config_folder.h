#pragma once
// HOME and the XDG folders of one test's own, under the system's temporary
// folder, in place of the run's: they belong to the user the test acts as
// (nobody, when the tests run as root and take UnprivilegedFileAccess), so
// the permissions the test gives the settings folder and file are the ones
// that count.

#include "app/app_identity.h"
#include "support/restricted_files.h"
#include "support/scoped_environment.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <sys/stat.h>

class OwnConfigFolder {
public:
    OwnConfigFolder()
    {
        EXPECT_TRUE(m_root.isValid());
        handOver(m_root.path());
        for (const char* name : {"home", "config", "data"}) {
            QDir(m_root.path()).mkdir(QString::fromLatin1(name));
            handOver(m_root.filePath(QString::fromLatin1(name)));
        }
        m_environment.set("HOME", m_root.filePath(QStringLiteral("home")).toStdString());
        m_environment.set("XDG_CONFIG_HOME", m_root.filePath(QStringLiteral("config")).toStdString());
        m_environment.set("XDG_DATA_HOME", m_root.filePath(QStringLiteral("data")).toStdString());
        QDir().mkpath(folder());
        handOver(folder());
    }
    // What a test took away is given back, so that the folder can go.
    ~OwnConfigFolder()
    {
        ::chmod(QFile::encodeName(folder()).constData(), 0700);
        ::chmod(QFile::encodeName(file()).constData(), 0600);
    }
    OwnConfigFolder(const OwnConfigFolder&) = delete;
    OwnConfigFolder& operator=(const OwnConfigFolder&) = delete;

    // The folder of the settings file, and the file.
    QString folder() const
    {
        return m_root.filePath(QStringLiteral("config/") + QString::fromUtf8(quarvel::organisationNameText));
    }
    QString file() const { return folder() + QStringLiteral("/Brevinor.conf"); }

    // The file with `bytes`, private as the program keeps it.
    void write(const QByteArray& bytes) const
    {
        QFile out(file());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(out.write(bytes), bytes.size());
        out.close();
        ASSERT_EQ(::chmod(QFile::encodeName(file()).constData(), 0600), 0);
        handOver(file());
    }

    QByteArray bytes() const
    {
        QFile in(file());
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<unreadable>");
    }

    static void handOver(const QString& path)
    {
        testsupport::UnprivilegedFileAccess::handOver(QFile::encodeName(path).toStdString());
    }

private:
    QTemporaryDir m_root;
    brevinor::test::ScopedEnvironment m_environment;
};
