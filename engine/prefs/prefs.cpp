#include "engine/prefs/prefs.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <system_error>

namespace vt {

namespace {

// 'VTOR': marks the file as ours, so a database of some other program is
// recognised as an unknown schema rather than adopted.
constexpr int kApplicationId = 0x56544F52;
constexpr int kSchemaVersion = 1;
enum Kind : int { KindInt = 0, KindFloat = 1, KindString = 2 };

bool Exec(sqlite3* db, const char* sql, std::string* why = nullptr) {
    char* err = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
    if (rc != SQLITE_OK && why) *why = err ? err : sqlite3_errstr(rc);
    sqlite3_free(err);
    return rc == SQLITE_OK;
}

// Runs a one-row query and returns its first column as text; false on error.
bool QueryText(sqlite3* db, const char* sql, std::string& out, std::string& why) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc != SQLITE_OK) {
        why = sqlite3_errmsg(db);
        sqlite3_finalize(st);
        return false;
    }
    rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(st, 0);
        out = t ? reinterpret_cast<const char*>(t) : "";
    } else if (rc == SQLITE_DONE) {
        out.clear();
    } else {
        why = sqlite3_errmsg(db);
        sqlite3_finalize(st);
        return false;
    }
    sqlite3_finalize(st);
    return true;
}

bool FileExists(const std::string& p) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(p, ec));
}

// A name next to path that no file has yet, keeping the date it was found.
std::string AsideName(const std::string& path) {
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    const std::string base = path + ".unreadable-" + stamp;
    std::string name = base;
    for (int n = 2; FileExists(name) || FileExists(name + "-wal"); ++n) name = base + "-" + std::to_string(n);
    return name;
}

bool IsFolder(const std::string& p) {
    std::error_code ec;
    return std::filesystem::is_directory(p, ec);
}

// A folder where the store or one of its journals must go.
bool BlockedByFolder(const std::string& path) {
    for (const char* side : {"", "-wal", "-shm", "-journal"})
        if (IsFolder(path + side)) return true;
    return false;
}

std::string FolderIn(const std::string& path) {
    for (const char* side : {"", "-wal", "-shm", "-journal"})
        if (IsFolder(path + side)) return path + side;
    return path;
}

// prefs.sqlite3 -> prefs-<n>.sqlite3
std::string NumberedName(const std::string& path, int n) {
    const std::string ext = ".sqlite3";
    const std::string tag = "-" + std::to_string(n);
    if (path.size() > ext.size() && path.compare(path.size() - ext.size(), ext.size(), ext) == 0)
        return path.substr(0, path.size() - ext.size()) + tag + ext;
    return path + tag;
}

bool IsDanglingLink(const std::string& p) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(p, ec))) return false;
    return !std::filesystem::exists(std::filesystem::status(p, ec));
}

}  // namespace

std::string DefaultDataDir(const std::string& appName) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/" + appName;
    std::string home;
    if (const char* h = std::getenv("HOME"); h && h[0]) {
        home = h;
    } else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) {
        home = pw->pw_dir;
    } else {
        home = ".";
    }
    return home + "/.local/share/" + appName;
}

bool EnsureDirectory(const std::string& dir, std::string* why) {
    std::error_code ec;
    if (std::filesystem::is_directory(dir, ec)) return true;
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir)) {
        if (why) *why = ec ? ec.message() : "not a directory";
        return false;
    }
    return true;
}

