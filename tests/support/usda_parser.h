// A small reader of USD text layers (.usda) for the tests: the header line, layer and prim
// metadata, prims (nested), attributes with their types, default values, metadata and time
// samples; values are numbers, strings, identifiers, tuples and arrays. Anything outside that
// grammar is an error with its line, so a test both checks a layer's structure and reads it.
#pragma once

#include <cctype>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace nimbrel::test {

struct UsdValue {
    enum class Kind { kNumber, kString, kIdentifier, kTuple, kArray };
    Kind kind = Kind::kNumber;
    std::string text;  // a number as written, a string's contents, an identifier
    std::vector<UsdValue> items;

    // A number read as the float it spells (inf, -inf and nan included).
    float Float() const { return std::strtof(text.c_str(), nullptr); }
    double Double() const { return std::strtod(text.c_str(), nullptr); }
};

struct UsdAttribute {
    std::string type;  // "point3f[]", "float", ...
    bool uniform = false;
    std::optional<UsdValue> value;
    std::map<std::string, UsdValue> metadata;
    bool timeSampled = false;
    std::vector<std::pair<double, UsdValue>> samples;  // in the order written
};

struct UsdPrim {
    std::string specifier;  // def, over, class
    std::string typeName;
    std::string name;
    std::map<std::string, UsdValue> metadata;
    std::map<std::string, UsdAttribute> attributes;
    std::vector<UsdPrim> children;
};

struct UsdLayer {
    std::map<std::string, UsdValue> metadata;
    std::vector<UsdPrim> prims;
};

class UsdaParser {
public:
    explicit UsdaParser(const std::string& text) : s_(text) {}

