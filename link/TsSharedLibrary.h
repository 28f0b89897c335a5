#pragma once

#include <memory>
#include <string>

// A shared library loaded by path, unloaded when this goes.
class TsSharedLibrary
{
public:
    // Null when the file is missing or cannot be loaded.
    static std::unique_ptr<TsSharedLibrary> open (const std::string& path);
    ~TsSharedLibrary();

    // Null when the library does not export the name.
    void* findFunction (const char* name) const;

private:
    explicit TsSharedLibrary (void* handle) : handle (handle) {}
    void* handle;

    TsSharedLibrary (const TsSharedLibrary&) = delete;
    TsSharedLibrary& operator= (const TsSharedLibrary&) = delete;
};
