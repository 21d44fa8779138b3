// Scene reader: a line reader over the keyword lines of a scene, the three forms of motion
// blocks (the key lists of version 1, the channel key lists of version 2 and the channel
// envelopes of later versions), item references resolved after the whole file, and the
// parent loop check.
#include "platform/layout/scene_reader.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <istream>

#include "platform/layout/stand_in_host.h"

namespace nimbrel {

namespace {

constexpr double kDegree = 3.14159265358979323846 / 180.0;

std::string Trim(const std::string& s)
{
    const char* blanks = " \t\r\n\f\v";
    const size_t b = s.find_first_not_of(blanks);
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(blanks) - b + 1);
}

std::vector<std::string> Tokens(const std::string& s)
{
    std::vector<std::string> out;
    size_t at = 0;
    while (true) {
        at = s.find_first_not_of(" \t", at);
        if (at == std::string::npos) break;
        const size_t end = s.find_first_of(" \t", at);
        out.push_back(s.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end;
    }
    return out;
}

enum class NumberResult { kOk, kNotANumber, kNotFinite };

NumberResult ParseReal(const std::string& token, double& out)
{
    if (token.empty()) return NumberResult::kNotANumber;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(token.c_str(), &end);
    if (end == token.c_str() || *end != '\0') return NumberResult::kNotANumber;
    // Out of range (errno ERANGE) overflows to infinity, which is refused below; underflow
    // to a tiny or zero value is kept.
    if (!std::isfinite(v)) return NumberResult::kNotFinite;
    out = v;
    return NumberResult::kOk;
}

bool ParseInt(const std::string& token, long& out)
{
    if (token.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(token.c_str(), &end, 10);
    if (end == token.c_str() || *end != '\0' || errno != 0 || v < -2147483647L || v > 2147483647L) return false;
    out = v;
    return true;
}

bool ParseHex(const std::string& token, unsigned long& out)
{
    if (token.empty() || token.size() > 8 || token[0] == '-' || token[0] == '+') return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long v = std::strtoul(token.c_str(), &end, 16);
    if (end == token.c_str() || *end != '\0' || errno != 0) return false;
    out = v;
    return true;
}

// An item id as later versions write it before a name: eight hexadecimal digits.
bool IsItemId(const std::string& token)
{
    if (token.size() != 8) return false;
    for (char c : token)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// The rest of `text` after its first `count` blank-separated words.
std::string AfterWords(const std::string& text, int count)
{
    size_t at = 0;
    for (int i = 0; i < count; ++i) {
        at = text.find_first_not_of(" \t", at);
        if (at == std::string::npos) return {};
        at = text.find_first_of(" \t", at);
        if (at == std::string::npos) return {};
    }
    return Trim(text.substr(at));
}

// The host shows an object by its file name without folder and extension. Folders may be
// separated by '/', '\' or, after a device name, ':'.
std::string ObjectNameFromPath(std::string path)
{
    if (path.size() >= 2 && path.front() == '"' && path.back() == '"') path = path.substr(1, path.size() - 2);
    const size_t cut = path.find_last_of("/\\:");
    std::string base = cut == std::string::npos ? path : path.substr(cut + 1);
    const size_t dot = base.rfind('.');
    if (dot != std::string::npos && dot > 0) base.erase(dot);
    return base;
}

// The behaviours by their numbers; false for a number no behaviour has (then: stop).
bool BehaviorFromNumber(long n, CurveBehavior& out)
{
    switch (n) {
    case 0: out = CurveBehavior::kReset; return true;
    case 1: out = CurveBehavior::kConstant; return true;
    case 2: out = CurveBehavior::kRepeat; return true;
    case 3: out = CurveBehavior::kOscillate; return true;
    case 4: out = CurveBehavior::kOffsetRepeat; return true;
    case 5: out = CurveBehavior::kLinear; return true;
    default: out = CurveBehavior::kConstant; return false;
    }
}

// A number as the scene wrote it, for messages.
std::string Shown(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", v);
    return text;
}

const char* TypeWord(int type, bool plural)
{
    switch (type) {
    case NB_ITEM_LIGHT: return plural ? "lights" : "light";
    case NB_ITEM_CAMERA: return plural ? "cameras" : "camera";
    default: return plural ? "objects" : "object";
    }
}

class Reader {
public:
    Reader(std::istream& in, const std::string& name, SceneDescription& scene)
        : in_(in), name_(name), scene_(scene)
    {
    }

    bool Run();
    const std::string& Error() const { return error_; }

private:
    static constexpr size_t kNoItem = static_cast<size_t>(-1);

    // A reference to an item by type and ordinal, resolved when the whole file is read.
    struct Reference {
        size_t item;
        bool target;
        int type;
        long ordinal;  // from 0
        int line;
        std::string text;  // as written, for the message
    };

    // The next line, trimmed; false at the end of the file.
    bool NextLine();
    // The next line that is not blank.
    bool NextContentLine();
    bool Fail(int line, const std::string& reason);
    void Warn(int line, const std::string& text);
    // Parses every token as a finite number.
    bool Numbers(const std::vector<std::string>& tokens, size_t from, std::vector<double>& out);

    size_t AddItem(int type, const std::string& name);
    bool ReadMotion(const std::string& keyword);
    bool ReadKeyList(const std::string& keyword, int blockLine, ItemMotion& motion);
    bool ReadChannelLists(const std::string& keyword, int blockLine, ItemMotion& motion);
    bool ReadEnvelopes(const std::string& keyword, int blockLine, ItemMotion& motion);
    bool ReadEnvelope(int channelLine, const std::string& channel, CMotionCurve* curve);
    // A key of the later forms from "value time spantype p1 ... p6" (from the value on);
    // `channel` names the channel in warnings, `spanWarned` keeps them to one per channel.
    CurveKey EnvelopeKey(const std::vector<double>& v, const std::string& channel, bool& spanWarned);
    // Adds the key to the curve, with a warning when it takes the place of another.
    void PutKey(CMotionCurve& curve, const CurveKey& key, const std::string& channel);
    void SetBehaviors(CMotionCurve& curve, long before, long after, const std::string& channel);
    bool ReadBehaviorPairs(const std::string& value);
    std::string ChannelName(long index) const;
    bool ReadReference(const std::string& keyword, const std::string& value);
    bool SkipBlock(int openLine, const char* what, bool braces);
    bool Resolve();
    bool CheckParentLoops();

    std::istream& in_;
    const std::string& name_;
    SceneDescription& scene_;
    std::string error_;
    std::string line_;
    int lineNumber_ = 0;

    size_t current_ = kNoItem;  // the item the item-level keywords apply to
    bool inBone_ = false;       // a bone's keywords are passed over
    size_t lastMotion_ = kNoItem;
    std::string motionName_;          // "ObjectMotion of 'Ship'", for messages
    // The channels of the last version 2 motion, in order, as indexes into the motion of
    // lastMotion_ (-1 for a channel read and dropped), until its behaviours are read.
    std::vector<int> lastChannels_;
    std::vector<bool> hasMotion_;
    std::vector<int> parentLine_;
    std::vector<Reference> references_;
};

bool Reader::NextLine()
{
    std::string raw;
    if (!std::getline(in_, raw)) return false;
    ++lineNumber_;
    line_ = Trim(raw);
    return true;
}

bool Reader::NextContentLine()
{
    while (NextLine())
        if (!line_.empty()) return true;
    return false;
}

bool Reader::Fail(int line, const std::string& reason)
{
    error_ = name_ + ":" + std::to_string(line) + ": " + reason;
    return false;
}

void Reader::Warn(int line, const std::string& text)
{
    scene_.warnings.push_back(name_ + ":" + std::to_string(line) + ": " + text);
}

bool Reader::Numbers(const std::vector<std::string>& tokens, size_t from, std::vector<double>& out)
{
    out.clear();
    for (size_t i = from; i < tokens.size(); ++i) {
        double v = 0.0;
        switch (ParseReal(tokens[i], v)) {
        case NumberResult::kOk:
            out.push_back(v);
            break;
        case NumberResult::kNotFinite:
            return Fail(lineNumber_, "'" + tokens[i] + "' is not a finite number");
        case NumberResult::kNotANumber:
            return Fail(lineNumber_, "'" + tokens[i] + "' is not a number");
        }
    }
    return true;
}

size_t Reader::AddItem(int type, const std::string& name)
{
    SceneItem item;
    item.type = type;
    item.name = name;
    item.line = lineNumber_;
    scene_.items.push_back(std::move(item));
    hasMotion_.push_back(false);
    parentLine_.push_back(0);
    current_ = scene_.items.size() - 1;
    inBone_ = false;
    return current_;
}

bool Reader::Run()
{
    if (!NextLine() || line_ != "LWSC") return Fail(1, "not a scene file (it does not begin with \"LWSC\")");
    if (!NextLine()) return Fail(2, "the scene ends before its version");
    long version = 0;
    if (!ParseInt(line_, version)) return Fail(lineNumber_, "'" + line_ + "' is not a scene version");
    if (version < 1 || version > 5)
        return Fail(lineNumber_, "unknown scene version " + std::to_string(version) + " (known: 1 to 5)");
    scene_.version = static_cast<int>(version);

    while (NextLine()) {
        if (line_.empty()) continue;
        const size_t blank = line_.find_first_of(" \t");
        const std::string keyword = line_.substr(0, blank);
        const std::string value = blank == std::string::npos ? std::string() : Trim(line_.substr(blank));

        if (keyword == "FramesPerSecond") {
            double fps = 0.0;
            const NumberResult r = ParseReal(value, fps);
            if (r == NumberResult::kNotFinite) return Fail(lineNumber_, "'" + value + "' is not a finite number");
            if (r != NumberResult::kOk || fps <= 0.0) return Fail(lineNumber_, "FramesPerSecond wants a rate above 0");
            if (fps < kMinFramesPerSecond || fps > kMaxFramesPerSecond)
                return Fail(lineNumber_, "FramesPerSecond " + value + " lies outside 0.001 to 1000 frames a second");
            scene_.framesPerSecond = fps;
        } else if (keyword == "LoadObject" || keyword == "LoadObjectLayer") {
            // LoadObjectLayer LAYER [ID] PATH
            std::string path = value;
            if (keyword == "LoadObjectLayer") {
                path = AfterWords(value, 1);
                const std::vector<std::string> words = Tokens(path);
                if (words.size() > 1 && IsItemId(words[0])) path = AfterWords(path, 1);
            }
            if (path.empty()) return Fail(lineNumber_, keyword + " wants the object's file");
            AddItem(NB_ITEM_OBJECT, ObjectNameFromPath(path));
        } else if (keyword == "AddNullObject") {
            std::string name = value;
            const std::vector<std::string> words = Tokens(value);
            if (words.size() > 1 && IsItemId(words[0])) name = AfterWords(value, 1);
            AddItem(NB_ITEM_OBJECT, name.empty() ? "Null" : name);
        } else if (keyword == "AddLight") {
            AddItem(NB_ITEM_LIGHT, "Light");
        } else if (keyword == "AddCamera") {
            AddItem(NB_ITEM_CAMERA, "Camera");
        } else if (keyword == "LightName" || keyword == "CameraName") {
            const int type = keyword == "LightName" ? NB_ITEM_LIGHT : NB_ITEM_CAMERA;
            if (!inBone_ && current_ != kNoItem && scene_.items[current_].type == type && !value.empty())
                scene_.items[current_].name = value;
        } else if (keyword == "AddBone") {
            inBone_ = true;
        } else if (keyword == "ObjectMotion" || keyword == "LightMotion" || keyword == "CameraMotion" ||
                   keyword == "BoneMotion") {
            if (!ReadMotion(keyword)) return false;
        } else if (keyword == "EndBehavior") {
            long n = 0;
            if (!ParseInt(value, n)) return Fail(lineNumber_, "EndBehavior wants 0 (reset), 1 (stop) or 2 (repeat)");
            if (!inBone_ && lastMotion_ != kNoItem) {
                CurveBehavior after = CurveBehavior::kConstant;
                if (!BehaviorFromNumber(n, after))
                    Warn(lineNumber_, "end behaviour " + std::to_string(n) + " of the " + motionName_ +
                                          " is not known; its value holds after the last key");
                for (CMotionCurve& c : scene_.items[lastMotion_].motion.channels) c.SetBehaviors(c.Before(), after);
            }
        } else if (keyword == "Pre/PostBehavior") {
            if (!ReadBehaviorPairs(value)) return false;
        } else if (keyword == "ParentObject" || keyword == "ParentItem" || keyword == "TargetObject" ||
                   keyword == "TargetItem") {
            if (!ReadReference(keyword, value)) return false;
        } else if (keyword == "PivotPoint" || keyword == "PivotPosition") {
            std::vector<double> v;
            if (!Numbers(Tokens(value), 0, v)) return false;
            if (v.size() < 3) return Fail(lineNumber_, keyword + " wants three numbers");
            if (!inBone_ && current_ != kNoItem) scene_.items[current_].pivot = Vector3D(v[0], v[1], v[2]);
        } else if (keyword == "Plugin") {
            if (!SkipBlock(lineNumber_, "Plugin", false)) return false;
        } else if (keyword[0] == '{') {
            if (!SkipBlock(lineNumber_, "block", true)) return false;
        }
        // Everything else is not ours.
    }
    return Resolve() && CheckParentLoops();
}

bool Reader::SkipBlock(int openLine, const char* what, bool braces)
{
    int depth = 1;
    while (NextLine()) {
        if (braces) {
            if (!line_.empty() && line_[0] == '{') ++depth;
            else if (!line_.empty() && line_[0] == '}') --depth;
        } else {
            const std::string word = line_.substr(0, line_.find_first_of(" \t"));
            if (word == "Plugin") ++depth;
            else if (word == "EndPlugin") --depth;
        }
        if (depth == 0) return true;
    }
    return Fail(openLine, std::string("the ") + what + " begun here is cut off by the end of the file");
}

bool Reader::ReadMotion(const std::string& keyword)
{
    const int blockLine = lineNumber_;
    // Whose motion: a bone's is read and dropped; a camera or light motion with no item of its
    // kind waiting for one stands for the scene's one camera (version 1 names none) or a light.
    ItemMotion dropped;
    ItemMotion* motion = &dropped;
    size_t owner = kNoItem;
    if (keyword != "BoneMotion" && !inBone_) {
        const int type = keyword == "ObjectMotion" ? NB_ITEM_OBJECT : keyword == "LightMotion" ? NB_ITEM_LIGHT : NB_ITEM_CAMERA;
        if (current_ != kNoItem && scene_.items[current_].type == type && !hasMotion_[current_]) {
            owner = current_;
        } else if (type == NB_ITEM_OBJECT) {
            return Fail(blockLine, "ObjectMotion without an object before it");
        } else {
            owner = AddItem(type, type == NB_ITEM_LIGHT ? "Light" : "Camera");
        }
        hasMotion_[owner] = true;
        motion = &scene_.items[owner].motion;
    }
    lastMotion_ = owner;
    motionName_ = owner == kNoItem ? keyword : keyword + " of '" + scene_.items[owner].name + "'";
    lastChannels_.clear();

    if (!NextContentLine()) return Fail(blockLine, "the " + keyword + " block is cut off by the end of the file");
    bool ok = false;
    if (line_.rfind("NumChannels", 0) == 0)
        ok = ReadEnvelopes(keyword, blockLine, *motion);
    else if (scene_.version == 2)
        ok = ReadChannelLists(keyword, blockLine, *motion);
    else
        ok = ReadKeyList(keyword, blockLine, *motion);
    // A dropped motion's behaviours are read and dropped with it.
    if (owner == kNoItem) std::fill(lastChannels_.begin(), lastChannels_.end(), -1);
    return ok;
}

std::string Reader::ChannelName(long index) const
{
    return "channel " + std::to_string(index) + " of the " + motionName_;
}

// Version 1: the channel count, the key count, then per key a line of channel values and a
// line "frame linear tension continuity bias". Rotations are in degrees.
bool Reader::ReadKeyList(const std::string& keyword, int blockLine, ItemMotion& motion)
{
    const std::string cutOff = "the " + keyword + " block is cut off by the end of the file";
    long channels = 0;
    if (!ParseInt(line_, channels) || channels < 1)
        return Fail(lineNumber_, "'" + line_ + "' is not a channel count of " + keyword +
                                     " (a whole number from 1 to 2147483647)");
    if (!NextContentLine()) return Fail(blockLine, cutOff);
    long keys = 0;
    const int countLine = lineNumber_;
    if (!ParseInt(line_, keys) || keys < 0) return Fail(lineNumber_, "'" + line_ + "' is not a key count of " + keyword);

    std::vector<double> values, spline;
    for (long k = 0; k < keys; ++k) {
        if (!NextContentLine())
            return Fail(blockLine, cutOff + " (after " + std::to_string(k) + " of " + std::to_string(keys) + " keys)");
        const std::vector<std::string> valueTokens = Tokens(line_);
        double probe = 0.0;
        if (ParseReal(valueTokens[0], probe) == NumberResult::kNotANumber)
            return Fail(countLine, keyword + " announces " + std::to_string(keys) + " keys but gives " + std::to_string(k));
        if (!Numbers(valueTokens, 0, values)) return false;
        if (values.size() < static_cast<size_t>(channels))
            return Fail(lineNumber_, "a key of " + std::to_string(channels) + " channels has " +
                                         std::to_string(values.size()) + " values");
        if (!NextContentLine())
            return Fail(blockLine, cutOff + " (after " + std::to_string(k) + " of " + std::to_string(keys) + " keys)");
        if (!Numbers(Tokens(line_), 0, spline)) return false;
        if (spline.size() < 5) return Fail(lineNumber_, "a key wants its frame, linear flag, tension, continuity and bias");

        CurveKey key;
        key.time = spline[0];
        key.shape = spline[1] != 0.0 ? SpanShape::kLinear : SpanShape::kSpline;
        key.tension = spline[2];
        key.continuity = spline[3];
        key.bias = spline[4];
        if (motion.channels[0].HasKeyAt(key.time))
            Warn(lineNumber_, "a second key at frame " + Shown(key.time) + " in the " + motionName_ +
                                  "; it takes the place of the first");
        for (long c = 0; c < channels && c < ItemMotion::kChannels; ++c) {
            const bool angle = c >= ItemMotion::kHeading && c <= ItemMotion::kBank;
            key.value = angle ? values[c] * kDegree : values[c];
            motion.channels[c].SetKey(key);
        }
    }
    return true;
}

// Version 2: the channel count, then per channel its key count and one line per key,
// "value time spantype p1 p2 p3 ..." as in the later envelopes (times in seconds, rotations in
// radians); the behaviours follow the block on a line "Pre/PostBehavior", a pair per channel.
bool Reader::ReadChannelLists(const std::string& keyword, int blockLine, ItemMotion& motion)
{
    const std::string cutOff = "the " + keyword + " block is cut off by the end of the file";
    long channels = 0;
    if (!ParseInt(line_, channels) || channels < 1)
        return Fail(lineNumber_, "'" + line_ + "' is not a channel count of " + keyword +
                                     " (a whole number from 1 to 2147483647)");
    motion.timesInSeconds = true;
    std::vector<double> v;
    for (long c = 0; c < channels; ++c) {
        const std::string channel = ChannelName(c);
        if (!NextContentLine()) return Fail(blockLine, cutOff);
        long keys = 0;
        const int countLine = lineNumber_;
        if (!ParseInt(line_, keys) || keys < 0)
            return Fail(lineNumber_, "'" + line_ + "' is not a key count of " + channel);
        CMotionCurve dropped;
        CMotionCurve* curve = c < ItemMotion::kChannels ? &motion.channels[c] : &dropped;
        lastChannels_.push_back(curve == &dropped ? -1 : static_cast<int>(c));
        bool spanWarned = false;
        for (long k = 0; k < keys; ++k) {
            if (!NextContentLine()) return Fail(blockLine, cutOff);
            const std::vector<std::string> words = Tokens(line_);
            double probe = 0.0;
            if (words.size() < 2 || ParseReal(words[0], probe) == NumberResult::kNotANumber)
                return Fail(countLine, channel + " announces " + std::to_string(keys) + " keys but gives " +
                                           std::to_string(k));
            if (!Numbers(words, 0, v)) return false;
            if (v.size() < 3) return Fail(lineNumber_, "a key wants its value, time and span type");
            PutKey(*curve, EnvelopeKey(v, channel, spanWarned), channel);
        }
    }
    return true;
}

bool Reader::ReadBehaviorPairs(const std::string& value)
{
    // Only the channel key lists are followed by one.
    if (lastChannels_.empty()) return true;
    std::vector<double> v;
    if (!Numbers(Tokens(value), 0, v)) return false;
    const size_t channels = lastChannels_.size();
    // One pair for every channel, or one pair for them all.
    if (v.size() % 2 != 0 || (v.size() != 2 && v.size() != 2 * channels))
        return Fail(lineNumber_, "Pre/PostBehavior wants a pair of behaviours for each of the " +
                                     std::to_string(channels) + " channels, or one pair for all");
    for (size_t c = 0; c < channels; ++c) {
        const size_t at = v.size() == 2 ? 0 : 2 * c;
        if (v[at] != std::floor(v[at]) || v[at + 1] != std::floor(v[at + 1]))
            return Fail(lineNumber_, "Pre/PostBehavior wants whole numbers");
        CMotionCurve dropped;
        const int index = lastChannels_[c];
        CMotionCurve& curve =
            index >= 0 && lastMotion_ != kNoItem ? scene_.items[lastMotion_].motion.channels[index] : dropped;
        SetBehaviors(curve, static_cast<long>(v[at]), static_cast<long>(v[at + 1]), ChannelName(static_cast<long>(c)));
    }
    lastChannels_.clear();
    return true;
}

// Later versions: "NumChannels N", then per channel "Channel I" and an envelope block.
bool Reader::ReadEnvelopes(const std::string& keyword, int blockLine, ItemMotion& motion)
{
    long channels = 0;
    const std::string count = AfterWords(line_, 1);
    if (!ParseInt(count, channels) || channels < 0)
        return Fail(lineNumber_, "NumChannels wants a count of channels (a whole number from 0 to 2147483647), not '" +
                                     count + "'");
    motion.timesInSeconds = true;
    for (long i = 0; i < channels; ++i) {
        if (!NextContentLine()) return Fail(blockLine, "the " + keyword + " block is cut off by the end of the file");
        const std::vector<std::string> words = Tokens(line_);
        if (words[0] != "Channel" || words.size() < 2)
            return Fail(lineNumber_, keyword + " announces " + std::to_string(channels) + " channels but gives " +
                                         std::to_string(i));
        long index = 0;
        if (!ParseInt(words[1], index) || index < 0 || index >= channels)
            return Fail(lineNumber_, "Channel " + words[1] + ": the " + keyword + " has " + std::to_string(channels) +
                                         " channels, numbered 0 to " + std::to_string(channels - 1));
        // Channels this reader has no use for are read and dropped.
        CMotionCurve dropped;
        CMotionCurve* curve = index < ItemMotion::kChannels ? &motion.channels[index] : &dropped;
        if (!ReadEnvelope(lineNumber_, ChannelName(index), curve)) return false;
    }
    return true;
}

CurveKey Reader::EnvelopeKey(const std::vector<double>& v, const std::string& channel, bool& spanWarned)
{
    auto p = [&v](size_t i) { return v.size() > 2 + i ? v[2 + i] : 0.0; };  // p1 .. p6
    CurveKey key;
    key.value = v[0];
    key.time = v[1];
    const double type = v[2];
    if (type == 5.0) {
        key.shape = SpanShape::kBezier2D;
        for (size_t i = 0; i < 4; ++i) key.param[i] = p(i + 1);
        return key;
    }
    key.param[0] = p(4);
    key.param[1] = p(5);
    if (type == 0.0) {
        key.shape = SpanShape::kSpline;
        key.tension = p(1);
        key.continuity = p(2);
        key.bias = p(3);
    } else if (type == 1.0) {
        key.shape = SpanShape::kHermite;
    } else if (type == 2.0) {
        key.shape = SpanShape::kBezier;
    } else if (type == 3.0) {
        key.shape = SpanShape::kLinear;
    } else if (type == 4.0) {
        key.shape = SpanShape::kStepped;
    } else {
        key.shape = SpanShape::kLinear;
        if (!spanWarned)
            Warn(lineNumber_, "span type " + Shown(type) + " in " + channel +
                                  " is not known; its spans are taken as straight lines");
        spanWarned = true;
    }
    return key;
}

void Reader::PutKey(CMotionCurve& curve, const CurveKey& key, const std::string& channel)
{
    if (curve.HasKeyAt(key.time))
        Warn(lineNumber_, "a second key at " + Shown(key.time) + " s in " + channel + "; it takes the place of the first");
    curve.SetKey(key);
}

void Reader::SetBehaviors(CMotionCurve& curve, long before, long after, const std::string& channel)
{
    CurveBehavior b = CurveBehavior::kConstant, a = CurveBehavior::kConstant;
    const bool knownBefore = BehaviorFromNumber(before, b);
    const bool knownAfter = BehaviorFromNumber(after, a);
    if (!knownBefore || !knownAfter)
        Warn(lineNumber_, "behaviour " + std::to_string(knownBefore ? after : before) + " of " + channel +
                              " is not known; the end key's value holds there");
    curve.SetBehaviors(b, a);
}

// "{ Envelope", the key count, "Key value time shape p1 p2 p3 ...", "Behaviors pre post", "}".
// Key times are in seconds and rotations in radians.
bool Reader::ReadEnvelope(int channelLine, const std::string& channel, CMotionCurve* curve)
{
    const std::string cutOff = "the channel begun here is cut off by the end of the file";
    if (!NextContentLine()) return Fail(channelLine, cutOff);
    if (line_[0] != '{') return Fail(lineNumber_, "a channel wants its envelope block, not '" + line_ + "'");
    if (!NextContentLine()) return Fail(channelLine, cutOff);
    long keys = 0;
    const int countLine = lineNumber_;
    if (!ParseInt(line_, keys) || keys < 0) return Fail(lineNumber_, "'" + line_ + "' is not a key count");
    const CurveBehavior rest = CurveBehavior::kConstant;
    curve->SetBehaviors(rest, rest);
    long given = 0;
    bool spanWarned = false, blockWarned = false;
    std::vector<double> v;
    while (NextContentLine()) {
        const std::vector<std::string> words = Tokens(line_);
        if (words[0][0] == '}') {
            if (given < keys)
                return Fail(countLine, "the envelope announces " + std::to_string(keys) + " keys but gives " +
                                           std::to_string(given));
            return true;
        }
        if (words[0] == "Key") {
            if (given == keys)
                return Fail(lineNumber_, "the envelope announces " + std::to_string(keys) + " keys but gives more");
            if (!Numbers(words, 1, v)) return false;
            if (v.size() < 3) return Fail(lineNumber_, "a key wants its value, time and shape");
            PutKey(*curve, EnvelopeKey(v, channel, spanWarned), channel);
            ++given;
        } else if (words[0] == "Behaviors") {
            long before = 1, after = 1;
            if (words.size() < 3 || !ParseInt(words[1], before) || !ParseInt(words[2], after))
                return Fail(lineNumber_, "Behaviors wants two numbers");
            SetBehaviors(*curve, before, after, channel);
        } else if (words[0][0] == '{') {
            // A block within the envelope (an expression, a modifier) changes the channel in
            // ways not followed here.
            const std::string block = Trim(line_.substr(1));
            if (!blockWarned)
                Warn(lineNumber_, "the '" + (block.empty() ? std::string("{") : block) + "' block in " + channel +
                                      " is not evaluated; the channel follows its keys alone");
            blockWarned = true;
            if (!SkipBlock(lineNumber_, "block", true)) return false;
        }
    }
    return Fail(channelLine, cutOff);
}

bool Reader::ReadReference(const std::string& keyword, const std::string& value)
{
    const bool target = keyword.rfind("Target", 0) == 0;
    Reference ref{current_, target, NB_ITEM_OBJECT, 0, lineNumber_, keyword + " " + value};
    if (keyword == "ParentObject" || keyword == "TargetObject") {
        // Versions 1 and 2 (whose item lines are version 1's) count objects from 1, later
        // versions from 0.
        long n = 0;
        if (!ParseInt(value, n)) return Fail(lineNumber_, keyword + " wants an object number");
        ref.ordinal = scene_.version <= 2 ? n - 1 : n;
    } else {
        // An item number: the type in the top four bits (1 object, 2 light, 3 camera, 4 bone),
        // the ordinal below; a bone's object is in the low sixteen bits, and the item rides
        // with that object.
        unsigned long id = 0;
        if (!ParseHex(value, id)) return Fail(lineNumber_, keyword + " wants an item number");
        const unsigned long kind = id >> 28;
        if (kind == 1 || kind == 2 || kind == 3) {
            ref.type = kind == 1 ? NB_ITEM_OBJECT : kind == 2 ? NB_ITEM_LIGHT : NB_ITEM_CAMERA;
            ref.ordinal = static_cast<long>(id & 0x0FFFFFFFUL);
        } else if (kind == 4) {
            ref.ordinal = static_cast<long>(id & 0xFFFFUL);
        } else {
            return Fail(lineNumber_, keyword + " " + value + " names no object, light, camera or bone");
        }
    }
    if (inBone_ || current_ == kNoItem) return true;
    if (!target) parentLine_[current_] = lineNumber_;
    references_.push_back(ref);
    return true;
}

bool Reader::Resolve()
{
    std::vector<int> byType[3];
    for (size_t i = 0; i < scene_.items.size(); ++i) byType[scene_.items[i].type].push_back(static_cast<int>(i));
    for (const Reference& ref : references_) {
        const std::vector<int>& list = byType[ref.type];
        if (ref.ordinal < 0 || ref.ordinal >= static_cast<long>(list.size()))
            return Fail(ref.line, ref.text + ": there is no such " + std::string(TypeWord(ref.type, false)) +
                                      " (the scene has " + std::to_string(list.size()) + " " +
                                      TypeWord(ref.type, list.size() != 1) + ")");
        const int other = list[static_cast<size_t>(ref.ordinal)];
        SceneItem& item = scene_.items[ref.item];
        if (other == static_cast<int>(ref.item))
            return Fail(ref.line, "'" + item.name + "' cannot " + (ref.target ? "target" : "be the parent of") + " itself");
        (ref.target ? item.target : item.parent) = other;
    }
    return true;
}

bool Reader::CheckParentLoops()
{
    // Walk up from each item; meeting an item of the walk under way closes a loop.
    std::vector<unsigned char> state(scene_.items.size(), 0);  // 0 unseen, 1 on this walk, 2 clear
    for (size_t start = 0; start < scene_.items.size(); ++start) {
        int at = static_cast<int>(start);
        while (at >= 0 && state[at] == 0) {
            state[at] = 1;
            at = scene_.items[at].parent;
        }
        if (at >= 0 && state[at] == 1) {
            std::string names = "'" + scene_.items[at].name + "'";
            for (int p = scene_.items[at].parent; p != at; p = scene_.items[p].parent) names += " -> '" + scene_.items[p].name + "'";
            names += " -> '" + scene_.items[at].name + "'";
            return Fail(parentLine_[at], "the parents form a loop: " + names);
        }
        for (at = static_cast<int>(start); at >= 0 && state[at] == 1; at = scene_.items[at].parent) state[at] = 2;
    }
    return true;
}

}  // namespace

bool ReadScene(std::istream& in, const std::string& fileName, SceneDescription& scene, std::string& error)
{
    scene = SceneDescription();
    Reader reader(in, fileName, scene);
    if (reader.Run()) return true;
    error = reader.Error();
    return false;
}

bool ReadSceneFile(const std::string& path, SceneDescription& scene, std::string& error)
{
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        error = path + ": is a folder, not a scene file";
        return false;
    }
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read" + (errno ? std::string(": ") + std::strerror(errno) : std::string());
        return false;
    }
    return ReadScene(in, path, scene, error);
}

std::vector<HostItemID> FillStandInHost(const SceneDescription& scene, CStandInHost& host)
{
    std::vector<HostItemID> ids;
    ids.reserve(scene.items.size());
    for (const SceneItem& item : scene.items) {
        const HostItemID id = host.AddItem(item.type, item.name);
        host.SetMotion(id, item.motion);
        host.SetPivot(id, item.pivot);
        ids.push_back(id);
    }
    // Each parent is set before the parents above it, deepest items first: the host's loop
    // check then walks only the part of the chain already linked, so a chain of N items is
    // linked in linear time, not quadratic. (The reader refused loops already.)
    const size_t n = scene.items.size();
    const auto parentOf = [&](size_t i) {
        const int p = scene.items[i].parent;
        return p >= 0 && static_cast<size_t>(p) < n ? static_cast<size_t>(p) : n;
    };
    std::vector<size_t> depth(n, 0);
    std::vector<unsigned char> known(n, 0);  // 0 not yet, 1 on the walk under way, 2 known
    std::vector<size_t> walk;
    for (size_t start = 0; start < n; ++start) {
        walk.clear();
        size_t at = start;
        while (at < n && known[at] == 0) {
            known[at] = 1;
            walk.push_back(at);
            at = parentOf(at);
        }
        size_t d = at < n && known[at] == 2 ? depth[at] + 1 : 0;
        for (auto it = walk.rbegin(); it != walk.rend(); ++it, ++d) {
            depth[*it] = d;
            known[*it] = 2;
        }
    }
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return depth[a] > depth[b]; });
    for (const size_t i : order) {
        const SceneItem& item = scene.items[i];
        if (item.parent >= 0) host.SetParent(ids[i], ids[static_cast<size_t>(item.parent)]);
    }
    for (size_t i = 0; i < n; ++i) {
        const SceneItem& item = scene.items[i];
        if (item.target >= 0) host.SetTarget(ids[i], ids[static_cast<size_t>(item.target)]);
    }
    return ids;
}

}  // namespace nimbrel
