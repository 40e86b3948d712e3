/*
 * Turns a level's JSON text into a checked LevelData, or throws a LevelError that names the file
 * and the field at fault. LoadLevelFile reads the bytes under a size bound and hands them to
 * ParseLevel, which goes from syntax and duplicate keys to single fields, then to the counts a
 * match needs, and last to whether everything lies inside the arena. Reader carries the file name
 * and does the type and range checks, and the caller passes it the path of each field. The order
 * matters: the theme is read before the boxes that borrow its colours, the bonus flag before the
 * lists it makes optional, and the floor before the arena measured from it. The first fault ends
 * the parse, so a LevelData that comes back has passed all the checks here. CheckLevel then runs
 * LevelValidator over the result and returns text instead of throwing.
 */
#include "content/level_data.h"

#include "content/content.h"
#include "content/level_validator.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <cstdint>
#include <cstdio>
#include <map>
#include <sstream>
#include <string_view>
#include <type_traits>
#include <variant>

#include <nlohmann/json.hpp>

#include "content/pieces/registry.h"

namespace vt::content {

using nlohmann::json;

// The base class is built first, so the message copies file and field before the members move them
// away. With a field it reads "Level3.json: walls[2].size: sizes must be above 0"; with an empty
// field that middle part is left out, as for faults of the whole file.
LevelError::LevelError(std::string file, std::string field, const std::string& problem)
    : std::runtime_error(file + ": " + (field.empty() ? std::string() : field + ": ") + problem),
      file_(std::move(file)),
      field_(std::move(field)) {}

// Compares with the registry's kind name, which ParseLevel stores in each device, and not with the
// JSON list key. A kind the level doesn't use gives 0.
int LevelData::DeviceCount(const std::string& kind) const {
    return static_cast<int>(std::count_if(devices.begin(), devices.end(), [&](const LevelDevice& d) { return d.kind == kind; }));
}

namespace {

// Edits between two keys, a swap of neighbours counting as one: "obstacels"
// is one slip from "obstacles". Only the start of a long key is compared, as
// the cost grows with its length.
size_t EditDistance(std::string_view whole, std::string_view b) {
    // The table grows with the product of both lengths, and this key comes from the file, so it is
    // cut to 64 bytes. The known keys are short and stay whole.
    const std::string_view a = whole.substr(0, 64);
    // d[i][j] is the cost of turning the first i bytes of a into the first j bytes of b. Row 0 and
    // column 0 stand for an empty prefix, so their cost is the length of the other one.
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i)
        for (size_t j = 1; j <= b.size(); ++j) {
            // The cheapest of dropping a byte, adding one, or going on diagonally, where the
            // comparison adds 1 if the bytes differ and 0 if they match. "wals" against "walls"
            // comes to 1, for the one added letter.
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] != b[j - 1])});
            // The last two bytes are each other's mirror, so the swap costs 1 on top of the
            // prefixes before both. The guards on i and j keep the indices i - 2 and j - 2 from
            // going below 0.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

// A key as a message shows it: cut short, control bytes escaped.
std::string ShownKey(const std::string& key) {
    std::string out;
    for (size_t i = 0; i < key.size() && i < 40; ++i) {
        // Unsigned, so bytes of 0x80 and above don't turn negative and count as control bytes;
        // UTF-8 text passes through as it is. A newline comes out as \x0a.
        const unsigned char c = static_cast<unsigned char>(key[i]);
        if (c < 0x20 || c == 0x7f || c == '"' || c == '\\') {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\x%02x", c);
            out += esc;
        } else {
            out += static_cast<char>(c);
        }
    }
    // The limit counts bytes of the key and not of the output, so a key full of escapes can still
    // show longer than 40 characters.
    if (key.size() > 40) out += "...";
    return out;
}

std::string QuotedKey(const std::string& key) { return "\"" + ShownKey(key) + "\""; }

// Reads one level object with the file name and the path of the field at
// hand, so every complaint can say exactly where it is.
class Reader {
public:
    explicit Reader(std::string file) : file_(std::move(file)) {}

    // Being noreturn lets Point, Colour and Rotation end in a Fail call without a return value
    // after it. Nothing here collects faults: the first one leaves the parse.
    [[noreturn]] void Fail(const std::string& field, const std::string& problem) const {
        throw LevelError(file_, field, problem);
    }

    // Returns a reference into obj, which must outlive its use. A key given as null counts as
    // present and then fails the type check of whoever reads it. Callers check that obj is an
    // object first, otherwise the complaint would be about a missing field.
    const json& Require(const json& obj, const std::string& path, const char* key) const {
        auto it = obj.find(key);
        if (it == obj.end()) Fail(Join(path, key), "missing field");
        return *it;
    }

