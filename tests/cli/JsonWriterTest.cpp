/*
 * Uses nlohmann::ordered_json as the reference for CJsonWriter: equal content is given to both,
 * and the writer's text must match dump(2) exactly, including indents, empty containers and
 * escapes. Invalid UTF-8 must raise the library's own exception type.
 */
#include "cli/JsonWriter.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using nlohmann::ordered_json;

TEST(JsonWriter, LaysOutLikeNlohmannJson) {
    // The ordered variant keeps keys as inserted; the library's default type would sort them and
    // never match the writer's order.
    ordered_json expected;
    expected["size"] = 64176u;
    expected["empty"] = ordered_json::array();
    expected["none"] = ordered_json::object();
    expected["flags"] = {true, false};
    ordered_json item;
    item["number"] = 0u;
    item["bytes"] = {1u, 0x80u, 255u};
    item["max"] = UINT64_MAX;
    expected["items"] = ordered_json::array({item, ordered_json::object()});

    CJsonWriter json;
    json.BeginObject();
    json.Key("size").Number(64176);
    json.Key("empty").BeginArray().EndArray();
    json.Key("none").BeginObject().EndObject();
    json.Key("flags").BeginArray().Bool(true).Bool(false).EndArray();
    json.Key("items").BeginArray().BeginObject();
    json.Key("number").Number(0);
    json.Key("bytes").BeginArray().Number(1).Number(0x80).Number(255).EndArray();
    json.Key("max").Number(UINT64_MAX);
    json.EndObject().BeginObject().EndObject().EndArray();
    json.EndObject();
    EXPECT_EQ(json.Text(), expected.dump(2));
}

TEST(JsonWriter, EscapesStringsLikeNlohmannJson) {
    std::string every;
    for (int c = 1; c < 0x80; ++c)
        every += static_cast<char>(c);
    // The loop above starts at 1, so the zero character has its own entry, with a length because a
    // C string would end there.
    for (const std::string& text :
         {std::string(), std::string("BASS+LEAD  00"), every,
          std::string("caf\xC3\xA9 \xE6\x97\xA5"), std::string("\0", 1)}) {
        CJsonWriter json;
        json.BeginArray().String(text).EndArray();
        EXPECT_EQ(json.Text(), ordered_json::array({text}).dump(2)) << text;
    }
}

TEST(JsonWriter, RefusesWhatIsNotUtf8LikeNlohmannJson) {
    CJsonWriter json;
    EXPECT_THROW(json.String("caf\xE9"), ordered_json::type_error);
}
