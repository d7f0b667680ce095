// The key under which e-mail addresses and numbers are kept.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "server/PlayerKey.h"

namespace rank {
namespace {

// Checks how PlayerKey makes, reads back and refuses key files, and how its hashes depend on key,
// kind and text. Each file test has a new directory, so loadOrCreate finds nothing at path_ unless
// the test has put a file there, and TearDown removes the directory with all it holds. The last
// test builds its keys from bytes and needs no file.
class PlayerKeyFile : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/golvix-key-test.XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    dir_ = pattern;
    path_ = dir_ + "/rank.key";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  void write(const std::string& text, mode_t mode) {
    // The temporary stream closes at the end of this statement, and opening it empties an earlier
    // file, so the loop below can call write repeatedly. The mode is set afterwards because the
    // umask has a say in the mode at creation.
    std::ofstream(path_) << text;
    ::chmod(path_.c_str(), mode);
  }

  std::string dir_, path_;
};

TEST_F(PlayerKeyFile, IsMadeOnceOwnerOnlyAndReadBackTheSame) {
  PlayerKey made = PlayerKey::loadOrCreate(path_);
  struct stat st {};
  ASSERT_EQ(::stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  PlayerKey again = PlayerKey::loadOrCreate(path_);
  EXPECT_EQ(made.hashEmail("ana@escola.br"), again.hashEmail("ana@escola.br"));
  EXPECT_EQ(made.check(), again.check());
  // No temporary file is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);
}

TEST_F(PlayerKeyFile, TwoNewKeysDiffer) {
  PlayerKey a = PlayerKey::loadOrCreate(path_);
  std::filesystem::remove(path_);
  PlayerKey b = PlayerKey::loadOrCreate(path_);
  EXPECT_NE(a.check(), b.check());
  EXPECT_NE(a.hashNumero("12345"), b.hashNumero("12345"));
}

TEST_F(PlayerKeyFile, RefusesAFileOthersCanRead) {
  write(std::string(64, 'a').append("\n"), 0644);
  try {
    PlayerKey::loadOrCreate(path_);
    FAIL() << "a readable key was taken";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("chmod 600"), std::string::npos) << e.what();
  }
}

TEST_F(PlayerKeyFile, RefusesWhatIsNotAKey) {
  // The mode is 0600 each time, so only the text can be the reason for refusal.
  for (const std::string& text :
       {std::string("short"), std::string(64, 'g'), std::string(66, 'a'), std::string()}) {
    write(text, 0600);
    EXPECT_THROW(PlayerKey::loadOrCreate(path_), std::runtime_error) << text;
  }
}

TEST(PlayerKey, HashesAreKeyedLabelledAndHideTheValue) {
  std::array<unsigned char, 32> bytes{};
  PlayerKey key(bytes);
  // A number is passed as an e-mail so that both methods can hash the very same text.
  std::string email = key.hashEmail("12345");
  EXPECT_EQ(email.size(), 64u);
  EXPECT_EQ(email, key.hashEmail("12345"));
  // The same text as an e-mail and as a number hashes differently.
  EXPECT_NE(email, key.hashNumero("12345"));
  EXPECT_EQ(email.find("12345"), std::string::npos);
  bytes[0] = 1;
  EXPECT_NE(PlayerKey(bytes).hashEmail("12345"), email);
}

}  // namespace
}  // namespace rank