    static std::string Join(const std::string& path, const std::string& key) {
        return path.empty() ? std::string(key) : path + "." + key;
    }
    static std::string Index(const std::string& path, size_t i) { return path + "[" + std::to_string(i) + "]"; }

    float Number(const json& v, const std::string& field) const {
        if (!v.is_number()) Fail(field, "expected a number");
        const double d = v.get<double>();
        // Bounded as a double, before narrowing, so the float is always finite and at most a
        // million in size.
        if (!std::isfinite(d) || std::fabs(d) > 1e6) Fail(field, "number out of range");
        return static_cast<float>(d);
    }

    // A whole number in lo..hi, checked at its full width before it is
    // narrowed: 4294967299 must not pass as 3.
    int Integer(const json& v, const std::string& field, int lo, int hi, const std::string& range) const {
        // JSON numbers written with a fraction or an exponent are stored as floating point, so 3.0
        // is refused here even though its value is whole.
        if (!v.is_number_integer()) Fail(field, "expected a whole number");
        // Values above INT64_MAX would wrap to negative in the signed read below:
        // 18446744073709551615 would become -1 and pass wherever lo is below 0.
        if (v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) Fail(field, range);
        const std::int64_t n = v.get<std::int64_t>();
        if (n < lo || n > hi) Fail(field, range);
        return static_cast<int>(n);
    }

    bool Bool(const json& v, const std::string& field) const {
        if (!v.is_boolean()) Fail(field, "expected true or false");
        return v.get<bool>();
    }

    std::string String(const json& v, const std::string& field) const {
        if (!v.is_string()) Fail(field, "expected a string");
        return v.get<std::string>();
    }

    const json& Array(const json& v, const std::string& field) const {
        if (!v.is_array()) Fail(field, "expected an array");
        return v;
    }

    const json& Object(const json& v, const std::string& field) const {
        if (!v.is_object()) Fail(field, "expected an object");
        return v;
    }

    // An object whose keys must all be known: a misspelt key would
    // otherwise be dropped without a word and its default used.
    const json& Object(const json& v, const std::string& field, const std::vector<std::string_view>& known) const {
        // The type check comes first, since iterating over an array or a plain value has no keys
        // to compare.
        Object(v, field);
        std::vector<std::string> unknown;
        // The json type keeps its keys sorted, so unknown keys are listed alphabetically and not
        // in file order. The first of them also gives the field path of the error.
        for (auto it = v.begin(); it != v.end(); ++it)
            if (std::none_of(known.begin(), known.end(), [&](std::string_view k) { return it.key() == k; }))
                unknown.push_back(it.key());
        if (unknown.empty()) return v;
        std::string problem = unknown.size() == 1 ? "unknown key " : "unknown keys ";
        // At most five are spelt out, which also bounds the number of EditDistance runs for a file
        // full of strange keys. With seven unknown keys the message ends in "and 2 more".
        for (size_t i = 0; i < unknown.size() && i < 5; ++i) {
            // The result of min_element is dereferenced, so known must not be empty. On a tie the
            // name listed first wins.
            const std::string_view nearest =
                *std::min_element(known.begin(), known.end(), [&](std::string_view a, std::string_view b) {
                    return EditDistance(unknown[i], a) < EditDistance(unknown[i], b);
                });
            problem += (i ? ", " : "") + QuotedKey(unknown[i]) + " (nearest known: \"" + std::string(nearest) + "\")";
        }
        if (unknown.size() > 5) problem += " and " + std::to_string(unknown.size() - 5) + " more";
        Fail(Join(field, ShownKey(unknown[0])), problem);
    }

    Vec3 Vector3(const json& v, const std::string& field) const {
        if (!v.is_array() || v.size() != 3) Fail(field, "expected an array of 3 numbers");
        return {Number(v[0], Index(field, 0)), Number(v[1], Index(field, 1)), Number(v[2], Index(field, 2))};
    }

    Vec2 Vector2(const json& v, const std::string& field) const {
        if (!v.is_array() || v.size() != 2) Fail(field, "expected an array of 2 numbers");
        return {Number(v[0], Index(field, 0)), Number(v[1], Index(field, 1))};
    }

    // A floor point: [x, z] on the floor, or [x, y, z].
    Vec3 Point(const json& v, const std::string& field) const {
        // The second number of a pair is z and not y: [3, -4] becomes (3, 0, -4). The y of the
        // Vec2 is only a carrier for it.
        if (v.is_array() && v.size() == 2) {
            const Vec2 p = Vector2(v, field);
            return {p.x, 0.f, p.y};
        }
        if (v.is_array() && v.size() == 3) return Vector3(v, field);
        Fail(field, "expected a point [x, z] or [x, y, z]");
    }

