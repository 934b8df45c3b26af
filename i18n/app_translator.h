#pragma once
// Feeds Qt's translation calls from the string bundle.

#include <QString>
#include <QTranslator>

namespace quarvel {

// A translator that Qt always consults: it claims not to be empty although it
// never loads a catalogue of its own.
class AppTranslator : public QTranslator {
public:
    AppTranslator() = default;
    ~AppTranslator() override;

    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override;
};

} // namespace quarvel

// Answers from the process-wide string bundle, with the Qt context as context.
// A text without translation, or with an empty one, comes back as the source text.
class MyTranslator : public quarvel::AppTranslator {
public:
    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
};
