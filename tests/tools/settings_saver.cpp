// Another process of the program that saves the settings, as the program's
// stores do, for the tests of several processes at once. It acts on the lines
// of its standard input and answers each on its standard output:
//
//   save KEY VALUE MOMENT   one store that sets KEY and saves; with MOMENT
//                           N > 0, the process stops itself (SIGSTOP) at the
//                           N-th moment of that store's use of the lock
//                           (taken, its new copy written, let go, in turn),
//                           having said "stopped N". Answers "saved 1" or
//                           "saved 0" (the save was told as failed).
//   loop KEY COUNT          COUNT saves (with 0, saves until SIGUSR1 comes),
//                           one store each, of KEY set to "KEY-1", "KEY-2"
//                           ..., each checking first that the value it saved
//                           last is there. Answers "started" as it begins,
//                           and "done LOST FAILED" at its end: the saves
//                           whose value was gone by the next, and those told
//                           as failed.
//
// It ends at the end of its input.
#include "app/settings/app_settings.h"
#include "app/settings/settings_file.h"
#include "app/settings/settings_lock.h"

#include <QCoreApplication>
#include <QString>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

namespace {

using quarvel::settings::ELockMoment;

volatile std::sig_atomic_t stopRequested = 0;

void requestStop(int)
{
    stopRequested = 1;
}

void answer(const std::string& line)
{
    std::cout << line << std::endl;
}

// Stops this process at the `stopAt`-th moment from now (none for 0).
class StopAt {
public:
    explicit StopAt(int stopAt) : m_stopAt(stopAt)
    {
        quarvel::settings::setLockObserver([this](ELockMoment moment, quarvel::settings::SettingsLock::EWait) {
            if (moment == ELockMoment::Taken || moment == ELockMoment::LettingGo)
                reached();
        });
        quarvel::settings::setBeforeFirstByte([this](int) { reached(); });
    }
    ~StopAt()
    {
        quarvel::settings::setLockObserver(nullptr);
        quarvel::settings::setBeforeFirstByte(nullptr);
    }
    StopAt(const StopAt&) = delete;
    StopAt& operator=(const StopAt&) = delete;

private:
    void reached()
    {
        if (++m_moments != m_stopAt)
            return;
        answer("stopped " + std::to_string(m_moments));
        std::raise(SIGSTOP);
    }

    int m_stopAt;
    int m_moments = 0;
};

bool save(const QString& key, const QString& value)
{
    CAppSettings settings;
    settings.setValue(key, value);
    return settings.commit();
}

QString stored(const QString& key)
{
    return CAppSettings().value(key).toString();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    struct sigaction action{};
    action.sa_handler = requestStop;
    action.sa_flags = SA_RESTART;
    sigaction(SIGUSR1, &action, nullptr);
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string verb;
        std::string key;
        words >> verb >> key;
        const QString name = QString::fromStdString(key);
        if (verb == "save") {
            std::string value;
            int moment = 0;
            words >> value >> moment;
            const StopAt stop(moment);
            answer(std::string("saved ") + (save(name, QString::fromStdString(value)) ? "1" : "0"));
        } else if (verb == "loop") {
            int count = 0;
            words >> count;
            int lost = 0;
            int failed = 0;
            QString last;
            answer("started");
            for (int i = 1; count == 0 ? stopRequested == 0 : i <= count; ++i) {
                if (!last.isEmpty() && stored(name) != last)
                    ++lost;
                last = name + QLatin1Char('-') + QString::number(i);
                if (!save(name, last))
                    ++failed;
            }
            answer("done " + std::to_string(lost) + " " + std::to_string(failed));
        } else {
            answer("unknown " + line);
        }
    }
    return 0;
}
