/*
 * Holds registry keys and values in file order and converts them from and to the text of a
 * registry export. Parse sorts lines into keys and keeps what it cannot read as marked comment
 * entries, so that Serialize writes them out again instead of losing them. A key has a list of
 * entries for the order and a map from folded names to positions in that list; keyIndex does the
 * same for the keys. Positions are used because the vectors move when they grow, so code that
 * inserts or removes entries must keep list and map in step.
 */
#include "settings/RegistryStore.h"

#include "streams/Format.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace {

constexpr std::string_view kHeader = "REGEDIT4";
constexpr std::string_view kUnicodeHeader = "Windows Registry Editor Version 5.00";
// regedit wraps long hex values near this column; so do we, so that the file stays readable.
constexpr size_t kWrapColumn = 77;

bool IsSpace(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

char Lower(char c) {
    // Changes ASCII letters only, whatever the locale, so the bytes of other UTF-8 characters pass
    // through and É and é stay different.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return Lower(x) == Lower(y); });
}

// Names that compare the same have the same folded form.
std::string Folded(std::string_view name) {
    std::string folded(name);
    std::transform(folded.begin(), folded.end(), folded.begin(), Lower);
    return folded;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && SameName(s.substr(0, prefix.size()), prefix);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    c = Lower(c);
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// 1 to maxDigits hex digits and nothing else.
bool ParseHex(std::string_view s, size_t maxDigits, uint32_t& value) {
    if (s.empty() || s.size() > maxDigits)
        return false;
    value = 0;
    for (char c : s) {
        const int d = HexDigit(c);
        if (d < 0)
            return false;
        // Each digit moves the earlier ones up four bits: "1f" gives 1, then 1 * 16 + 15 = 31. The
        // callers allow at most 8 digits, so nothing is shifted out.
        value = value << 4 | static_cast<uint32_t>(d);
    }
    return true;
}

// A quoted text at pos with \\ and \" escapes; a backslash before any other character stands
// for itself, as a hand-written path would expect.
bool ParseQuoted(std::string_view s, size_t& pos, std::string& text) {
    if (pos >= s.size() || s[pos] != '"')
        return false;
    for (++pos; pos < s.size(); ++pos) {
        const char c = s[pos];
        if (c == '"') {
            // pos ends just after the closing quote, so that the caller can check what follows.
            ++pos;
            return true;
        }
        // Steps over the backslash so that the next character is added as it is: a\\b gives a\b,
        // whereas the \M in C:\Music keeps both characters.
        if (c == '\\' && pos + 1 < s.size() && (s[pos + 1] == '\\' || s[pos + 1] == '"'))
            ++pos;
        text += s[pos];
    }
    return false;
}

// The value's name and the '='; pos is left at the data.
bool ParseNameAndEquals(std::string_view s, size_t& pos, std::string& name) {
    pos = 0;
    if (s.empty())
        return false;
    // The @ stands for the key's unnamed value; name stays empty, which FormatValue turns back
    // into @.
    if (s[0] == '@')
        pos = 1;
    else if (!ParseQuoted(s, pos, name))
        return false;
    while (pos < s.size() && IsSpace(s[pos]))
        ++pos;
    if (pos >= s.size() || s[pos] != '=')
        return false;
    ++pos;
    while (pos < s.size() && IsSpace(s[pos]))
        ++pos;
    return true;
}

// Matches both the hex: and the hex(n): form. A quoted text that ends in a backslash does not
// match and so does not swallow the line after it.
bool IsHexValue(std::string_view line) {
    size_t pos = 0;
    std::string name;
    return ParseNameAndEquals(line, pos, name) && StartsWithNoCase(line.substr(pos), "hex");
}

// "01,02,ff": one or two hex digits per byte; an empty list is no bytes.
bool ParseBytes(std::string_view s, std::vector<uint8_t>& bytes) {
    s = Trim(s);
    if (s.empty())
        return true;
    // "01,02," gives two bytes. A gap as in "01,,02" still fails, because ParseHex refuses an
    // empty piece.
    if (s.back() == ',')
        s.remove_suffix(1); // a trailing comma, as left behind by editing a wrapped value
    while (true) {
        const size_t comma = s.find(',');
        uint32_t byte = 0;
        if (!ParseHex(Trim(s.substr(0, comma)), 2, byte))
            return false;
        bytes.push_back(static_cast<uint8_t>(byte));
        if (comma == std::string_view::npos)
            return true;
        s.remove_prefix(comma + 1);
    }
}

enum class LineKind { Value, Deletion, Unreadable };

// Fills value step by step, so after Unreadable its content may be partial and must not be used;
// after Deletion only the name counts.
LineKind ParseValueLine(std::string_view line, CRegistryValue& value) {
    size_t pos = 0;
    if (!ParseNameAndEquals(line, pos, value.name))
        return LineKind::Unreadable;
    std::string_view data = line.substr(pos);
    if (data.starts_with('"')) {
        std::string text;
        size_t end = 0;
        // Anything but blanks after the closing quote makes the line unreadable, so that the rest
        // is kept and not dropped.
        if (!ParseQuoted(data, end, text) || !Trim(data.substr(end)).empty())
            return LineKind::Unreadable;
        value.type = kRegText;
        value.data.assign(text.begin(), text.end());
        // Stored text ends in a zero byte that the quoted form does not show; FormatValue takes it
        // off again.
        value.data.push_back(0);
        return LineKind::Value;
    }
    if (data == "-")
        return LineKind::Deletion;
    if (StartsWithNoCase(data, "dword:")) {
        uint32_t number = 0;
        // Fewer than eight digits will do: dword:1f is 31, stored as 1F 00 00 00.
        if (!ParseHex(Trim(data.substr(6)), 8, number))
            return LineKind::Unreadable;
        value.type = kRegNumber;
        value.data = {static_cast<uint8_t>(number), static_cast<uint8_t>(number >> 8),
                      static_cast<uint8_t>(number >> 16), static_cast<uint8_t>(number >> 24)};
        return LineKind::Value;
    }
    if (StartsWithNoCase(data, "hex:")) {
        value.type = kRegBinary;
        return ParseBytes(data.substr(4), value.data) ? LineKind::Value : LineKind::Unreadable;
    }
    if (StartsWithNoCase(data, "hex(")) {
        // In hex(7):41,00 the bracket closes at index 5, so the type is the one character at index
        // 4 and the bytes start at index 7.
        const size_t close = data.find("):");
        if (close == std::string_view::npos || !ParseHex(data.substr(4, close - 4), 8, value.type))
            return LineKind::Unreadable;
        return ParseBytes(data.substr(close + 2), value.data) ? LineKind::Value
                                                              : LineKind::Unreadable;
    }
    return LineKind::Unreadable;
}

// The reverse of ParseQuoted: a\b is written as "a\\b" and read back as a\b.
std::string Quote(std::string_view text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"')
            quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

// A text that fits between quotes on one line: one terminating zero and no control characters.
bool IsPlainText(const std::vector<uint8_t>& data) {
    // The test for empty data comes first because end() - 1 below needs at least one byte. A zero
    // inside the text counts as a control character, so such data goes out as hex.
    if (data.empty() || data.back() != 0)
        return false;
    return std::none_of(data.begin(), data.end() - 1,
                        [](uint8_t b) { return b < 0x20 || b == 0x7F; });
}

std::string FormatValue(const CRegistryValue& value) {
    std::string line = (value.name.empty() ? std::string("@") : Quote(value.name)) + '=';
    const std::vector<uint8_t>& data = value.data;
    // A number whose data is not four bytes long goes out in the hex form, which keeps its exact
    // length.
    if (value.type == kRegNumber && data.size() == 4) {
        const uint32_t number =
            data[0] | data[1] << 8 | data[2] << 16 | static_cast<uint32_t>(data[3]) << 24;
        return line + Format("dword:%08x", number) + '\n';
    }
    if (value.type == kRegText && IsPlainText(data))
        return line +
               Quote(
                   std::string_view(reinterpret_cast<const char*>(data.data()), data.size() - 1)) +
               '\n';
    line += value.type == kRegBinary ? std::string("hex:") : Format("hex(%x):", value.type);
    std::string text;
    size_t bytesOnLine = 0;
    for (size_t i = 0; i < data.size(); ++i) {
        std::string piece = Format("%02x", data[i]);
        if (i + 1 < data.size())
            piece += ',';
        // A full continuation line has 2 blanks and 25 pieces of 3 characters, 77 in all, followed
        // by the backslash. The bytesOnLine test puts at least one byte on a line even when the
        // name alone passes the limit.
        if (bytesOnLine > 0 && line.size() + piece.size() > kWrapColumn) {
            text += line + "\\\n";
            line = "  ";
            bytesOnLine = 0;
        }
        line += piece;
        ++bytesOnLine;
    }
    return text + line + '\n';
}

} // namespace

CRegistryStore::Key* CRegistryStore::Find(std::string_view path) {
    // Nameless keys are not in the index, so an empty path finds nothing. The pointer returned is
    // good only until keys grows.
    const auto found = path.empty() ? keyIndex.end() : keyIndex.find(Folded(path));
    return found == keyIndex.end() ? nullptr : &keys[found->second];
}

CRegistryStore::Key& CRegistryStore::AddKey(std::string_view path) {
    // The position is taken before the key is appended. The path must be new: emplace keeps an
    // existing index entry, and the second key could then not be found.
    keyIndex.emplace(Folded(path), keys.size());
    return keys.emplace_back(Key{std::string(path), {}, {}});
}

CRegistryStore::Entry* CRegistryStore::FindEntry(Key& key, std::string_view name) {
    // The map holds live values only, so comments and removed entries are not found here.
    const auto found = key.values.find(Folded(name));
    return found == key.values.end() ? nullptr : &key.entries[found->second];
}

const CRegistryStore::Key* CRegistryStore::Find(std::string_view path) const {
    return const_cast<CRegistryStore*>(this)->Find(path);
}

size_t CRegistryStore::Parse(std::string_view text) {
    keys.assign(1, Key{}); // the lines before the first key
    keyIndex.clear();
    // A UTF-8 byte order mark would otherwise stick to the first line and hide the header.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Every carriage return before the line feed: one kept would not survive a rewrite.
        while (line.ends_with('\r'))
            line.remove_suffix(1);
        lines.push_back(line);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }

    size_t kept = 0;
    size_t current = 0;        // the key that takes the value lines
    bool haveCurrent = false;  // false: value lines belong to no readable key
    bool headerAllowed = true; // the header counts only as the first line
    // Looked up afresh at each use because keys may have grown. While there is no current key the
    // last one is nameless: either the initial key or one added after an unusable key line.
    auto block = [&]() -> Key& { return haveCurrent ? keys[current] : keys.back(); };
    auto keepAside = [&](std::string_view line) {
        block().entries.push_back(
            {true, false, std::string(kUnreadableMark) + std::string(line), {}});
        ++kept;
    };

    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = Trim(lines[i]);
        if (line.empty())
            continue;
        // The flag is cleared by the first line that is not blank, header or not, so a later
        // REGEDIT4 is kept aside like other unreadable lines.
        if (std::exchange(headerAllowed, false) && (line == kHeader || line == kUnicodeHeader))
            continue;
        if (line.front() == ';') {
            // Comments are kept untrimmed and are not counted in the result. Blank lines are
            // dropped, as Serialize sets its own.
            block().entries.push_back({true, false, std::string(lines[i]), {}});
            continue;
        }
        if (line.front() == '[') {
            const std::string_view path =
                line.size() > 2 && line.back() == ']' ? line.substr(1, line.size() - 2) : "";
            // A line such as [-path], the export format's way to delete a key, is not carried out
            // but kept aside, as is an empty name.
            if (!path.empty() && path.front() != '-' && !Trim(path).empty()) {
                // A key that appears twice is merged into its first block, where a value given
                // again replaces the earlier one.
                if (const Key* existing = Find(path)) {
                    current = static_cast<size_t>(existing - keys.data());
                } else {
                    AddKey(path);
                    current = keys.size() - 1;
                }
                haveCurrent = true;
            } else {
                // What follows belongs to a key we cannot name: keep it aside, not in another key.
                haveCurrent = false;
                // The lines kept aside need a nameless key at the end of the list; one that is
                // already there is used again.
                if (!keys.back().path.empty())
                    keys.push_back(Key{});
                keepAside(lines[i]);
            }
            continue;
        }

        std::string logical(line);
        // Remembered so that a wrapped value that proves unreadable is kept line by line as it
        // stood, not joined.
        const size_t first = i;
        // A wrapped hex value goes on in the lines that follow, each a run of hex digits.
        while (logical.ends_with('\\') && IsHexValue(logical) && i + 1 < lines.size() &&
               HexDigit(Trim(lines[i + 1]).empty() ? ' ' : Trim(lines[i + 1]).front()) >= 0) {
            logical.pop_back();
            logical += Trim(lines[++i]);
        }
        CRegistryValue value;
        const LineKind kind = haveCurrent ? ParseValueLine(logical, value) : LineKind::Unreadable;
        if (kind == LineKind::Unreadable) {
            for (size_t j = first; j <= i; ++j)
                keepAside(lines[j]);
        } else if (kind == LineKind::Deletion) {
            // Undoes a value read earlier from this text; the deletion line itself is not kept.
            DeleteValue(keys[current].path, value.name);
        } else {
            // The path is a view into keys. That works because this key exists already, so
            // SetValue adds none and keys does not move.
            SetValue(keys[current].path, value.name, value.type, value.data);
        }
    }
    return kept;
}

