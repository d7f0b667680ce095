#pragma once
// Where the service keeps its files when no setting says otherwise.

#include <string>

namespace rank {

/// $XDG_DATA_HOME/golvix-rank, or ~/.local/share/golvix-rank.
std::string defaultDataDir();

/// Makes a directory and its missing parents, private to the user for those it
/// makes. Throws std::runtime_error when it cannot.
void makeDirectories(const std::string& dir);

/// Makes the folder a file is to go in, as makeDirectories does.
void makeDirectoriesFor(const std::string& filePath);

}  // namespace rank
