#include "HiveComLocation.h"

#include <cstdlib>

namespace HiveComLocation
{
std::string getCommonFilesFolder()
{
    const char* folder = std::getenv (commonFilesVariable);
    return folder != nullptr && *folder != '\0' ? folder : defaultCommonFilesFolder;
}

std::string getLibraryPath()
{
    return getCommonFilesFolder() + "/" + makerFolder + "/" + libraryName;
}
} // namespace HiveComLocation