Prefs::Prefs(const std::string& path, WarnFn warn, Access access) : warn_(std::move(warn)) {
    if (path.empty() || path == ":memory:") {
        OpenMemory();
        return;
    }
    const std::string target = PathPastFolders(path);
    target_ = target;
    std::string why;
    if (access == Access::ReadOnly) {
        // Another copy writes this store: show what it holds, never write.
        notSaved_ = NotSaved::InUse;
        writeFailed_ = true;
        if (FileExists(target) && OpenReadOnly(target, why)) return;
        Close();
        OpenMemory();
        return;
    }
    SetAsideDanglingLinks(target);
    if (OpenFile(target, why)) return;
    const NotSaved reason = ReasonOfLastError();
    const std::string detail = LastErrorDetail();
    Close();
    // Keep the unreadable file: move it (and its journal) aside, start afresh.
    // A file we merely cannot open now (locked, no permission, I/O error)
    // is left where it is.
    std::error_code regularEc;
    if (unreadable_ && std::filesystem::is_regular_file(target, regularEc)) {
        OpenAfterMovingAside(target, why);
        return;
    }
    if (reason == NotSaved::ReadOnly || reason == NotSaved::DiskFull) {
        // Readable but not writable: what it holds still shows, and changes
        // wait in memory for the file to take writes again.
        std::string roWhy;
        const bool shown = FileExists(target) && OpenReadOnly(target, roWhy);
        if (!shown) {
            Close();
            OpenMemory();
        }
        notSaved_ = reason;
        notSavedDetail_ = detail;
        writeFailed_ = true;
        Warn("prefs: cannot write to " + target + " (" + detail + "); " +
             (shown ? "showing what it holds; " : "keeping settings in memory; ") +
             "changes are written when it can be written again");
        return;
    }
    Warn("prefs: cannot open " + target + " (" + why + "); keeping settings in memory for this run");
    OpenMemory();
    MarkUnsaved(why);
}

void Prefs::MarkUnsaved(const std::string& detail) {
    notSaved_ = NotSaved::Failed;
    notSavedDetail_ = detail;
    writeFailed_ = true;
    // Nothing is retried: this run's values started from nothing, and
    // writing them later would put them over what the file holds.
    target_.clear();
    dirty_.clear();
}

std::string Prefs::PathPastFolders(const std::string& path) {
    // A folder cannot be moved aside safely (it may hold anything), so it
    // stays and the store takes the first name beside it that is free of
    // folders; later runs land on the same name the same way.
    if (!BlockedByFolder(path)) return path;
    std::string name;
    for (int n = 2; n < 100; ++n) {
        name = NumberedName(path, n);
        if (!BlockedByFolder(name)) break;
    }
    Warn("prefs: " + FolderIn(path) + " is a folder, not a store; left it there and keeping settings in " + name);
    return name;
}

void Prefs::SetAsideDanglingLinks(const std::string& path) {
    // A link to nothing makes every open fail; the link itself is set aside
    // (the file it names is not ours to create).
    for (const char* side : {"", "-wal", "-shm", "-journal"}) {
        const std::string p = path + side;
        if (!IsDanglingLink(p)) continue;
        const std::string aside = AsideName(p);
        std::error_code ec;
        std::filesystem::rename(p, aside, ec);
        if (ec)
            Warn("prefs: " + p + " is a link to a missing file and could not be moved aside (" + ec.message() + ")");
        else
            Warn("prefs: " + p + " was a link to a missing file; kept it as " + aside);
    }
}

void Prefs::OpenAfterMovingAside(const std::string& path, const std::string& why) {
    const std::string aside = AsideName(path);
    std::error_code ec;
    std::filesystem::rename(path, aside, ec);
    if (ec) {
        Warn("prefs: " + path + " is unreadable (" + why + ") and could not be moved aside (" + ec.message() +
             "); keeping settings in memory for this run");
        OpenMemory();
        MarkUnsaved(ec.message());
        return;
    }
    for (const char* side : {"-wal", "-shm", "-journal"}) {
        std::error_code ignored;
        if (FileExists(path + side)) std::filesystem::rename(path + side, aside + side, ignored);
    }
    movedAside_ = aside;
    std::string why2;
    if (OpenFile(path, why2)) {
        Warn("prefs: " + path + " was unreadable (" + why + "); kept it as " + aside + " and started a fresh store");
        return;
    }
    Close();
    Warn("prefs: " + path + " was unreadable (" + why + "); kept it as " + aside +
         ", but a fresh store could not be made (" + why2 + "); keeping settings in memory for this run");
    OpenMemory();
    MarkUnsaved(why2);
}

Prefs::~Prefs() { Close(); }

Prefs& Prefs::Of(Engine& engine) {
    if (auto* p = engine.GetModule<Prefs>()) return *p;
    return engine.EmplaceModule<Prefs>(":memory:");
}

void Prefs::Warn(const std::string& line) {
    if (warn_) warn_(line);
    else std::fprintf(stderr, "%s\n", line.c_str());
}

void Prefs::OpenMemory() {
    Close();
    path_.clear();
}

