/*
 * Opens the library once for all threads and keeps the handle or the reason, so later calls answer
 * without trying again.
 */
#include "midi/SharedLibrary.h"

#include <dlfcn.h>

bool CSharedLibrary::Load(std::string& reason) {
    std::call_once(once, [this] {
        handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            const char* error = dlerror();
            // dlerror may give null; the soname then stands in.
            failure = error != nullptr ? error : soname;
        } else if (onLoad != nullptr) {
            onLoad(handle);
        }
    });
    if (handle == nullptr)
        reason = failure;
    return handle != nullptr;
}

void* CSharedLibrary::Symbol(const char* name) {
    std::string reason;
    return Load(reason) ? dlsym(handle, name) : nullptr;
}