    Vec3 PositiveSize(const json& v, const std::string& field) const {
        const Vec3 s = Vector3(v, field);
        if (s.x <= 0 || s.y <= 0 || s.z <= 0) Fail(field, "sizes must be above 0");
        return s;
    }

    // "#rrggbb", "#rrggbbaa", or [r, g, b(, a)] in 0..1.
    Color Colour(const json& v, const std::string& field) const {
        if (v.is_string()) {
            const std::string s = v.get<std::string>();
            // Checks length, leading # and digits in full, so the stoi calls below can't throw or
            // stop halfway through a pair.
            const bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                            s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
            if (!ok) Fail(field, "expected a colour \"#rrggbb\"");
            // Each channel is two hex digits starting at the given place: "#ff8000" gives 1, 128 /
            // 255 = 0.502 and 0. Alpha sits at place 7 and is only read from the nine-character
            // form.
            auto byte = [&](size_t at) { return static_cast<float>(std::stoi(s.substr(at, 2), nullptr, 16)) / 255.f; };
            return {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.f};
        }
        if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
            // Starts at 1 so that an array of three leaves the alpha opaque.
            float c[4] = {1, 1, 1, 1};
            for (size_t i = 0; i < v.size(); ++i) {
                c[i] = Number(v[i], Index(field, i));
                if (c[i] < 0.f || c[i] > 1.f) Fail(Index(field, i), "colour channels run from 0 to 1");
            }
            return {c[0], c[1], c[2], c[3]};
        }
        Fail(field, "expected a colour \"#rrggbb\" or [r, g, b]");
    }

    // Euler degrees: a number is a yaw, an array is [x, y, z].
    Vec3 Rotation(const json& v, const std::string& field) const {
        if (v.is_number()) return {0.f, Number(v, field), 0.f};
        if (v.is_array()) return Vector3(v, field);
        Fail(field, "expected a yaw in degrees or [x, y, z]");
    }

    int Layer(const json& v, const std::string& field) const {
        return Integer(v, field, 0, 31, "layers run from 0 to 31");
    }

    // Centre and size must be given, while rotation and layer keep LevelBox's defaults if absent.
    // The caller picks the fallback colour, which is how floor, walls and obstacles share one
    // reader.
    LevelBox Box(const json& v, const std::string& field, const Color& themeColour) const {
        Object(v, field, {"center", "size", "rotation", "color", "layer"});
        LevelBox b;
        b.center = Vector3(Require(v, field, "center"), Join(field, "center"));
        b.size = PositiveSize(Require(v, field, "size"), Join(field, "size"));
        // The const operator[] of json has no defined result for a missing key, so each optional
        // read must sit behind a contains test.
        if (v.contains("rotation")) b.rotation = Rotation(v["rotation"], Join(field, "rotation"));
        b.color = v.contains("color") ? Colour(v["color"], Join(field, "color")) : themeColour;
        if (v.contains("layer")) b.layer = Layer(v["layer"], Join(field, "layer"));
        return b;
    }

    // Also reads the two ends of a gate pair, so a change to the accepted keys reaches those as
    // well.
    LevelPoint Spawn(const json& v, const std::string& field) const {
        Object(v, field, {"position", "yaw"});
        LevelPoint p;
        p.position = Point(Require(v, field, "position"), Join(field, "position"));
        if (v.contains("yaw")) p.yaw = Number(v["yaw"], Join(field, "yaw"));
        return p;
    }

    // The file's key is "position" but the value lands in center unchanged. CheckInsideArena
    // passes the same key name, so that its complaints match what the file says.
    LevelDoor Door(const json& v, const std::string& field) const {
        Object(v, field, {"position", "size", "yaw"});
        LevelDoor d;
        d.center = Point(Require(v, field, "position"), Join(field, "position"));
        d.size = PositiveSize(Require(v, field, "size"), Join(field, "size"));
        if (v.contains("yaw")) d.yaw = Number(v["yaw"], Join(field, "yaw"));
        return d;
    }

    // Reads an optional or required array and passes each entry with its own path, such as
    // "walls[3]", to one. Entries keep the file's order. Required only asks for the key: an empty
    // array passes, so ParseLevel checks minimum counts itself.
    template <class T, class F>
    std::vector<T> List(const json& level, const char* key, bool required, size_t most, F&& one) const {
        std::vector<T> out;
        auto it = level.find(key);
        if (it == level.end()) {
            if (required) Fail(key, "missing field");
            return out;
        }
        Array(*it, key);
        // Counted before space is reserved or an entry is read, so an oversized list costs no more
        // than the JSON already parsed.
        if (it->size() > most)
            Fail(key, "too many " + std::string(key) + ": " + std::to_string(it->size()) + ", at most " +
                          std::to_string(most));
        out.reserve(it->size());
        for (size_t i = 0; i < it->size(); ++i) out.push_back(one((*it)[i], Index(key, i)));
        return out;
    }

