#include "store/statement_cache.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>

#include "support/temp_env.hpp"

namespace orvel::store {
namespace {

const char* const kSelect = "SELECT n FROM t WHERE n >= ifnull(?, 0) ORDER BY n";

int Statements(sqlite3* db) {
    int n = 0;
    for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s)) ++n;
    return n;
}

class StatementCacheTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(sqlite3_open(path_.c_str(), &db_), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db_, "CREATE TABLE t(n); INSERT INTO t VALUES (1), (2), (3)",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }
    void TearDown() override {
        cache_.reset();
        // Nothing left behind that would keep the connection open.
        EXPECT_EQ(Statements(db_), 0);
        EXPECT_EQ(sqlite3_close(db_), SQLITE_OK);
    }
    std::string path_ = test::FreshFolder("statements") + "t.sqlite";
    sqlite3* db_ = nullptr;
    std::unique_ptr<StatementCache> cache_;
};

// A statement handed back comes again for the same SQL, reset and without the
// last use's bindings, and holds no lock another connection would wait for.
TEST_F(StatementCacheTest, AReleasedStatementIsReusedClean) {
    cache_ = std::make_unique<StatementCache>(db_);
    sqlite3_stmt* first = cache_->Acquire(kSelect);
    ASSERT_TRUE(first);
    sqlite3_bind_int64(first, 1, 3);
    ASSERT_EQ(sqlite3_step(first), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int64(first, 0), 3);
    cache_->Release(first);  // one row read, the rest left unread

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(other, "INSERT INTO t VALUES (4)", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(other);

    sqlite3_stmt* again = cache_->Acquire(kSelect);
    EXPECT_EQ(again, first);
    EXPECT_EQ(Statements(db_), 1);
    int rows = 0;
    while (sqlite3_step(again) == SQLITE_ROW) ++rows;
    EXPECT_EQ(rows, 4);  // the binding of 3 is gone: every row
    cache_->Release(again);
}

// A read of the same SQL nested inside another gets a statement of its own
// and leaves the outer one where it was; the extra one is not kept.
TEST_F(StatementCacheTest, ANestedUseOfTheSameSqlGetsItsOwnStatement) {
    cache_ = std::make_unique<StatementCache>(db_);
    sqlite3_stmt* outer = cache_->Acquire(kSelect);
    ASSERT_TRUE(outer);
    std::string seen;
    while (sqlite3_step(outer) == SQLITE_ROW) {
        const auto n = sqlite3_column_int64(outer, 0);
        sqlite3_stmt* inner = cache_->Acquire(kSelect);
        ASSERT_TRUE(inner);
        EXPECT_NE(inner, outer);
        sqlite3_bind_int64(inner, 1, n);
        int later = 0;
        while (sqlite3_step(inner) == SQLITE_ROW) ++later;
        seen += std::to_string(n) + ":" + std::to_string(later) + " ";
        cache_->Release(inner);
        EXPECT_EQ(Statements(db_), 1);
    }
    EXPECT_EQ(seen, "1:3 2:2 3:1 ");
    cache_->Release(outer);
    EXPECT_EQ(cache_->Acquire(kSelect), outer);
    cache_->Release(outer);
}

TEST_F(StatementCacheTest, SqlThatCannotBePreparedGivesNullAndTheCacheGoesOn) {
    cache_ = std::make_unique<StatementCache>(db_);
    EXPECT_EQ(cache_->Acquire("SELECT FROM nowhere"), nullptr);
    EXPECT_EQ(cache_->Acquire("SELECT n FROM missing_table"), nullptr);
    cache_->Release(nullptr);
    sqlite3_stmt* s = cache_->Acquire(kSelect);
    ASSERT_TRUE(s);
    EXPECT_EQ(sqlite3_step(s), SQLITE_ROW);
    cache_->Release(s);
    EXPECT_EQ(Statements(db_), 1);
}

}  // namespace
}  // namespace orvel::store
