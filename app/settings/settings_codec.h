#pragma once
// The values of the program's own keys in the settings file: a value text as
// the format hands it over (settings_text.h) turned into the value the store
// reads, and a value the store writes turned into its text, in the forms of
// Qt's native format. No text of the file ever reaches Qt's value
// deserialiser.

#include <QString>
#include <QVariant>

#include <optional>

namespace quarvel::settings {

// What a reader gets for the text of a key: the value, or why there is none.
struct SDecodedValue {
    std::optional<QVariant> value;
    const char* problem = nullptr; // for the log, when there is no value
};

// Numbers against the type of their key (the "LocaleId" blob of earlier
// versions by hand), every other key as text.
SDecodedValue decodeValue(const QString& key, const QString& text);

// The text of a value as Qt's native format writes it; none for a type that
// the file does not hold.
std::optional<QString> storedText(const QVariant& value);

} // namespace quarvel::settings