void Prefs::Close() {
    sqlite3_finalize(upsert_);
    sqlite3_finalize(remove_);
    upsert_ = remove_ = nullptr;
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    readOnlyDb_ = false;
}

namespace {

// A path as a file: URI (for SQLite's read-only and immutable opens).
std::string FileUri(const std::string& path, const char* query) {
    std::string uri = "file:";
    for (const char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            char esc[4];
            std::snprintf(esc, sizeof esc, "%%%02X", static_cast<unsigned char>(c));
            uri += esc;
        } else {
            uri += c;
        }
    }
    return uri + "?" + query;
}

}  // namespace

bool Prefs::OpenReadOnly(const std::string& path, std::string& why) {
    // A plain read-only open needs the journal's shared-memory file, which a
    // read-only folder cannot hold: then the file is read as it stands.
    for (const char* query : {"mode=ro", "immutable=1"}) {
        Close();
        cache_.clear();
        unreadable_ = false;
        const std::string uri = FileUri(path, query);
        if (sqlite3_open_v2(uri.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK) {
            why = db_ ? sqlite3_errmsg(db_) : "cannot open";
            continue;
        }
        sqlite3_busy_timeout(db_, 5000);
        readOnlyDb_ = true;
        path_ = path;
        std::string check;
        if (!QueryText(db_, "PRAGMA integrity_check(1)", check, why)) continue;
        if (check != "ok") {
            why = "damaged: " + check;
            continue;
        }
        if (!CheckOrMakeSchema(why) || !Load(why)) continue;
        repairs_.clear();  // nothing can be stored back now
        return true;
    }
    Close();
    cache_.clear();
    path_.clear();
    return false;
}

namespace {

// The system's reason a file cannot be written where SQLite gives none
// (it found the file read-only without a failing call): 0 if none is seen.
int WriteErrno(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? 0 : errno;
    ::close(fd);
    const std::string dir = std::filesystem::path(path).parent_path().string();
    return ::access(dir.empty() ? "." : dir.c_str(), W_OK) == 0 ? 0 : errno;
}

}  // namespace

// An I/O error without the system's reason, where the disk (or the
// process's file size limit) has no room left: what a short write gives.
static int NoRoomErrno(const std::string& path) {
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) return EFBIG;
    struct statvfs fs{};
    const std::string dir = std::filesystem::path(path).parent_path().string();
    if (statvfs(dir.empty() ? "." : dir.c_str(), &fs) == 0 &&
        static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize < (1ull << 20))
        return ENOSPC;
    return 0;
}

int Prefs::SystemErrno() const {
    int sys = db_ ? sqlite3_system_errno(db_) : 0;
    if (!sys && db_ && ((sqlite3_extended_errcode(db_) & 0xff) == SQLITE_IOERR ||
                        (sqlite3_extended_errcode(db_) & 0xff) == SQLITE_FULL))
        sys = NoRoomErrno(target_);
    return sys ? sys : WriteErrno(target_);
}

Prefs::NotSaved Prefs::ReasonOfLastError() const {
    if (!db_) return NotSaved::Failed;
    const int code = sqlite3_extended_errcode(db_) & 0xff;
    const int sys = SystemErrno();
    if (code == SQLITE_FULL || sys == ENOSPC || sys == EDQUOT || sys == EFBIG) return NotSaved::DiskFull;
    if (code == SQLITE_READONLY || sys == EROFS || sys == EACCES || sys == EPERM) return NotSaved::ReadOnly;
    return NotSaved::Failed;
}

std::string Prefs::LastErrorDetail() const {
    if (!db_) return "cannot open";
    const int sys = SystemErrno();
    const std::string sqliteSays = sqlite3_errmsg(db_);
    return sys ? std::string(std::strerror(sys)) + "; " + sqliteSays : sqliteSays;
}

void Prefs::NoteNotSaved(NotSaved reason, const std::string& detail) {
    ++failures_;
    writeFailed_ = true;
    if (notSaved_ != NotSaved::No) return;
    notSaved_ = reason;
    notSavedDetail_ = detail;
    retryClock_ = 0.f;
    Warn("prefs: could not save to " + target_ + " (" + detail + "); changes are kept and written when it can be written again");
}

void Prefs::MarkDirty(const std::string& key) {
    if (!target_.empty()) dirty_.insert(key);
}

