#pragma once
// The preference store: ints, floats and strings by key, kept in a SQLite
// file (prefs.sqlite3 in the data dir).
//
// - A key that is absent reads as the default (0, 0.0, "" unless given).
// - A value stored under one type reads as the default through another
//   type; HasKey is true whatever the type.
// - A stored row not of its own kind (text '500' or 500.0 where a whole
//   number belongs) reads as what it converts to and is stored back so; one
//   that converts to nothing is kept in the table prefs_aside and reads as
//   absent; a whole number past the int range reads as the nearest int and
//   its original is kept aside. One line on stderr says so, once.
// - Every Set is durable when it returns (WAL journal, synchronous=FULL):
//   a process killed right after a Set reopens with that value.
// - A file that is not a SQLite database, is damaged, or holds a schema we
//   do not know (a prefs view, a store of ours without its table) is moved
//   aside under a new name that keeps it
//   (prefs.sqlite3.unreadable-<date>-<time>[-N]), a fresh store is made in
//   its place, and one line on stderr says so. A link to a missing file in
//   the store's or a journal's place is moved aside the same way. A folder
//   there is left alone and the store takes the first free name beside it
//   (prefs-2.sqlite3, ...), which later runs find the same way.
// - Creation is one transaction: any number of processes opening a new
//   store at once all end up on the one store. If no store can be made at
//   all (an unwritable folder), or the file cannot be opened for another
//   reason (locked by another process, an I/O error; the file is then left
//   alone), the store lives in memory for this run, also with one line on
//   stderr. The game always runs on.
// - A store that can be read but not written (a read-only file or folder, a
//   full disk) is opened read-only: its values show, changes are kept in
//   memory, and a retry every few seconds (Update, or RetryWrites) writes
//   what changed meanwhile once the file takes writes again. A write that
//   fails later (the disk fills during play) is retried the same way.
//   notSaved() says why values are not reaching the file, for the player.
// - Access::ReadOnly opens the store for reading only, never writing it (a
//   second copy of the game while the first one holds the store).
//
// Values are cached in memory, so reads cost a map lookup. Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/engine.h"

struct sqlite3;
struct sqlite3_stmt;

namespace vt {

class Prefs : public EngineModule {
public:
    // Where the store's notes go (one line each, no newline); stderr if empty.
    using WarnFn = std::function<void(const std::string& line)>;
    enum class Access { ReadWrite, ReadOnly };
    // Why changes are not reaching the file.
    enum class NotSaved {
        No,         // every change is in the file (or the store is a memory one by choice)
        ReadOnly,   // the file or its folder cannot be written
        DiskFull,   // no room on the disk (or over a size limit)
        InUse,      // opened with Access::ReadOnly: another copy holds the store
        Failed,     // any other failure to write (an I/O error, a file that went away)
    };

    // Opens (or creates) the store file at path; an empty path or ":memory:"
    // keeps it in memory. Never throws for a bad file: see above.
    explicit Prefs(const std::string& path = ":memory:", WarnFn warn = {}, Access access = Access::ReadWrite);
    ~Prefs() override;
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;

    // The engine's store; an in-memory one is added if the engine has none
    // (tests and tools that do not care about saves).
    static Prefs& Of(Engine& engine);

    int GetInt(const std::string& key, int defaultValue = 0) const;
    float GetFloat(const std::string& key, float defaultValue = 0.f) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();
    // Nothing to do (every Set is already durable); kept for callers that
    // save at checkpoints.
    void Save() {}
    // Runs writes (any Set and Delete calls) as one transaction: a process
    // killed inside it reopens with all of them or none. Batches may nest;
    // the outermost one commits. Keys that change together (coins and a
    // skin, a payout and the streak) go through here.
    void Batch(const std::function<void()>& writes);