private:
    std::string file_;
};

// How far past the floor's edge a level may place things (walls on its rim,
// scenery just outside), and how far above or below the floor, in units of
// the arena's longer side. Anything further is a typo, and would stretch the
// navigation mesh and the physics world to reach it.
constexpr float kArenaMargin = 5.f;
// Applies to each axis of the floor's centre. With a longer side of at most 60, the arena then
// ends no further than 60 + 30 + 5 = 95 units from the origin along x or z. The error text in
// ParseLevel spells out the 60 and must change with it.
constexpr float kFloorCentreReach = 60.f;
// The upper limit is also written out in the error text for scale, so the two must change
// together.
constexpr float kMaxDecorationScale = 10.f;

// The space a level may use, as an axis-aligned box derived from the floor, with tests that
// complain through the Reader. It must be built from a floor whose size and centre are already
// checked, or a typo there would widen the bounds for everything else.
class Arena {
public:
    Arena(const Reader& r, const LevelBox& floor) : r_(r) {
        const float side = std::max(floor.size.x, floor.size.z);
        // For a floor centred on (0, -0.1, 0) with size (30, 0.2, 20), x runs from -20 to 20 and z
        // from -15 to 15. The y bounds are replaced just below by the centre plus or minus the
        // longer side, here -30.1 to 29.9, so the floor's thickness plays no part.
        lo_ = floor.center - floor.size * 0.5f - Vec3(kArenaMargin, 0.f, kArenaMargin);
        hi_ = floor.center + floor.size * 0.5f + Vec3(kArenaMargin, 0.f, kArenaMargin);
        lo_.y = floor.center.y - side;
        hi_.y = floor.center.y + side;
        char text[160];
        std::snprintf(text, sizeof text, "x %.1f to %.1f, y %.1f to %.1f, z %.1f to %.1f", lo_.x, hi_.x, lo_.y, hi_.y,
                      lo_.z, hi_.z);
        range_ = text;
    }

    void Point(const Vec3& p, const std::string& field) const {
        if (!Inside(p, Vec3(0.f))) r_.Fail(field, "lies outside the arena (" + range_ + ")");
    }

    // A box turned by Euler degrees: its centre and every corner inside.
    void Box(const Vec3& centre, const Vec3& size, const Vec3& rotation, const std::string& field,
             const char* centreKey = "center") const {
        // The centre goes first so that a misplaced box is blamed on its position, and only one
        // that is too big or turned too far on its size.
        Point(centre, Reader::Join(field, centreKey));
        const glm::mat3 m = glm::mat3_cast(Euler(rotation));
        Vec3 half(0.f);
        // Half extents of the upright box that encloses the turned one. glm indexes by column
        // first, so m[col][row] is how much of the box's own axis col points along world axis row;
        // absolute values add up to the furthest corner. A 2 x 1 x 2 box at yaw 45 reaches 0.707 +
        // 0.707 = 1.414 along x and z.
        for (int col = 0; col < 3; ++col)
            for (int row = 0; row < 3; ++row) half[row] += std::fabs(m[col][row]) * size[col] * 0.5f;
        if (!Inside(centre, half)) r_.Fail(Reader::Join(field, "size"), "reaches outside the arena (" + range_ + ")");
    }

private:
    // The bounds themselves count as inside. A zero half turns this into a plain point test.
    bool Inside(const Vec3& c, const Vec3& half) const {
        for (int i = 0; i < 3; ++i)
            if (c[i] - half[i] < lo_[i] || c[i] + half[i] > hi_[i]) return false;
        return true;
    }

    // Held by reference, so an Arena must not outlive its Reader.
    const Reader& r_;
    Vec3 lo_, hi_;
    std::string range_;
};