void Prefs::Update(float, float unscaledDt) {
    if (notSaved_ == NotSaved::No || notSaved_ == NotSaved::InUse) return;
    retryClock_ += unscaledDt;
    if (retryClock_ < kRetrySeconds) return;
    retryClock_ = 0.f;
    RetryWrites();
}

bool Prefs::RetryWrites() {
    if (notSaved_ == NotSaved::No) return true;
    if (notSaved_ == NotSaved::InUse || target_.empty() || batchDepth_ > 0) return false;
    auto mine = cache_;  // what this run holds: the file's values and every change since
    const auto deleted = dirty_;
    const bool cleared = clearedAll_;
    Close();
    std::string why;
    const bool writable = OpenFile(target_, why);
    if (writable) {
        const auto disk = cache_;
        const int before = failures_;
        const NotSaved was = notSaved_;
        notSaved_ = NotSaved::No;  // writes go to the file again; a failure sets it back
        Batch([&] {
            for (const auto& [key, v] : mine) {
                auto it = disk.find(key);
                if (it == disk.end() || !(it->second == v)) Write(key, v);
            }
            for (const auto& [key, v] : disk)
                if (!mine.count(key) && (cleared || deleted.count(key))) DeleteKey(key);
        });
        if (failures_ == before) {
            dirty_.clear();
            clearedAll_ = false;
            writeFailed_ = false;
            notSavedDetail_.clear();
            cache_ = std::move(mine);
            for (const auto& [key, v] : disk)
                if (!cache_.count(key) && !cleared && !deleted.count(key)) cache_.emplace(key, v);
            Warn("prefs: " + target_ + " takes writes again; saved what changed meanwhile");
            return true;
        }
        if (notSaved_ == NotSaved::No) notSaved_ = was;
    }
    // Still not writable: back to reading it as it stands.
    Close();
    std::string roWhy;
    if (!(FileExists(target_) && OpenReadOnly(target_, roWhy))) OpenMemory();
    cache_ = std::move(mine);
    return false;
}

bool Prefs::OpenFile(const std::string& path, std::string& why) {
    cache_.clear();
    unreadable_ = false;
    const int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        return false;
    }
    path_ = path;
    sqlite3_busy_timeout(db_, 5000);
    // A damaged or foreign file fails one of these checks before anything is
    // written. The full check, not the quick one: it also finds keys out of
    // order, where a write would land beside the old row and be lost on the
    // next start. The store is small, so it costs next to nothing.
    std::string check;
    if (!QueryText(db_, "PRAGMA integrity_check(1)", check, why)) return Failed();
    if (check != "ok") {
        why = "damaged: " + check;
        unreadable_ = true;
        return false;
    }
    if (!InitSchema(why)) return Failed();
    // WAL with FULL sync: each Set's commit reaches the disk before it returns.
    Exec(db_, "PRAGMA journal_mode=WAL");
    if (!Exec(db_, "PRAGMA synchronous=FULL", &why)) return Failed();
    if (!Load(why)) return Failed();
    if (sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)", -1, &upsert_,
                           nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db_, "DELETE FROM prefs WHERE key = ?1", -1, &remove_, nullptr) != SQLITE_OK) {
        why = sqlite3_errmsg(db_);
        return Failed();
    }
    Repair();
    return true;
}

bool Prefs::Failed() {
    // Only a file SQLite cannot read as a database counts as unreadable.
    const int ec = db_ ? (sqlite3_extended_errcode(db_) & 0xff) : SQLITE_OK;
    if (ec == SQLITE_NOTADB || ec == SQLITE_CORRUPT) unreadable_ = true;
    return false;
}

bool Prefs::InitSchema(std::string& why) {
    // Checked and made inside one write transaction: processes starting
    // together on a new folder queue on its lock, and each one after the
    // first finds the table already made. A read-only file is only checked.
    if (sqlite3_db_readonly(db_, "main") == 1) return CheckOrMakeSchema(why);
    if (!Exec(db_, "BEGIN IMMEDIATE", &why)) return false;
    if (!CheckOrMakeSchema(why)) {
        Failed();  // before the rollback clears the error
        Exec(db_, "ROLLBACK");
        return false;
    }
    if (!Exec(db_, "COMMIT", &why)) {
        Exec(db_, "ROLLBACK");
        return false;
    }
    return true;
}