    // The file in use ("" in memory).
    const std::string& path() const { return path_; }
    // True when the store lives in memory because no file could be used.
    bool inMemory() const { return db_ == nullptr || path_.empty(); }
    // Where an unreadable file was moved at open, or "".
    const std::string& movedAsidePath() const { return movedAside_; }
    // True after a write failed (disk full, file removed); the value stays
    // readable and is written at a later retry. One line on stderr says so
    // the first time.
    bool writeFailed() const { return writeFailed_; }
    // Why changes are not reaching the file (No when they are), and the
    // operating system's own words for it ("Read-only file system", ...).
    NotSaved notSaved() const { return notSaved_; }
    // Marks a store that stands in for one that could not be used (a data
    // folder that cannot be made, a browser that keeps nothing): it works,
    // but nothing outlives the run, and notSaved() says so for the player.
    void MarkUnsaved(const std::string& detail);
    const std::string& notSavedDetail() const { return notSavedDetail_; }
    // Keys changed since the file last took a write.
    size_t unsavedCount() const { return dirty_.size() + (clearedAll_ ? 1 : 0); }
    // Tries once to open the file for writing again and write every change
    // made meanwhile in one transaction; true when nothing is left unsaved.
    bool RetryWrites();
    // Retries every kRetrySeconds of real time while changes are unsaved.
    void Update(float dt, float unscaledDt) override;
    static constexpr float kRetrySeconds = 10.f;

private:
    using Value = std::variant<int, float, std::string>;
    // The store's file: path, or a name beside it when a folder is in the way.
    std::string PathPastFolders(const std::string& path);
    void SetAsideDanglingLinks(const std::string& path);
    void OpenAfterMovingAside(const std::string& path, const std::string& why);
    bool OpenFile(const std::string& path, std::string& why);
    void OpenMemory();
    bool InitSchema(std::string& why);
    bool CheckOrMakeSchema(std::string& why);
    // Notes whether the last SQLite error means the file is not a readable
    // database; returns false.
    bool Failed();
    bool Load(std::string& why);
    // One stored row as its kind; false when it reads as absent. Rows that
    // were not of their kind are noted in repairs_.
    bool ReadRow(sqlite3_stmt* st, const std::string& key, Value& out);
    // Stores the rows Load converted in their own kind and moves the ones
    // it could not into prefs_aside.
    void Repair();
    void Close();
    // Opens path for reading only; false (file left alone) if it cannot be read.
    bool OpenReadOnly(const std::string& path, std::string& why);
    // Notes a failed write: why (from SQLite's and the OS's error), and the keys to retry.
    void NoteNotSaved(NotSaved reason, const std::string& detail);
    NotSaved ReasonOfLastError() const;
    std::string LastErrorDetail() const;
    int SystemErrno() const;
    bool Writable() const { return db_ && upsert_ && !readOnlyDb_; }
    void MarkDirty(const std::string& key);
    void Write(const std::string& key, const Value& v);
    void Warn(const std::string& line);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* remove_ = nullptr;
    WarnFn warn_;
    std::string path_;
    std::string movedAside_;
    std::map<std::string, Value, std::less<>> cache_;
    struct Repair_ {
        std::string key;
        bool keepAside;  // the stored value is copied to prefs_aside first
    };
    std::vector<Repair_> repairs_;
    int batchDepth_ = 0;
    bool writeFailed_ = false;
    bool readOnlyDb_ = false;     // db_ was opened for reading only
    std::string target_;          // the file this store belongs to, even while in memory
    NotSaved notSaved_ = NotSaved::No;
    std::string notSavedDetail_;
    std::set<std::string, std::less<>> dirty_;  // changed while not saving
    std::vector<std::string> batchKeys_;        // written inside the open batch
    bool clearedAll_ = false;                   // DeleteAll while not saving
    float retryClock_ = 0.f;
    int failures_ = 0;            // failed writes so far
    bool batchFailed_ = false;    // a write of the open batch failed
    bool unreadable_ = false;  // the open failed because of the file's contents
};

// A program's data dir, following the XDG rule: $XDG_DATA_HOME/<app> when
// that is set to an absolute path, else $HOME/.local/share/<app> (the
// account's home from the password database when HOME is unset).
std::string DefaultDataDir(const std::string& appName);
// Creates dir and its parents if missing; false (with a reason) if it cannot.
bool EnsureDirectory(const std::string& dir, std::string* why = nullptr);

}  // namespace vt
