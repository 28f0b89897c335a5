#pragma once

#include <string>

// Where the instance-link library is installed: the common files folder, below it the maker's folder.
namespace HiveComLocation
{
// Replaces the common files folder (tests point it elsewhere).
constexpr const char* commonFilesVariable = "TESSALY_COMMON_FILES_DIR";
constexpr const char* defaultCommonFilesFolder = "/usr/local/lib";
constexpr const char* makerFolder = "Tessaly Audio";
constexpr const char* libraryName = "Tessaly HiveComLib 64bit.so";

std::string getCommonFilesFolder();
std::string getLibraryPath();
} // namespace HiveComLocation