// Runs over a fully parsed level and rebuilds the field paths from list keys and positions, since
// LevelData keeps no record of where a value stood in the file. This only works while each list
// keeps its file order.
void CheckInsideArena(const Reader& r, const LevelData& d) {
    const Arena arena(r, d.floor);
    auto each = [](const auto& list, const char* key, auto&& check) {
        for (size_t i = 0; i < list.size(); ++i) check(list[i], Reader::Index(key, i));
    };
    auto box = [&](const LevelBox& b, const std::string& f) { arena.Box(b.center, b.size, b.rotation, f); };
    auto door = [&](const LevelDoor& b, const std::string& f) {
        arena.Box(b.center, b.size, Vec3(0.f, b.yaw, 0.f), f, "position");
    };
    auto point = [&](const Vec3& p, const std::string& f) { arena.Point(p, f); };
    auto spawn = [&](const LevelPoint& p, const std::string& f) { arena.Point(p.position, Reader::Join(f, "position")); };
    // Bounds come from the unturned floor, so its rotation counts here: a 30 x 30 floor at yaw 45
    // reaches 21.2 from its centre where 20 is allowed, and is refused.
    box(d.floor, "floor");
    each(d.walls, "walls", box);
    each(d.obstacles, "obstacles", box);
    spawn(d.seekerSpawn, "seekerSpawn");
    each(d.hiderSpawns, "hiderSpawns", spawn);
    each(d.areaPoints, "areaPoints", point);
    each(d.propPoints, "propPoints", point);
    each(d.coins, "coins", point);
    // Devices sit grouped by kind, each kind in file order: the entry's
    // place in its own list is its rank within its kind.
    std::map<std::string, size_t> ranks;
    for (const LevelDevice& dev : d.devices) {
        const PieceKind* kind = FindPieceKind(dev.kind);
        const std::string key = kind ? std::string(kind->listKey) : dev.kind;
        // The counter starts at 0 for each list key and moves on after use, so the third entry of
        // a kind gets index 2 however many devices of other kinds come before it.
        const std::string f = Reader::Index(key, ranks[key]++);
        std::visit(
            [&](const auto& piece) {
                using T = std::decay_t<decltype(piece)>;
                // Picks the test by the piece's type at compile time. A type added to the variant
                // falls into the last branch and needs a position member to compile; one with an
                // extent wants its own branch, as only its point is tested there.
                if constexpr (std::is_same_v<T, LevelDoor>) {
                    door(piece, f);
                } else if constexpr (std::is_same_v<T, LevelGatePair>) {
                    spawn(piece.a, Reader::Join(f, "a"));
                    spawn(piece.b, Reader::Join(f, "b"));
                } else if constexpr (std::is_same_v<T, LevelZone>) {
                    // A zone is flat and has two sizes, so the y of its Vec2 becomes the extent
                    // along z and the height is 0.
                    arena.Box(piece.center, Vec3(piece.size.x, 0.f, piece.size.y), Vec3(0.f), f, "position");
                } else {
                    arena.Point(piece.position, Reader::Join(f, "position"));
                }
            },
            dev.data);
    }
    // Only the position is tested; scale doesn't enter into it.
    each(d.decorations, "decorations",
         [&](const LevelDecoration& dec, const std::string& f) { arena.Point(dec.position, Reader::Join(f, "position")); });
}

}  // namespace

namespace {

// Finds the first key given twice in one object while the text is parsed
// (the parser itself keeps the last and says nothing), with the path of the
// object it is in.
class DuplicateKeys {
public:
    // Called by the parser for each event. Returning false would drop the element from the result,
    // so it returns true throughout, and after the first find it merely waits for the parse to
    // end.
    bool operator()(int /*depth*/, json::parse_event_t event, json& parsed) {
        using E = json::parse_event_t;
        if (found_) return true;
        if (event == E::object_start || event == E::array_start) {
            // The new object or array is itself an element of the array around it, so the parent
            // is counted before the child's frame goes on the stack.
            CountElement();
            // The index starts one below 0, so the first element's increment wraps it to 0 and it
            // then always names the current element.
            frames_.push_back({event == E::object_start, {}, {}, static_cast<size_t>(-1)});
        } else if (event == E::object_end || event == E::array_end) {
            if (!frames_.empty()) frames_.pop_back();
        } else if (event == E::value) {
            CountElement();
        } else if (event == E::key && !frames_.empty()) {
            Frame& f = frames_.back();
            // Kept apart from the set because the set is sorted and can't tell which key came
            // last. Path needs that key for every enclosing object.
            f.lastKey = parsed.get<std::string>();
            if (!f.keys.insert(f.lastKey).second) {
                found_ = true;
                key_ = f.lastKey;
                path_ = Path();
            }
        }
        return true;
    }
    bool found() const { return found_; }
    const std::string& key() const { return key_; }
    // The field the duplicate stands in: "walls", "theme.floor", "coins[2]"...
    const std::string& path() const { return path_; }

private:
    // One open object or array. Objects use keys and lastKey, arrays use index.
    struct Frame {
        bool object;
        std::set<std::string> keys;
        std::string lastKey;
        size_t index;
    };
    void CountElement() {
        if (!frames_.empty() && !frames_.back().object) ++frames_.back().index;
    }
    // Walks from the outermost frame inwards, taking the current key of an object or the current
    // index of an array. A key "a" repeated in the third entry of coins gives "coins[2].a". It
    // must run while the frames are still open, so it is called at the moment of the find.
    std::string Path() const {
        std::string p;
        for (size_t i = 0; i < frames_.size(); ++i) {
            const Frame& f = frames_[i];
            if (f.object) {
                p += (p.empty() ? "" : ".") + ShownKey(f.lastKey);
            } else {
                p += "[" + std::to_string(f.index) + "]";
            }
        }
        return p;
    }
    std::vector<Frame> frames_;
    bool found_ = false;
    std::string key_, path_;
};

}  // namespace

