#pragma once
// A settings file with entries of every kind the program does not use: what
// Qt's own writer makes of string lists, byte arrays, rectangles, sizes,
// points, date times and other variants (@ByteArray, @Rect, @Size, @Point,
// @DateTime, @Variant) under keys of other sections, and lines no writer
// makes, as hand edits leave them. Our writer must give each back as it stood.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QPoint>
#include <QRect>
#include <QSettings>
#include <QSize>
#include <QStringList>

// Qt's writer at `scratchPath`, with two of the program's keys beside the
// others ("LogLevel" 3 and "NetProxyServer").
inline QByteArray foreignEntriesOfQtsWriter(const QString& scratchPath)
{
    {
        QSettings writer(scratchPath, QSettings::IniFormat);
        writer.setValue("LogLevel", 3);
        writer.setValue("NetProxyServer", "proxy.lan");
        writer.setValue("Plain", " some text; with, specials ");
        writer.setValue("Recent/Files", QStringList{"/home/me/a b.iso", "c,d", QString::fromUtf8("\xC3\xB8")});
        writer.setValue("Recent/Empty", QStringList());
        writer.setValue("Window/Geometry", QByteArray("\x01\xd9\xd0\xcb\x00\x03\xff", 7));
        writer.setValue("Window/Rect", QRect(1, 2, 30, 40));
        writer.setValue("Window/Size", QSize(640, 480));
        writer.setValue("Window/Point", QPoint(5, -6));
        writer.setValue("History/When", QDateTime(QDate(2026, 12, 17), QTime(10, 30), Qt::UTC));
        writer.setValue("History/List", QVariantList{1, QStringLiteral("two"), 3.5});
        writer.setValue("History/Map", QVariantMap{{QStringLiteral("a"), 1}, {QStringLiteral("b"), QRect(0, 0, 2, 2)}});
        writer.setValue("History/Number", 42);
    }
    QFile file(scratchPath);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// Lines no writer makes. "Twice=1" is read over by the "Twice=2" after it,
// and the "Sec\k" line of [General] by the [Sec] one (Qt reads sections in
// the order of their names): Qt's writer drops them, and so does ours.
inline const QByteArray foreignHandEdits = "[Hand]\n"
                                           "no equals sign here\n"
                                           "=no key\n"
                                           "Twice=1\n"
                                           "Continued=a\\\n"
                                           "  and more\n"
                                           "Twice=2\n"
                                           "[Hand\\Deeper]\n"
                                           "Quoted=\"spans\n"
                                           "two lines\"\n"
                                           "[]\n"
                                           "under=a header that cannot be read\n"
                                           "[Sec]\n"
                                           "k=from its own section\n"
                                           "[General]\n"
                                           "Sec\\k=read over by the [Sec] line\n"
                                           "[Hand]\n"
                                           "Again=in a second section of the name\n";

inline bool isReadOver(const QByteArray& line)
{
    return line == "Twice=1" || line.startsWith("Sec\\k=");
}
