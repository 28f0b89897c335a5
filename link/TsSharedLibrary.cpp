#include "TsSharedLibrary.h"

#include <dlfcn.h>

std::unique_ptr<TsSharedLibrary> TsSharedLibrary::open (const std::string& path)
{
    // Local binding: the library's symbols never stand in for the host's or another plug-in's.
    void* handle = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);
    return handle != nullptr ? std::unique_ptr<TsSharedLibrary> (new TsSharedLibrary (handle)) : nullptr;
}

TsSharedLibrary::~TsSharedLibrary()
{
    dlclose (handle);
}

void* TsSharedLibrary::findFunction (const char* name) const
{
    return dlsym (handle, name);
}