bool Prefs::CheckOrMakeSchema(std::string& why) {
    std::string appId, version, tables, kind, columns;
    if (!QueryText(db_, "PRAGMA application_id", appId, why)) return false;
    if (!QueryText(db_, "PRAGMA user_version", version, why)) return false;
    if (!QueryText(db_, "SELECT count(*) FROM sqlite_master WHERE name NOT LIKE 'sqlite_%'", tables, why))
        return false;
    if (appId == "0" && version == "0" && tables == "0") {
        // A new (or empty) file: make it ours.
        const std::string sql = "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)"
                                " WITHOUT ROWID;"
                                "PRAGMA application_id = " + std::to_string(kApplicationId) + ";"
                                "PRAGMA user_version = " + std::to_string(kSchemaVersion) + ";";
        return Exec(db_, sql.c_str(), &why);
    }
    if (appId != std::to_string(kApplicationId)) {
        why = "not a preference store (unknown schema)";
        unreadable_ = true;
        return false;
    }
    if (version != std::to_string(kSchemaVersion)) {
        why = "preference store schema version " + version + " is not known";
        unreadable_ = true;
        return false;
    }
    if (!QueryText(db_, "SELECT type FROM sqlite_master WHERE name = 'prefs'", kind, why)) return false;
    if (kind != "table") {
        why = kind.empty() ? "a preference store without its prefs table"
                           : "prefs is a " + kind + ", not a table";
        unreadable_ = true;
        return false;
    }
    if (!QueryText(db_, "SELECT group_concat(name, ',') FROM (SELECT name FROM pragma_table_info('prefs') ORDER BY cid)",
                   columns, why))
        return false;
    if (columns != "key,kind,value") {
        why = "preference table has unknown columns (" + columns + ")";
        unreadable_ = true;
        return false;
    }
    return true;
}

namespace {

// A stored value as a note shows it: cut short, quoted.
std::string ShownValue(sqlite3_stmt* st, int col) {
    if (sqlite3_column_type(st, col) == SQLITE_NULL) return "NULL";
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    std::string v = t ? std::string(t, static_cast<size_t>(sqlite3_column_bytes(st, col))) : "";
    if (v.size() > 40) v = v.substr(0, 40) + "...";
    for (char& c : v)
        if (static_cast<unsigned char>(c) < 0x20) c = '?';
    return "'" + v + "'";
}

const char* TypeName(int type) {
    switch (type) {
        case SQLITE_INTEGER: return "a whole number";
        case SQLITE_FLOAT: return "a real number";
        case SQLITE_TEXT: return "text";
        case SQLITE_BLOB: return "bytes";
        default: return "empty";
    }
}

// Text that is one number and nothing else (spaces around it allowed).
bool ParseNumber(const std::string& text, double& out) {
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    out = std::strtod(begin, &end);
    if (end == begin || errno == ERANGE) return false;
    while (*end == ' ' || *end == '\t') ++end;
    return *end == '\0' && std::isfinite(out);
}

}  // namespace

