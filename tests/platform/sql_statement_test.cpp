// The stores' statement wrapper: binding, stepping, reading back, errors that
// never crash, and cached statements that come back clean.
#include "platform/sql_statement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::Statement;
using platform::StatementCache;

class SqlStatement : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db_, "CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT NOT NULL, data BLOB)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
  }
  void TearDown() override {
    cache_.finalize();
    sqlite3_close(db_);
  }
  sqlite3* db_ = nullptr;
  StatementCache cache_;
};

TEST_F(SqlStatement, BindsStepsAndReadsBack) {
  const std::string name("a\0b", 3);  // text keeps its length, NUL and all
  ASSERT_EQ(
      Statement(db_, "INSERT INTO t VALUES(?, ?, ?)").bind(1, 7).bind_text(2, name).bind_blob(3, {}).step(),
      SQLITE_DONE);
  const std::vector<uint8_t> bytes = {0, 1, 255};
  ASSERT_EQ(
      Statement(db_, "INSERT INTO t VALUES(?, ?, ?)").bind(1, 8).bind(2, "x").bind_blob(3, bytes).step(),
      SQLITE_DONE);
  Statement read(db_, "SELECT id, name, data FROM t ORDER BY id");
  ASSERT_EQ(read.step(), SQLITE_ROW);
  EXPECT_EQ(read.int_at(0), 7);
  EXPECT_EQ(read.text_at(1), name);
  EXPECT_EQ(read.type_at(2), SQLITE_BLOB);  // an empty blob is not NULL
  EXPECT_TRUE(read.blob_at(2).empty());
  ASSERT_EQ(read.step(), SQLITE_ROW);
  EXPECT_EQ(read.text_view_at(1), "x");
  EXPECT_EQ(read.blob_at(2), bytes);
  EXPECT_EQ(read.step(), SQLITE_DONE);
}

TEST_F(SqlStatement, ErrorsAreCodesNotCrashes) {
  Statement bad(db_, "SELEC nonsense");
  EXPECT_FALSE(bad.ok());
  EXPECT_EQ(bad.bind(1, 1).bind_text(2, "x").step(), SQLITE_ERROR);
  // A constraint broken: the step says so and nothing is written.
  EXPECT_EQ(Statement(db_, "INSERT INTO t(id) VALUES(1)").step() & 0xFF, SQLITE_CONSTRAINT);
  Statement count(db_, "SELECT count(*) FROM t");
  ASSERT_EQ(count.step(), SQLITE_ROW);
  EXPECT_EQ(count.int_at(0), 0);
}

TEST_F(SqlStatement, ACachedStatementIsPreparedOnceAndComesBackReset) {
  const char* sql = "SELECT ?";
  sqlite3_stmt* first = nullptr;
  {
    Statement s(cache_, db_, sql);
    ASSERT_TRUE(s.ok());
    ASSERT_EQ(s.bind(1, 42).step(), SQLITE_ROW);
    EXPECT_EQ(s.int_at(0), 42);
    first = cache_.get(db_, sql);
  }
  Statement again(cache_, db_, sql);
  EXPECT_EQ(cache_.get(db_, sql), first);
  // Reset and its bindings cleared: it runs from the start with NULL.
  ASSERT_EQ(again.step(), SQLITE_ROW);
  EXPECT_EQ(again.type_at(0), SQLITE_NULL);
  EXPECT_EQ(cache_.get(db_, "nonsense"), nullptr);
}

}  // namespace
