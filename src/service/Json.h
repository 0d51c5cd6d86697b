#pragma once

#include <QString>

#include <nlohmann/json.hpp>
#include <string>

namespace enarvi {

// Member order is part of several documents the service reads back, so every JSON value keeps it.
using Json = nlohmann::ordered_json;

inline std::string toUtf8(const QString &text)
{
    return text.toStdString();
}

inline QString fromUtf8(const std::string &text)
{
    return QString::fromStdString(text);
}

} // namespace enarvi