// A row whose value is not of its kind (edited by hand, or by another
// tool) is read as what it converts to, and stored back in its own kind;
// one that converts to nothing is moved into the prefs_aside table, where
// it is kept, and reads as absent. Either way one line on stderr says so,
// and the next start finds the row sound and says nothing.
bool Prefs::ReadRow(sqlite3_stmt* st, const std::string& key, Value& out) {
    const int kind = sqlite3_column_int(st, 1);
    const int type = sqlite3_column_type(st, 2);
    const std::string where = "prefs: \"" + key + "\" in " + path_ + " held " + ShownValue(st, 2) + " (" +
                              TypeName(type) + ")";
    auto text = [&] {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
        return std::string(t ? t : "", static_cast<size_t>(sqlite3_column_bytes(st, 2)));
    };
    auto converted = [&](Value v, const std::string& shown) {
        out = std::move(v);
        repairs_.push_back({key, false});
        Warn(where + "; reading it as " + shown + " and storing it so");
        return true;
    };
    auto aside = [&](const std::string& what) {
        repairs_.push_back({key, true});
        Warn(where + ", which is not " + what + "; kept it in the table prefs_aside and reading it as absent");
        return false;
    };
    if (kind == KindInt) {
        if (type == SQLITE_INTEGER) {
            const sqlite3_int64 v = sqlite3_column_int64(st, 2);
            if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) {
                out = Value(std::in_place_index<KindInt>, static_cast<int>(v));
                return true;
            }
            // Past what an int holds: the nearest value it does hold; the
            // stored original is kept aside.
            const int held = v > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
            repairs_.push_back({key, true});
            out = Value(std::in_place_index<KindInt>, held);
            Warn(where + ", past what a whole number here holds; kept it in the table prefs_aside and reading it as " +
                 std::to_string(held));
            return true;
        }
        double d = 0;
        const bool number = type == SQLITE_FLOAT ? (d = sqlite3_column_double(st, 2), true)
                            : type == SQLITE_TEXT ? ParseNumber(text(), d)
                                                  : false;
        if (number && d == std::floor(d) && d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max())
            return converted(Value(std::in_place_index<KindInt>, static_cast<int>(d)), std::to_string(static_cast<int>(d)));
        return aside("a whole number");
    }
    if (kind == KindFloat) {
        // SQLite keeps NaN as NULL.
        if (type == SQLITE_FLOAT || type == SQLITE_INTEGER || type == SQLITE_NULL) {
            out = Value(std::in_place_index<KindFloat>, type == SQLITE_NULL ? std::numeric_limits<float>::quiet_NaN()
                                                                            : static_cast<float>(sqlite3_column_double(st, 2)));
            return true;
        }
        double d = 0;
        if (type == SQLITE_TEXT && ParseNumber(text(), d) && std::fabs(d) <= std::numeric_limits<float>::max())
            return converted(Value(std::in_place_index<KindFloat>, static_cast<float>(d)), text());
        return aside("a number");
    }
    if (kind == KindString) {
        if (type == SQLITE_TEXT) {
            out = Value(std::in_place_index<KindString>, text());
            return true;
        }
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
            return converted(Value(std::in_place_index<KindString>, text()), "'" + text() + "'");
        return aside("text");
    }
    Warn("prefs: \"" + key + "\" in " + path_ + " has a kind (" + std::to_string(kind) +
         ") this game does not know; kept it in the table prefs_aside and reading it as absent");
    repairs_.push_back({key, true});
    return false;
}

bool Prefs::Load(std::string& why) {
    repairs_.clear();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT key, kind, value FROM prefs", -1, &st, nullptr) != SQLITE_OK) {
        why = sqlite3_errmsg(db_);
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        if (!k) continue;
        std::string key(k, static_cast<size_t>(sqlite3_column_bytes(st, 0)));
        Value v;
        if (ReadRow(st, key, v)) cache_[key] = std::move(v);
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) {
        why = sqlite3_errmsg(db_);
        return false;
    }
    return true;
}

void Prefs::Repair() {
    if (repairs_.empty() || !upsert_) return;
    const auto repairs = std::move(repairs_);
    repairs_.clear();
    Batch([&] {
        for (const Repair_& r : repairs) {
            if (r.keepAside) {
                std::string why;
                if (!Exec(db_, "CREATE TABLE IF NOT EXISTS prefs_aside (key TEXT NOT NULL, kind INTEGER, value,"
                               " found TEXT NOT NULL)", &why))
                    continue;
                sqlite3_stmt* st = nullptr;
                if (sqlite3_prepare_v2(db_, "INSERT INTO prefs_aside SELECT key, kind, value, datetime('now')"
                                            " FROM prefs WHERE key = ?1", -1, &st, nullptr) == SQLITE_OK) {
                    sqlite3_bind_text(st, 1, r.key.data(), static_cast<int>(r.key.size()), SQLITE_TRANSIENT);
                    const bool kept = sqlite3_step(st) == SQLITE_DONE;
                    sqlite3_finalize(st);
                    // Only once it is kept may the row go: nothing is lost.
                    if (!kept) continue;
                }
            }
            auto it = cache_.find(r.key);
            if (it != cache_.end()) Write(r.key, Value(it->second));
            else if (r.keepAside) DeleteKey(r.key);
        }
    });
}