    // False with `error` ("line N: what") when the text is not a layer of this grammar.
    bool Parse(UsdLayer& layer, std::string& error)
    {
        const std::string header = "#usda 1.0";
        if (s_.compare(0, header.size(), header) != 0 || (s_.size() > header.size() && s_[header.size()] != '\n'))
            return Fail(error, "the layer does not begin with \"#usda 1.0\"");
        at_ = header.size();
        bool ok = true;
        if (Peek("(")) ok = Metadata(layer.metadata);
        while (ok && (Skip(), at_ < s_.size())) {
            layer.prims.emplace_back();
            ok = Prim(layer.prims.back());
        }
        if (!ok) return Fail(error, problem_);
        return true;
    }

private:
    bool Fail(std::string& error, const std::string& what)
    {
        int line = 1;
        for (size_t i = 0; i < at_ && i < s_.size(); ++i) line += s_[i] == '\n';
        error = "line " + std::to_string(line) + ": " + what;
        return false;
    }
    bool Problem(const std::string& what)
    {
        if (problem_.empty()) problem_ = what;
        return false;
    }
    void Skip()
    {
        while (at_ < s_.size()) {
            if (std::isspace(static_cast<unsigned char>(s_[at_]))) {
                ++at_;
            } else if (s_[at_] == '#') {
                while (at_ < s_.size() && s_[at_] != '\n') ++at_;
            } else {
                break;
            }
        }
    }
    bool Peek(const char* token)
    {
        Skip();
        return s_.compare(at_, std::char_traits<char>::length(token), token) == 0;
    }
    bool Expect(const char* token)
    {
        if (!Peek(token)) return Problem(std::string("expected '") + token + "'");
        at_ += std::char_traits<char>::length(token);
        return true;
    }
    static bool IdentifierStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
    static bool IdentifierPart(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
    // An identifier; with `namespaced`, parts joined by ':' (primvars:displayColor).
    bool Identifier(std::string& out, bool namespaced = false)
    {
        Skip();
        if (at_ >= s_.size() || !IdentifierStart(s_[at_])) return Problem("expected a name");
        const size_t from = at_;
        while (at_ < s_.size() && (IdentifierPart(s_[at_]) ||
                                   (namespaced && s_[at_] == ':' && at_ + 1 < s_.size() && IdentifierStart(s_[at_ + 1]))))
            ++at_;
        out = s_.substr(from, at_ - from);
        return true;
    }
    bool String(std::string& out)
    {
        Skip();
        if (at_ >= s_.size() || s_[at_] != '"') return Problem("expected a string");
        ++at_;
        out.clear();
        while (at_ < s_.size() && s_[at_] != '"') {
            if (s_[at_] == '\n') return Problem("a string runs past the end of its line");
            if (s_[at_] == '\\' && at_ + 1 < s_.size()) {
                ++at_;
                out += s_[at_] == 'n' ? '\n' : s_[at_];
            } else {
                out += s_[at_];
            }
            ++at_;
        }
        if (at_ >= s_.size()) return Problem("a string has no end");
        ++at_;
        return true;
    }
    bool Number(std::string& out)
    {
        Skip();
        const size_t from = at_;
        if (at_ < s_.size() && (s_[at_] == '-' || s_[at_] == '+')) ++at_;
        if (s_.compare(at_, 3, "inf") == 0 || s_.compare(at_, 3, "nan") == 0) {
            at_ += 3;
        } else {
            size_t digits = 0;
            while (at_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[at_]))) ++at_, ++digits;
            if (at_ < s_.size() && s_[at_] == '.') {
                ++at_;
                while (at_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[at_]))) ++at_, ++digits;
            }
            if (digits == 0) {
                at_ = from;
                return Problem("expected a number");
            }
            if (at_ < s_.size() && (s_[at_] == 'e' || s_[at_] == 'E')) {
                ++at_;
                if (at_ < s_.size() && (s_[at_] == '-' || s_[at_] == '+')) ++at_;
                size_t exponent = 0;
                while (at_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[at_]))) ++at_, ++exponent;
                if (exponent == 0) return Problem("a number's exponent has no digits");
            }
        }
        if (at_ < s_.size() && IdentifierPart(s_[at_])) return Problem("a number runs into a name");
        out = s_.substr(from, at_ - from);
        return true;
    }
    // Items between `open` and `close`, separated by commas (a trailing comma allowed).
    template <typename Item>
    bool List(const char* open, const char* close, Item item)
    {
        if (!Expect(open)) return false;
        if (Peek(close)) return Expect(close);
        for (;;) {
            if (!item()) return false;
            if (Peek(",")) {
                Expect(",");
                if (Peek(close)) return Expect(close);
                continue;
            }
            return Expect(close);
        }
    }
    bool Value(UsdValue& v)
    {
        Skip();
        if (at_ >= s_.size()) return Problem("expected a value");
        const char c = s_[at_];
        if (c == '"') {
            v.kind = UsdValue::Kind::kString;
            return String(v.text);
        }
        if (c == '(' || c == '[') {
            v.kind = c == '(' ? UsdValue::Kind::kTuple : UsdValue::Kind::kArray;
            return List(c == '(' ? "(" : "[", c == '(' ? ")" : "]", [&] {
                v.items.emplace_back();
                return Value(v.items.back());
            });
        }
        if (c == '-' || c == '+' || c == '.' || std::isdigit(static_cast<unsigned char>(c)) ||
            s_.compare(at_, 3, "inf") == 0 || s_.compare(at_, 3, "nan") == 0) {
            v.kind = UsdValue::Kind::kNumber;
            return Number(v.text);
        }
        v.kind = UsdValue::Kind::kIdentifier;
        return Identifier(v.text);
    }
    // "( key = value ... )"; a lone string is the doc.
    bool Metadata(std::map<std::string, UsdValue>& out)
    {
        if (!Expect("(")) return false;
        while (!Peek(")")) {
            if (at_ >= s_.size()) return Problem("metadata without ')'");
            std::string key;
            if (Peek("\"")) {
                key = "doc";
            } else {
                if (!Identifier(key) || !Expect("=")) return false;
            }
            if (out.count(key)) return Problem("metadata '" + key + "' given twice");
            if (!Value(out[key])) return false;
            if (Peek(";")) Expect(";");
        }
        return Expect(")");
    }
    bool Prim(UsdPrim& prim)
    {
        if (!Identifier(prim.specifier)) return false;
        if (prim.specifier != "def" && prim.specifier != "over" && prim.specifier != "class")
            return Problem("expected def, over or class, not '" + prim.specifier + "'");
        if (!Peek("\"") && !Identifier(prim.typeName)) return false;
        if (!String(prim.name)) return false;
        if (prim.name.empty() || !IdentifierStart(prim.name[0])) return Problem("'" + prim.name + "' is no prim name");
        for (char c : prim.name)
            if (!IdentifierPart(c)) return Problem("'" + prim.name + "' is no prim name");
        if (Peek("(") && !Metadata(prim.metadata)) return false;
        if (!Expect("{")) return false;
        while (!Peek("}")) {
            if (at_ >= s_.size()) return Problem("a prim without '}'");
            if (Peek("def ") || Peek("over ") || Peek("class ")) {
                prim.children.emplace_back();
                if (!Prim(prim.children.back())) return false;
                continue;
            }
            if (!Attribute(prim)) return false;
        }
        return Expect("}");
    }
    bool Attribute(UsdPrim& prim)
    {
        std::string word, type, name;
        bool uniform = false;
        if (!Identifier(word)) return false;
        if (word == "uniform" || word == "custom") {
            uniform = word == "uniform";
            if (!Identifier(word)) return false;
        }
        type = word;
        if (Peek("[]")) {
            Expect("[]");
            type += "[]";
        }
        if (!Identifier(name, true)) return false;
        UsdAttribute& a = prim.attributes[name];
        if (!a.type.empty() && a.type != type) return Problem("'" + name + "' declared as " + a.type + " and " + type);
        a.type = type;
        a.uniform = a.uniform || uniform;
        if (Peek(".timeSamples")) {
            Expect(".timeSamples");
            if (a.timeSampled) return Problem("'" + name + "' has two sets of time samples");
            a.timeSampled = true;
            if (!Expect("=")) return false;
            return List("{", "}", [&] {
                std::string time;
                if (!Number(time) || !Expect(":")) return false;
                a.samples.emplace_back(std::strtod(time.c_str(), nullptr), UsdValue{});
                return Value(a.samples.back().second);
            });
        }
        if (Peek("=")) {
            Expect("=");
            if (a.value) return Problem("'" + name + "' has two default values");
            a.value.emplace();
            if (!Value(*a.value)) return false;
        }
        if (Peek("(") && !Metadata(a.metadata)) return false;
        return true;
    }

    const std::string& s_;
    size_t at_ = 0;
    std::string problem_;
};

// Parses `text` into `layer`; false with "line N: what" in `error`.
inline bool ParseUsda(const std::string& text, UsdLayer& layer, std::string& error)
{
    return UsdaParser(text).Parse(layer, error);
}

}  // namespace nimbrel::test