LevelData ParseLevel(const std::string& jsonText, const std::string& fileName) {
    Reader r(fileName);
    // Repeated here although ReadLevelText bounds the file too, since text can also reach this
    // function directly.
    if (jsonText.size() > kMaxLevelFileBytes)
        r.Fail("", "too large: " + std::to_string(jsonText.size()) + " bytes, a level file holds at most " +
                       std::to_string(kMaxLevelFileBytes) + " (1 MB)");
    json level;
    try {
        DuplicateKeys duplicates;
        // The parser takes its callback as a std::function, which copies what it is given. Without
        // std::ref the find would be recorded in that copy and duplicates would stay empty.
        level = json::parse(jsonText, std::ref(duplicates));
        // The LevelError thrown here isn't a json exception, so it passes both handlers below. The
        // parse_error handler must stand first, because json::exception is its base class.
        if (duplicates.found()) r.Fail(duplicates.path(), "duplicate key " + QuotedKey(duplicates.key()));
    } catch (const json::parse_error& e) {
        std::ostringstream msg;
        msg << "not valid JSON (at byte " << e.byte << ")";
        r.Fail("", msg.str());
    } catch (const json::exception&) {
        // A number too large for a double is reported apart from syntax.
        r.Fail("", "not valid JSON (a number out of range)");
    }
    if (!level.is_object()) r.Fail("", "expected a JSON object at the top");
    std::vector<std::string_view> topKeys = {"name",        "bonus",      "theme",      "floor",
                                             "walls",       "obstacles",  "seekerSpawn", "hiderSpawns",
                                             "areaPoints",  "propPoints", "coins",      "decorations",
                                             "camera"};
    // Device keys come from the registry, the same source as the reading loop further down, so a
    // new device kind is accepted in both places at once.
    for (const PieceKind& kind : PieceKinds())
        if (kind.IsDevice()) topKeys.push_back(kind.listKey);
    r.Object(level, "", topKeys);

    LevelData d;
    d.file = fileName;
    d.name = r.String(r.Require(level, "", "name"), "name");
    if (d.name.rfind("Level", 0) != 0) r.Fail("name", "expected \"Level\" followed by a number");
    // An explicit flag wins, even for Level0. Without one, "Level0" is a bonus level and "Level3"
    // is not. The flag decides below which lists are required and how many hider spawns are
    // needed.
    d.bonus = level.contains("bonus") ? r.Bool(level["bonus"], "bonus") : d.name == "Level0";

    const json& theme =
        r.Object(r.Require(level, "", "theme"), "theme", {"name", "floor", "wall", "obstacle", "sky", "accent"});
    d.theme.name = r.String(r.Require(theme, "theme", "name"), "theme.name");
    d.theme.floor = r.Colour(r.Require(theme, "theme", "floor"), "theme.floor");
    d.theme.wall = r.Colour(r.Require(theme, "theme", "wall"), "theme.wall");
    d.theme.obstacle = r.Colour(r.Require(theme, "theme", "obstacle"), "theme.obstacle");
    d.theme.sky = r.Colour(r.Require(theme, "theme", "sky"), "theme.sky");
    if (theme.contains("accent")) d.theme.accent = r.Colour(theme["accent"], "theme.accent");

    d.floor = r.Box(r.Require(level, "", "floor"), "floor", d.theme.floor);
    // The longer side decides, the same measure that Arena takes for its vertical reach.
    const float arena = std::max(d.floor.size.x, d.floor.size.z);
    if (arena < 8.f || arena > 60.f) r.Fail("floor.size", "an arena runs from 8 to 60 units a side");
    for (int i = 0; i < 3; ++i)
        if (std::fabs(d.floor.center[i]) > kFloorCentreReach)
            r.Fail(Reader::Index("floor.center", static_cast<size_t>(i)), "the floor lies within 60 units of the origin");

    d.walls = r.List<LevelBox>(level, "walls", true, kMaxLevelBoxes,
                               [&](const json& v, const std::string& f) { return r.Box(v, f, d.theme.wall); });
    d.obstacles = r.List<LevelBox>(level, "obstacles", false, kMaxLevelBoxes,
                                   [&](const json& v, const std::string& f) { return r.Box(v, f, d.theme.obstacle); });

    d.seekerSpawn = r.Spawn(r.Require(level, "", "seekerSpawn"), "seekerSpawn");
    d.hiderSpawns = r.List<LevelPoint>(level, "hiderSpawns", true, kMaxLevelPoints,
                                       [&](const json& v, const std::string& f) { return r.Spawn(v, f); });
    auto point = [&](const json& v, const std::string& f) { return r.Point(v, f); };
    // Bonus levels may leave out area and prop points; other levels must at least have the keys.
    d.areaPoints = r.List<Vec3>(level, "areaPoints", !d.bonus, kMaxLevelPoints, point);
    d.propPoints = r.List<Vec3>(level, "propPoints", !d.bonus, kMaxLevelPoints, point);
    d.coins = r.List<Vec3>(level, "coins", false, kMaxLevelCoins, point);
    for (const PieceKind& kind : PieceKinds()) {
        if (!kind.IsDevice()) continue;
        const std::string key(kind.listKey);
        // Turns one entry into the variant type that fits the kind's shape. It holds kind by
        // reference and is used only within this turn of the loop.
        auto one = [&](const json& v, const std::string& f) -> LevelPieceData {
            switch (kind.shape) {
                case PieceShape::Door: return r.Door(v, f);
                case PieceShape::GatePair: {
                    r.Object(v, f, {"a", "b"});
                    LevelGatePair g;
                    g.a = r.Spawn(r.Require(v, f, "a"), Reader::Join(f, "a"));
                    g.b = r.Spawn(r.Require(v, f, "b"), Reader::Join(f, "b"));
                    // Exactly 1 apart passes; the limit applies to the positions only, not to the
                    // yaws.
                    if (Distance(g.a.position, g.b.position) < 1.f) r.Fail(f, "the two gates of a pair must stand apart");
                    return g;
                }
                case PieceShape::Zone: {
                    r.Object(v, f, {"position", "size"});
                    LevelZone z;
                    z.center = r.Point(r.Require(v, f, "position"), Reader::Join(f, "position"));
                    z.size = r.Vector2(r.Require(v, f, "size"), Reader::Join(f, "size"));
                    if (z.size.x <= 0 || z.size.y <= 0) r.Fail(Reader::Join(f, "size"), "sizes must be above 0");
                    return z;
                }
                case PieceShape::Decoration: break;
            }
            // Reached only if a kind calls itself a device while its shape is Decoration. It also
            // gives the lambda an end that needs no return value.
            r.Fail(f, "not a device");
        };
        // The list is a temporary that lives until the loop ends, so its entries can be moved out.
        // Appending kind by kind keeps each kind's file order, which the index count in
        // CheckInsideArena relies on.
        for (LevelPieceData& data : r.List<LevelPieceData>(level, key.c_str(), false, kMaxLevelDevices, one))
            d.devices.push_back(LevelDevice{std::string(kind.kind), std::move(data)});
    }
    d.decorations = r.List<LevelDecoration>(level, "decorations", false, kMaxLevelDecorations, [&](const json& v, const std::string& f) {
        r.Object(v, f, {"kind", "position", "yaw", "scale", "color", "spin"});
        LevelDecoration dec;
        dec.kind = r.String(r.Require(v, f, "kind"), Reader::Join(f, "kind"));
        const PieceKind* known = FindPieceKind(dec.kind);
        // A device kind is refused here as well, since devices belong in their own lists and would
        // otherwise be placed as mere scenery.
        if (!known || known->IsDevice())
            r.Fail(Reader::Join(f, "kind"), "unknown decoration " + QuotedKey(dec.kind));
        dec.position = r.Point(r.Require(v, f, "position"), Reader::Join(f, "position"));
        if (v.contains("yaw")) dec.yaw = r.Number(v["yaw"], Reader::Join(f, "yaw"));
        if (v.contains("scale")) {
            dec.scale = r.Number(v["scale"], Reader::Join(f, "scale"));
            if (dec.scale <= 0.f || dec.scale > kMaxDecorationScale)
                r.Fail(Reader::Join(f, "scale"), "scale runs from above 0 to 10");
        }
        if (v.contains("color")) {
            dec.color = r.Colour(v["color"], Reader::Join(f, "color"));
            // Records that the colour came from the file, as the value alone can't be told from
            // the default.
            dec.hasColor = true;
        }
        if (v.contains("spin")) dec.spin = r.Number(v["spin"], Reader::Join(f, "spin"));
        return dec;
    });

    if (level.contains("camera")) {
        const json& cam = r.Object(level["camera"], "camera", {"rotation", "fieldOfView"});
        if (cam.contains("rotation")) d.cameraRotation = r.Rotation(cam["rotation"], "camera.rotation");
        if (cam.contains("fieldOfView")) {
            d.cameraFieldOfView = r.Number(cam["fieldOfView"], "camera.fieldOfView");
            if (d.cameraFieldOfView < 20.f || d.cameraFieldOfView > 120.f)
                r.Fail("camera.fieldOfView", "expected 20 to 120 degrees");
        }
    }

    // What a match needs of its level.
    if (!d.bonus) {
        // Exactly this many, so surplus spawns are an error too and not quietly ignored. A bonus
        // level needs just one.
        if (static_cast<int>(d.hiderSpawns.size()) != kHiderSpawnCount)
            r.Fail("hiderSpawns", "a playing level needs exactly " + std::to_string(kHiderSpawnCount) +
                                      " hider spawns, found " + std::to_string(d.hiderSpawns.size()));
    } else if (d.hiderSpawns.empty()) {
        r.Fail("hiderSpawns", "needs at least one hider spawn (the player's start as hider)");
    }
    if (!d.bonus && d.areaPoints.size() < 2)
        r.Fail("areaPoints", "needs at least two area points, found " + std::to_string(d.areaPoints.size()));
    // Comes last because it needs the floor and all the lists filled in.
    CheckInsideArena(r, d);
    return d;
}

