#pragma once
// The program's file-name codec for one test, as main() installs it, and
// Qt's own locale codec back after (it is process-wide).

#include "platform/gui/file_names.h"

#include <QTextCodec>

namespace brevinor::test {

class LosslessFileNamesScope {
public:
    LosslessFileNamesScope() : m_previous(QTextCodec::codecForLocale())
    {
        m_installed = quarvel::platform::useLosslessFileNames();
    }
    LosslessFileNamesScope(const LosslessFileNamesScope&) = delete;
    LosslessFileNamesScope& operator=(const LosslessFileNamesScope&) = delete;
    ~LosslessFileNamesScope() { QTextCodec::setCodecForLocale(m_previous); }

    bool installed() const { return m_installed; }

private:
    QTextCodec* m_previous;
    bool m_installed = false;
};

} // namespace brevinor::test