std::string CRegistryStore::Serialize() const {
    std::string text = std::string(kHeader) + '\n';
    for (const Key& key : keys) {
        // Lines kept aside after a key stay with it, so that reading them again changes nothing.
        if (!key.path.empty())
            text += "\n[" + key.path + "]\n";
        else if (&key == &keys.front() && !key.entries.empty())
            text += '\n';
        for (const Entry& entry : key.entries) {
            if (!entry.removed)
                text += entry.isComment ? entry.line + '\n' : FormatValue(entry.value);
        }
    }
    return text;
}

bool CRegistryStore::HasKey(std::string_view path) const {
    return Find(path) != nullptr;
}

void CRegistryStore::CreateKey(std::string_view path) {
    if (!path.empty() && !Find(path))
        AddKey(path);
}

const CRegistryValue* CRegistryStore::FindValue(std::string_view path,
                                                std::string_view name) const {
    // The cast is needed because FindEntry takes a Key that is not const. The pointer returned
    // goes into the store and may go stale at its next change.
    Key* key = const_cast<CRegistryStore*>(this)->Find(path);
    const Entry* entry = key ? FindEntry(*key, name) : nullptr;
    return entry ? &entry->value : nullptr;
}

void CRegistryStore::SetValue(std::string_view path, std::string_view name, uint32_t type,
                              std::span<const uint8_t> data) {
    CreateKey(path);
    Key* key = Find(path);
    // Null only for an empty path, which CreateKey ignores.
    if (!key)
        return;
    // An existing value is changed in place and keeps its position and first spelling: setting
    // "volume" over "Volume" still writes "Volume".
    if (Entry* entry = FindEntry(*key, name)) {
        entry->value.type = type;
        entry->value.data.assign(data.begin(), data.end());
        return;
    }
    // Taken before the push_back, the size is the position the new entry will have.
    key->values.emplace(Folded(name), key->entries.size());
    key->entries.push_back(
        {false, false, {}, {std::string(name), type, {data.begin(), data.end()}}});
}