namespace {

// The whole of a level file. Anything but a regular file is refused before
// a byte is read (a FIFO would block start-up, /dev/zero never ends), and so
// is a file past the size bound, which is checked again while reading in
// case it grows.
std::string ReadLevelText(const std::string& path, const std::string& file) {
    // O_NONBLOCK makes opening a FIFO return at once instead of waiting for a writer, so that the
    // type check below gets its turn. It makes no difference to reading a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw LevelError(file, "", "cannot read " + path + " (" + std::strerror(errno) + ")");
    // Closes the descriptor on every way out, including the throws between here and the return.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st{};
    // Asks about the open descriptor and not the path, so the type and size belong to the very
    // file that is read, even if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0) throw LevelError(file, "", "cannot read " + path + " (" + std::strerror(errno) + ")");
    if (!S_ISREG(st.st_mode)) {
        const char* what = S_ISDIR(st.st_mode) ? "a folder" : S_ISFIFO(st.st_mode) ? "a FIFO"
                           : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "a device" : S_ISSOCK(st.st_mode) ? "a socket"
                                                                                                            : "not a file";
        throw LevelError(file, "", path + " is " + std::string(what) + ", not a regular level file");
    }
    // The "(1 MB)" is fixed text, here and in ParseLevel, and must follow any change to
    // kMaxLevelFileBytes.
    auto tooLarge = [&](const std::string& size) {
        return LevelError(file, "", "too large: " + size + " bytes, a level file holds at most " +
                                        std::to_string(kMaxLevelFileBytes) + " (1 MB)");
    };
    if (static_cast<unsigned long long>(st.st_size) > kMaxLevelFileBytes) throw tooLarge(std::to_string(st.st_size));
    std::string text;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // A signal can interrupt a read before any data arrives; that is no failure, so the same
        // read is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw LevelError(file, "", "cannot read " + path + " (" + std::strerror(errno) + ")");
        if (n == 0) break;
        text.append(buf, static_cast<size_t>(n));
        // Tested after every chunk, so a growing file is given up at most 65536 bytes past the
        // limit.
        if (text.size() > kMaxLevelFileBytes) throw tooLarge("over " + std::to_string(kMaxLevelFileBytes));
    }
    return text;
}

}  // namespace

