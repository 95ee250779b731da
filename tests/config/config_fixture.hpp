// Shared set-up of the config tests: a fresh store per test, and ways to
// look at what a save left in it.
#pragma once

#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "config/options.hpp"
#include "config/store_layout.hpp"
#include "platform/scripted_prompt.hpp"
#include "store/reg_file.hpp"
#include "store/settings_store.hpp"
#include "support/temp_env.hpp"

namespace orvel::config::test_support {

using store::Root;
using store::SettingsStore;

inline std::string FreshStorePath() { return orvel::test::FreshFolder("cfg") + "store.sqlite"; }

class StoreFixture {
  public:
    std::string path = FreshStorePath();
    std::unique_ptr<SettingsStore> store = SettingsStore::Open(path);
    ScriptedPrompt prompt;

    store::Key Key(const char* p) { return *store->OpenKey(Root::CurrentUser, p, true); }
    std::vector<std::string> ValueNames(const char* p) {
        std::vector<std::string> names;
        for (const auto& v : store->Values(Key(p))) names.push_back(v.name);
        return names;
    }
    std::string Export() { return store::ExportReg(*store, Root::CurrentUser, kBaseKey); }

    // A failing device: every write of the value `name` is refused, as a
    // full disk would refuse it.
    void RefuseWritesOf(const std::string& name) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        const std::string sql = "CREATE TRIGGER refuse_" + std::to_string(++triggers_) +
                                " BEFORE INSERT ON vals WHEN CAST(NEW.name AS TEXT) = '" + name +
                                "' BEGIN SELECT RAISE(ABORT, 'disk full'); END;";
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }

  private:
    int triggers_ = 0;
};

}  // namespace orvel::config::test_support
