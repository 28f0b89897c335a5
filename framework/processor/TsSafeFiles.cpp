/*
 * Writes and moves files so that a target is either untouched or complete. Data goes to a hidden
 * temporary beside the target and is then renamed into place. New names are claimed with renameat2
 * and RENAME_NOREPLACE, or with a hard link where the flag is unsupported. juce::TemporaryFile
 * deletes whatever is left of the temporary when it goes out of scope.
 */
#include "TsSafeFiles.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace
{
// 0 or the errno of the failure.
int renameWithoutReplacing (const juce::File& from, const juce::File& to)
{
    const auto source = from.getFullPathName().toStdString(), target = to.getFullPathName().toStdString();
    if (::renameat2 (AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    // EINVAL or ENOSYS mean the flag is unsupported here; any other error, such as EEXIST, is
    // final.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;

    // File systems without the flag: a hard link claims the name of a file atomically.
    if (from.isDirectory())
        return to.exists() ? EEXIST : (std::rename (source.c_str(), target.c_str()) == 0 ? 0 : errno);
    if (::link (source.c_str(), target.c_str()) != 0)
        return errno;
    ::unlink (source.c_str());
    return 0;
}

bool writeTemporary (const juce::TemporaryFile& temporary, const juce::MemoryBlock& bytes)
{
    juce::FileOutputStream out (temporary.getFile());
    if (! out.openedOk())
        return false;
    out.write (bytes.getData(), bytes.getSize());
    out.flush(); // also syncs to disk
    return out.getStatus().wasOk();
}
} // namespace

bool TsSafeFiles::replaceWith (const juce::File& target, const juce::MemoryBlock& bytes)
{
    const juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    return writeTemporary (temporary, bytes)
           && std::rename (temporary.getFile().getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
}

bool TsSafeFiles::createWith (const juce::File& target, const juce::MemoryBlock& bytes)
{
    const juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    return writeTemporary (temporary, bytes) && renameWithoutReplacing (temporary.getFile(), target) == 0;
}

bool TsSafeFiles::move (const juce::File& from, const juce::File& to)
{
    if (! from.exists())
        return false;
    const int failure = renameWithoutReplacing (from, to);
    // EXDEV means another volume: the data is copied to a temporary beside the destination and
    // claimed there before the source is deleted.
    if (failure != EXDEV)
        return failure == 0;

    const juce::TemporaryFile temporary (to, juce::TemporaryFile::useHiddenFile);
    const bool copied = from.isDirectory() ? from.copyDirectoryTo (temporary.getFile()) : from.copyFileTo (temporary.getFile());
    if (! copied || renameWithoutReplacing (temporary.getFile(), to) != 0)
    {
        temporary.getFile().deleteRecursively();
        return false;
    }
    return from.deleteRecursively();
}
