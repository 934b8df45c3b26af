/*
 * Writes error pairs as "type/code", joined by commas. The longer overloads build on the shorter
 * ones, and the record overloads split their record into pairs first. The first pair is written
 * even when its code is 0; later ones only when theirs is not, so {5, 4020, 53, 2} gives
 * "5/4020,53/2".
 */
#include "foundation/errors/error_records.h"

namespace quarvel::err {

namespace {

void appendPair(std::string& out, const SErrorCode& pair)
{
    out += std::to_string(pair.type);
    out += '/';
    out += std::to_string(pair.code);
}

void appendFurther(std::string& out, const SErrorCode& pair)
{
    if (pair.code == 0)
        return;
    out += ',';
    appendPair(out, pair);
}

} // namespace

std::string errorText(const SErrorCode& first)
{
    std::string out;
    appendPair(out, first);
    return out;
}

std::string errorText(const SErrorCode& first, const SErrorCode& second)
{
    std::string out = errorText(first);
    appendFurther(out, second);
    return out;
}

// A zero second pair leaves no gap: 5/60, 0/0, 1/5 reads "5/60,1/5".
std::string errorText(const SErrorCode& first, const SErrorCode& second, const SErrorCode& third)
{
    std::string out = errorText(first, second);
    appendFurther(out, third);
    return out;
}

std::string errorText(const SError& error)
{
    return errorText(SErrorCode{error.type, error.code}, SErrorCode{error.subType, error.subCode});
}

std::string errorText(const SErrorChain& chain)
{
    return errorText(chain.first, chain.second, chain.third);
}

} // namespace quarvel::err
