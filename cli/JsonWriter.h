#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Builds JSON text, in the layout of nlohmann::json's dump(2): two spaces a level,
// one member or element a line, "[]" and "{}" when empty. Building a document of json values
// first costs several allocations for every value; this costs none.
class CJsonWriter {
public:
    CJsonWriter& BeginObject();
    CJsonWriter& EndObject();
    CJsonWriter& BeginArray();
    CJsonWriter& EndArray();
    // The name of the next member; the value follows. Names are written as they are.
    CJsonWriter& Key(std::string_view name);
    CJsonWriter& Number(uint64_t value);
    CJsonWriter& Bool(bool value);
    // Escaped as nlohmann::json escapes it, and refused alike when it is not UTF-8.
    CJsonWriter& String(std::string_view value);

    void Reserve(size_t bytes) { text.reserve(bytes); }
    const std::string& Text() const { return text; }

private:
    void BeforeValue();
    CJsonWriter& Open(char bracket);
    CJsonWriter& Close(char bracket);

    std::string text;
    std::vector<char> filled; // per open level: whether it holds a member or element yet
    bool afterKey = false;
};
