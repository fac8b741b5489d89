// One line of a trace read back: a JSON object whose values are whole numbers, plain strings (no escapes) and
// arrays of those, which is all a trace record holds.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// Nothing but isArray marks the kind: a string leaves number at 0, and a number leaves text empty.
struct JsonValue {
    int64_t number = 0;
    std::string text;
    std::vector<JsonValue> items;
    bool isArray = false;

    size_t size() const { return items.size(); }
    // The numbers of an array of numbers.
    std::vector<int64_t> numbers() const
    {
        std::vector<int64_t> out;
        for (const JsonValue& item : items)
            out.push_back(item.number);
        return out;
    }
};

using JsonRecord = std::map<std::string, JsonValue>;

// A set lets a test compare the keys without regard to their order in the line.
inline std::set<std::string> keysOf(const JsonRecord& record)
{
    std::set<std::string> keys;
    for (const auto& [key, value] : record)
        keys.insert(key);
    return keys;
}

// Reads strictly from left to right and skips no spaces. It keeps only a view of the text, so the
// caller's string must outlive it, and pos_ is not rewound, so each line needs a reader of its
// own.
class JsonReader {
public:
    explicit JsonReader(std::string_view text) : text_(text) {}

    // The record, or none when the line is not one such object, whole.
    std::optional<JsonRecord> record()
    {
        JsonRecord record;
        if (!take('{'))
            return std::nullopt;
        // The body runs before any comma is looked for, so an object needs at least one pair and
        // {} gives none.
        do {
            std::string key;
            JsonValue value;
            // A repeated key refuses the whole record instead of replacing the earlier value.
            if (!string(key) || !take(':') || !this->value(value) || record.count(key))
                return std::nullopt;
            record[key] = value;
        } while (take(','));
        if (!take('}') || pos_ != text_.size())
            return std::nullopt;
        return record;
    }

private:
    // Moves on only when the character matches, so a failed take can serve as a test for an
    // optional one.
    bool take(char c)
    {
        if (pos_ >= text_.size() || text_[pos_] != c)
            return false;
        ++pos_;
        return true;
    }

    bool string(std::string& out)
    {
        if (!take('"'))
            return false;
        const size_t end = text_.find('"', pos_);
        // An escaped quote would end the search early, but the backslash before it then lies
        // inside the piece and refuses it.
        if (end == std::string_view::npos || text_.substr(pos_, end - pos_).find('\\') != std::string_view::npos)
            return false;
        out = text_.substr(pos_, end - pos_);
        pos_ = end + 1;
        return true;
    }

    bool value(JsonValue& out)
    {
        if (pos_ < text_.size() && text_[pos_] == '"')
            return string(out.text);
        if (take('[')) {
            out.isArray = true;
            // The empty array is settled here because the loop below demands a value after each
            // comma, which also refuses [1,].
            if (take(']'))
                return true;
            do {
                out.items.emplace_back();
                if (!value(out.items.back()))
                    return false;
            } while (take(','));
            return take(']');
        }
        const bool negative = take('-');
        const size_t first = pos_;
        // For -12 the digits build 1, then 12, and the sign is applied last. In 1.5 reading stops
        // at the point, which the caller then refuses.
        while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9')
            out.number = out.number * 10 + (text_[pos_++] - '0');
        out.number = negative ? -out.number : out.number;
        return pos_ > first;
    }

    std::string_view text_;
    size_t pos_ = 0;
};
