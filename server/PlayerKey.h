#pragma once
// The secret key under which e-mail addresses and numbers are stored: only their
// HMAC-SHA-256 is kept, so a copied database names nobody, while the same player
// still finds the same place.

#include <array>
#include <string>
#include <string_view>

namespace rank {

class PlayerKey {
 public:
  /// Reads the key from `path`, or makes a new one there from the system's random
  /// source when the file does not exist yet (readable by its owner only). Throws
  /// std::runtime_error, saying what to do, when the file cannot be read or made,
  /// is not a key, or can be read by others.
  static PlayerKey loadOrCreate(const std::string& path);

  /// A key from known bytes, for tests.
  explicit PlayerKey(const std::array<unsigned char, 32>& bytes) : key_(bytes) {}

  /// The stored form of an e-mail address: hexadecimal HMAC-SHA-256.
  std::string hashEmail(std::string_view email) const;
  /// The stored form of a player's five-digit number.
  std::string hashNumero(std::string_view numero) const;
  /// A value that tells two keys apart without revealing either, kept in the
  /// database so that an instance started with another key refuses to run.
  std::string check() const;

 private:
  std::string mac(std::string_view label, std::string_view value) const;

  std::array<unsigned char, 32> key_{};
};

}  // namespace rank