bool CRegistryStore::DeleteValue(std::string_view path, std::string_view name) {
    Key* key = Find(path);
    Entry* entry = key ? FindEntry(*key, name) : nullptr;
    if (!entry)
        return false;
    // Marked, not erased: taking the entry out would shift the later ones and spoil their
    // positions in the map. Setting the name again appends a new entry.
    entry->removed = true;
    key->values.erase(Folded(name));
    return true;
}

// Puts a commented copy in front of the value and leaves the value itself live, for the caller to
// overwrite.
size_t CRegistryStore::KeepAsUnreadable(std::string_view path, std::string_view name) {
    Key* key = Find(path);
    Entry* entry = key ? FindEntry(*key, name) : nullptr;
    if (!entry)
        return 0;
    // A wrapped value gives a comment for each of its lines.
    std::vector<Entry> comments;
    const std::string lines = FormatValue(entry->value);
    std::string_view text = lines;
    while (!text.empty()) {
        // FormatValue ends its text with a line feed, so one is found in each round and end + 1
        // stays within the text.
        const size_t end = text.find('\n');
        comments.push_back(
            {true, false, std::string(kUnreadableMark) + std::string(text.substr(0, end)), {}});
        text.remove_prefix(end + 1);
    }
    // Worked out before the insert, which may move the entries and leave the pointer dangling.
    const size_t at = static_cast<size_t>(entry - key->entries.data());
    key->entries.insert(key->entries.begin() + static_cast<ptrdiff_t>(at), comments.begin(),
                        comments.end());
    // With the value at position 2 and one comment inserted, positions from 2 on go up by one, and
    // the value is found at 3.
    for (auto& [folded, index] : key->values) {
        if (index >= at)
            index += comments.size();
    }
    return comments.size();
}

// Gives the live values in file order; the pointers go into the store and hold until it is next
// changed.
std::vector<const CRegistryValue*> CRegistryStore::Values(std::string_view path) const {
    std::vector<const CRegistryValue*> values;
    if (const Key* key = Find(path)) {
        for (const Entry& entry : key->entries) {
            if (!entry.isComment && !entry.removed)
                values.push_back(&entry.value);
        }
    }
    return values;
}
