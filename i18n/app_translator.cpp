/*
 * Answers Qt's translation lookups from the process-wide string bundle. The base class passes a
 * lookup on to QTranslator, and the derived class replaces that with a bundle lookup.
 */
#include "i18n/app_translator.h"

#include "i18n/str_bundle_mgr.h"

#include <string>

namespace quarvel {

AppTranslator::~AppTranslator() = default;

QString AppTranslator::translate(const char* context, const char* sourceText, const char* disambiguation,
                                 int n) const
{
    return QTranslator::translate(context, sourceText, disambiguation, n);
}

bool AppTranslator::isEmpty() const
{
    return false;
}

} // namespace quarvel

QString MyTranslator::translate(const char* context, const char* sourceText, const char* /*disambiguation*/,
                                int /*n*/) const
{
    // A missing translation already comes back as the source text, so an empty result means that
    // an empty text was stored or that there was no source text.
    const std::string text = quarvel::i18n::internal::strBundleManager()->getString(context, sourceText);
    if (!text.empty())
        return QString::fromUtf8(text.c_str());
    return QString::fromUtf8(sourceText);
}