LevelData LoadLevelFile(const std::string& path) {
    // For a path without a slash, npos + 1 wraps to 0 and the whole path is the file name.
    // "levels/Level3.json" gives "Level3.json", and the stem below is "Level3".
    const std::string file = path.substr(path.find_last_of('/') + 1);
    LevelData d = ParseLevel(ReadLevelText(path, file), file);
    // The scene is registered under the file's name; a level that calls
    // itself something else is a copy-paste slip.
    const std::string stem = file.substr(0, file.rfind('.'));
    if (d.name != stem) throw LevelError(file, "name", QuotedKey(d.name) + " does not match the file name");
    return d;
}

std::string LevelsDirectory() { return ContentDirectory() + "/levels"; }

std::string LevelFilePath(const std::string& sceneName) { return LevelsDirectory() + "/" + sceneName + ".json"; }

// Returns nothing for a good level and otherwise one line of text. A file that can't be read or
// parsed yields the LevelError's message; one that parses but fails the validator yields its first
// fault and a count, so three faults end in "(and 2 more faults)". Exceptions of other types pass
// through to the caller.
std::optional<std::string> CheckLevel(const std::string& sceneName) {
    try {
        const LevelValidator check(LoadLevelFile(LevelFilePath(sceneName)));
        if (check.ok()) return std::nullopt;
        std::string out = check.faults().front().what();
        if (check.faults().size() > 1) out += " (and " + std::to_string(check.faults().size() - 1) + " more faults)";
        return out;
    } catch (const LevelError& e) {
        return std::string(e.what());
    }
}

}  // namespace vt::content