void Prefs::Write(const std::string& key, const Value& v) {
    cache_[key] = v;
    if (batchDepth_ > 0) batchKeys_.push_back(key);
    // After a failed write inside a batch the rest wait with it: SQLite may
    // have ended the transaction, and a later write would land on its own.
    if (!Writable() || batchFailed_) {
        MarkDirty(key);
        return;
    }
    sqlite3_reset(upsert_);
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(upsert_, 2, static_cast<int>(v.index()));
    if (auto* i = std::get_if<int>(&v)) {
        sqlite3_bind_int64(upsert_, 3, *i);
    } else if (auto* f = std::get_if<float>(&v)) {
        sqlite3_bind_double(upsert_, 3, static_cast<double>(*f));
    } else {
        const std::string& s = std::get<std::string>(v);
        sqlite3_bind_text(upsert_, 3, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
    const int rc = sqlite3_step(upsert_);
    if (rc != SQLITE_DONE) {
        NoteNotSaved(ReasonOfLastError(), LastErrorDetail());
        MarkDirty(key);
        if (batchDepth_ > 0) batchFailed_ = true;
    }
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);
}

int Prefs::GetInt(const std::string& key, int def) const {
    auto it = cache_.find(key);
    if (it == cache_.end()) return def;
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : def;
}

float Prefs::GetFloat(const std::string& key, float def) const {
    auto it = cache_.find(key);
    if (it == cache_.end()) return def;
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : def;
}

std::string Prefs::GetString(const std::string& key, const std::string& def) const {
    auto it = cache_.find(key);
    if (it == cache_.end()) return def;
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : def;
}

void Prefs::SetInt(const std::string& key, int value) { Write(key, Value(std::in_place_index<KindInt>, value)); }
void Prefs::SetFloat(const std::string& key, float value) { Write(key, Value(std::in_place_index<KindFloat>, value)); }
void Prefs::SetString(const std::string& key, const std::string& value) {
    Write(key, Value(std::in_place_index<KindString>, value));
}

void Prefs::Batch(const std::function<void()>& writes) {
    if (batchDepth_ > 0 || !Writable()) {
        writes();
        return;
    }
    // Without a transaction the writes still land one by one, as plain Sets do.
    const bool open = Exec(db_, "BEGIN IMMEDIATE");
    auto before = cache_;  // a batch that throws leaves the values as they were
    batchKeys_.clear();
    batchFailed_ = false;
    ++batchDepth_;
    try {
        writes();
    } catch (...) {
        --batchDepth_;
        if (open) Exec(db_, "ROLLBACK");
        cache_ = std::move(before);
        batchKeys_.clear();
        batchFailed_ = false;
        throw;
    }
    --batchDepth_;
    if (batchFailed_ || (open && !Exec(db_, "COMMIT"))) {
        // None of it is in the file: all of it waits for the retry.
        if (!batchFailed_) NoteNotSaved(ReasonOfLastError(), LastErrorDetail());
        if (open) Exec(db_, "ROLLBACK");
        for (const std::string& k : batchKeys_) MarkDirty(k);
    }
    batchKeys_.clear();
    batchFailed_ = false;
}

bool Prefs::HasKey(const std::string& key) const { return cache_.count(key) != 0; }

void Prefs::DeleteKey(const std::string& key) {
    cache_.erase(key);
    if (batchDepth_ > 0) batchKeys_.push_back(key);
    if (!Writable() || batchFailed_) {
        MarkDirty(key);
        return;
    }
    sqlite3_reset(remove_);
    sqlite3_bind_text(remove_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(remove_);
    if (rc != SQLITE_DONE) {
        NoteNotSaved(ReasonOfLastError(), LastErrorDetail());
        MarkDirty(key);
        if (batchDepth_ > 0) batchFailed_ = true;
    }
    sqlite3_reset(remove_);
    sqlite3_clear_bindings(remove_);
}

void Prefs::DeleteAll() {
    cache_.clear();
    if (Writable() && !batchFailed_ && Exec(db_, "DELETE FROM prefs")) return;
    if (Writable() && !batchFailed_) {
        NoteNotSaved(ReasonOfLastError(), LastErrorDetail());
        if (batchDepth_ > 0) batchFailed_ = true;
    }
    // Everything the file holds goes at the retry; what is set after is written then.
    if (!target_.empty()) {
        clearedAll_ = true;
        dirty_.clear();
    }
}

}  // namespace vt
