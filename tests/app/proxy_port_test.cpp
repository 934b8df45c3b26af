// A proxy port's text reaches the connection test by four roads: typed into
// the Network tab's port field, stored in the settings file, after an
// address's ':' and in an entry of the system's proxy settings. Each road
// must take a text as the same port, or refuse it.
#include "app/network/network_options.h"
#include "app/network/proxy_entry.h"
#include "app/settings/settings_file.h"
#include "app/settings/stored_values.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QValidator>

#include <cstdint>
#include <optional>
#include <string>

namespace {

using Proxy = quarvel::web::internal::NetProxy<char>;

// The port the connection test would send to, if any.
std::optional<std::uint16_t> testedPort(const Proxy& proxy)
{
    thisapp::SProxyAddress address;
    if (thisapp::readProxyAddress(proxy, address).code != 0)
        return std::nullopt;
    return address.port;
}

// The settings file as a hand edit leaves it, read by the program's reader.
// A file of its own for each text: QSettings keeps a file it has read.
Proxy storedProxy(const QString& path, const QByteArray& port)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    // Quotes keep blanks at the ends, as Qt's writer quotes them.
    const bool quoted = port.startsWith(' ') || port.endsWith(' ');
    file.write("[General]\nNetProxyServer=proxy.example\nNetProxyPort=" + (quoted ? '"' + port + '"' : port) + "\n");
    file.close();
    return quarvel::settings::readStoredProxy(QSettings(path, quarvel::settings::settingsFileFormat())).proxy;
}

class PortRoads : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        thisapp::SNetworkTabWidgets widgets;
        widgets.lineEditProxyPort = &field;
        options.attachWidgets(widgets, false);
    }

    QTemporaryDir folder;
    QLineEdit field;
    thisapp::CNetworkOptions options;
};

} // namespace

TEST_F(PortRoads, EveryRoadTakesTheSamePortOrRefusesIt)
{
    struct Case {
        const char* text;
        std::optional<std::uint16_t> port;
    };
    const Case cases[] = {
        {"3128", 3128},
        {"1", 1},
        {"65535", 65535},
        // Leading zeros change nothing: no reader of a port takes them as octal.
        {"0080", 80},
        {"0000000000000000000000443", 443},
        {"", std::nullopt},
        {"0", std::nullopt},
        {"000", std::nullopt},
        {"65536", std::nullopt},
        {"70000", std::nullopt},
        {"2147483648", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        // Earlier versions read a stored port with QString::toInt, which takes these.
        {"+3128", std::nullopt},
        {"-5", std::nullopt},
        {" 3128", std::nullopt},
        {"3128 ", std::nullopt},
        {"31 28", std::nullopt},
        {"80abc", std::nullopt},
        {"0x50", std::nullopt},
        {"1e3", std::nullopt},
        {"\xD9\xA8\xD9\xA0", std::nullopt}, // 80 in Arabic-Indic digits
        {"\xEF\xBC\x98\xEF\xBC\x90", std::nullopt}, // 80 in full-width digits
    };
    int files = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        const QString text = QString::fromUtf8(c.text);

        // Typed into the field: only a port is acceptable, and the field read
        // for the test gives that port (a program's text set there too).
        QString typed = text;
        int cursor = 0;
        EXPECT_EQ(field.validator()->validate(typed, cursor) == QValidator::Acceptable, c.port.has_value());
        field.setText(text);
        Proxy fromField;
        options.readProxyFields(fromField);
        fromField.host = "proxy.example";
        EXPECT_EQ(testedPort(fromField), c.port) << "the field";

        const QString path = folder.filePath(QString::number(++files) + ".conf");
        EXPECT_EQ(testedPort(storedProxy(path, c.text)), c.port) << "the stored port";

        // The port field's 8080 does not count beside one in the address.
        EXPECT_EQ(testedPort(Proxy{0, "proxy.example:" + std::string(c.text), 8080, "", ""}), c.port)
            << "the address";

        Proxy fromEntry;
        thisapp::splitProxyEntry(fromEntry.host, fromEntry.port, "proxy.example:" + std::string(c.text));
        EXPECT_EQ(testedPort(fromEntry), c.port) << "a system entry";
    }
}
