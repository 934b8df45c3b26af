#pragma once
// Catches every URL the code under test asks the desktop to open (file, http,
// https, mailto), so nothing is really opened and the test can check what
// would have been.

#include <QList>
#include <QObject>
#include <QUrl>

class UrlCapture : public QObject {
    Q_OBJECT

public:
    UrlCapture();
    ~UrlCapture() override;

    QList<QUrl> urls;

public slots:
    void open(const QUrl& url);
};
