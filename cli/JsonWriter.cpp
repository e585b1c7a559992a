/*
 * Appends JSON tokens straight to one string. Inside an object or array, BeforeValue puts the
 * comma, line break and indent ahead of each key, value or opening bracket. Open pushes a level
 * onto filled and Close pops it, so begin and end calls must pair up. Key sets afterKey, which
 * keeps the following value on the key's line.
 */
#include "cli/JsonWriter.h"

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>

using namespace std::string_view_literals;

void CJsonWriter::BeforeValue() {
    if (afterKey) {
        afterKey = false;
        return;
    }
    if (filled.empty())
        return;
    // The first entry of a level gets no comma; at depth 2 a second entry gets a comma, a line
    // break and four spaces.
    text += filled.back() ? ",\n"sv : "\n"sv;
    filled.back() = true;
    text.append(2 * filled.size(), ' ');
}

CJsonWriter& CJsonWriter::Open(char bracket) {
    BeforeValue();
    text += bracket;
    filled.push_back(false);
    return *this;
}

CJsonWriter& CJsonWriter::Close(char bracket) {
    const bool wasFilled = filled.back();
    filled.pop_back();
    if (wasFilled) {
        text += '\n';
        text.append(2 * filled.size(), ' ');
    }
    text += bracket;
    return *this;
}

CJsonWriter& CJsonWriter::BeginObject() {
    return Open('{');
}

CJsonWriter& CJsonWriter::EndObject() {
    return Close('}');
}

CJsonWriter& CJsonWriter::BeginArray() {
    return Open('[');
}

CJsonWriter& CJsonWriter::EndArray() {
    return Close(']');
}

CJsonWriter& CJsonWriter::Key(std::string_view name) {
    BeforeValue();
    text += '"';
    text += name;
    text += "\": "sv;
    afterKey = true;
    return *this;
}

CJsonWriter& CJsonWriter::Number(uint64_t value) {
    BeforeValue();
    // The largest uint64_t, 18446744073709551615, has exactly 20 digits.
    char digits[20];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    text.append(digits, end);
    return *this;
}

CJsonWriter& CJsonWriter::Bool(bool value) {
    BeforeValue();
    text += value ? "true"sv : "false"sv;
    return *this;
}

CJsonWriter& CJsonWriter::String(std::string_view value) {
    BeforeValue();
    const bool plain = std::all_of(value.begin(), value.end(), [](char c) {
        return c >= 0x20 && c < 0x7F && c != '"' && c != '\\';
    });
    if (plain) {
        text += '"';
        text += value;
        text += '"';
    } else {
        text += nlohmann::json(value).dump();
    }
    return *this;
}
